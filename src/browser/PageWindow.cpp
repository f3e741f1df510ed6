#include "browser/PageWindow.h"

#include "app/AppContext.h"
#include "app/ProfileStore.h"
#include "app/WindowRegistry.h"
#include "browser/FrameGeometry.h"
#include "browser/PageWindowView.h"
#include "packet/Packet.h"
#include "platform/WorkArea.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

PageWindow::PageWindow(const AppContext& context)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_context(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

PageWindow::~PageWindow() = default;

bool PageWindow::CreateFromPacket(const Packet& packet)
{
    m_packet = std::make_unique<Packet>(packet.GetText());
    m_kind = WindowKindOf(*m_packet);
    PlaceFromPacket();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_view = new PageWindowView(m_context, this);
    m_view->SetFrame(this);
    pLayout->addWidget(m_view);

    setWindowTitle(m_packet->GetTag(QStringLiteral("DLGTIT"), QString()));

    m_context.Windows().Enter(WindowRegistry::Family::PageWindow, this);

    QTimer::singleShot(m_context.Timings().pageOpenMs, this, &PageWindow::OpenPage);
    return true;
}

void PageWindow::LinkTo(PageWindow* pParent)
{
    m_linked = true;
    if (pParent) {
        m_linkParent = pParent;
        pParent->m_linkChild = this;
    }
}

void PageWindow::PlaceFromPacket()
{
    const WinRect rect = FrameGeometry::Creation(*m_packet, m_kind, WorkAreaRect(),
                                                  m_context.Profile().ChatGeometryReader());
    // No frame is smaller than the page needs, none taller than the screen
    // above a panel at the bottom.
    setMinimumSize(FrameGeometry::kDefaultWidth, FrameGeometry::kDefaultHeight);
    const int nMaxHeight = FrameGeometry::MaxTrackHeight(WorkArea::DesktopRect(), WorkArea::TaskbarRect());
    setMaximumHeight(std::max(nMaxHeight, FrameGeometry::kDefaultHeight));
    setGeometry(rect.ToQRect());
}

WinRect PageWindow::WindowRect() const
{
    return WinRect::FromQRect(frameGeometry());
}

void PageWindow::EnqueuePacket(std::unique_ptr<Packet> pPacket)
{
    m_view->QueuePacket(std::move(pPacket));
}

void PageWindow::Navigate(const QString& strUrl)
{
    m_view->Navigate(strUrl);
}

void PageWindow::SetOpacity(int nPercent)
{
    nPercent = std::clamp(nPercent, 1, 100);
    if (nPercent == m_opacity)
        return;
    m_opacity = nPercent;
    if (m_opacity == 100)
        setWindowOpacity(1.0);
    else
        m_layered.SetOpacityPercent(this, m_opacity);
}

void PageWindow::FitView()
{
    m_view->setGeometry(rect());
}

void PageWindow::SetWindowPos(const WinRect& rect)
{
    const QSize oldSize = size();
    setGeometry(rect.ToQRect());
    // A resize shows a hidden frame again, as a restore would.
    if (isHidden() && size() != oldSize)
        show();
}

void PageWindow::OpenPage()
{
    const QString strUrl = m_packet->GetTag(QStringLiteral("URL"), QStringLiteral("/"));
    m_view->CreateBrowser(strUrl, m_view->size());
}

void PageWindow::moveEvent(QMoveEvent* pEvent)
{
    QWidget::moveEvent(pEvent);
    NotifyLinkChild();
}

void PageWindow::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (isMinimized())
        return;
    // Restored by any means: the page gets its border back.
    if (!isMaximized() && m_view && m_view->IsMaximized())
        m_view->SetMaximized(false);
}

void PageWindow::NotifyLinkChild()
{
    if (m_linkChild)
        // After the current event: the move has then reached this window.
        QTimer::singleShot(0, m_linkChild.data(), &PageWindow::OnParentMoved);
}

void PageWindow::OnParentMoved()
{
    PageWindow* pParent = m_linkParent;
    if (!m_linked || !pParent)
        return;
    // The place comes from where the parent is now.
    if (const auto moved = FrameGeometry::FollowParent(pParent->WindowRect(), WindowRect(), WorkArea::DesktopRect()))
        move(moved->left, moved->top);
}

void PageWindow::mousePressEvent(QMouseEvent* pEvent)
{
    // Right clicks do nothing anywhere in the window.
    if (pEvent->button() == Qt::RightButton)
        pEvent->accept();
    else
        QWidget::mousePressEvent(pEvent);
}

void PageWindow::closeEvent(QCloseEvent* pEvent)
{
    // Opaque while it goes; the stored opacity stays.
    setWindowOpacity(1.0);
    // Closing a link parent closes its child, and so on down the chain.
    if (m_linkChild)
        QTimer::singleShot(0, m_linkChild.data(), &QWidget::close);
    if (m_kind == WindowKind::Chat && !isMinimized())
        m_context.Profile().WriteChatGeometry(WindowRect().ToQRect());
    // No longer counted nor found; it goes itself once this close is done,
    // so that a page may close its own window.
    m_context.Windows().Leave(this);
    QTimer::singleShot(0, this, [this] { delete this; });
    pEvent->accept();
}
