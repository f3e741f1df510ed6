#include "browser/PageWindow.h"

#include "app/AppContext.h"
#include "app/ProfileStore.h"
#include "app/WindowRegistry.h"
#include "browser/FrameGeometry.h"
#include "browser/PageWindowView.h"
#include "packet/Packet.h"
#include "web/BrowserView.h"
#include "platform/WorkArea.h"
#include "web/RenderingPath.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Where the main window's place and size are kept between runs.
const QString kMainPlaceSection = QStringLiteral("MAIN");

} // namespace

PageWindow::PageWindow(const AppContext& context)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_context(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_placeSave.setSingleShot(true);
    connect(&m_placeSave, &QTimer::timeout, this, &PageWindow::RememberPlace);
}

PageWindow::~PageWindow()
{
    // The program ends without closing its windows: a move just made is
    // kept all the same.
    if (m_placeSave.isActive())
        RememberPlace();
}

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
    WinRect rect = FrameGeometry::Creation(*m_packet, m_kind, WorkAreaRect(),
                                            m_context.Profile().ChatGeometryReader());
    m_placeGiven = FrameGeometry::GivesPlace(*m_packet)
        || (m_kind == WindowKind::Chat && m_context.Profile().ReadGeometry(QStringLiteral("CHAT")));
    if (m_kind == WindowKind::Main) {
        // Where the user left it, on the screens there are now: a screen
        // that has gone, or a smaller one, must not leave it out of reach.
        if (const std::optional<QRect> stored = m_context.Profile().ReadGeometry(kMainPlaceSection)) {
            m_rememberedPlace = WinRect::FromQRect(*stored);
            rect = FrameGeometry::KeptInside(*m_rememberedPlace, WorkArea::ScreenAreas());
            m_placeGiven = true;
        }
    }
    // No frame is smaller than the page needs, none taller than the screen
    // above a panel at the bottom.
    setMinimumSize(FrameGeometry::kDefaultWidth, FrameGeometry::kDefaultHeight);
    const int nMaxHeight = FrameGeometry::MaxTrackHeight(WorkArea::DesktopRect(), WorkArea::TaskbarRect());
    setMaximumHeight(std::max(nMaxHeight, FrameGeometry::kDefaultHeight));
    setGeometry(rect.ToQRect());
}

void PageWindow::PlaceOver(const WinRect& opener)
{
    if (m_placeGiven)
        return;
    const WinRect rect = FrameGeometry::OffsetFrom(opener, WindowRect(), WorkArea::ScreenAreas());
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
    PlaceChanged();
}

void PageWindow::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    PlaceChanged();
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

void PageWindow::PlaceChanged()
{
    if (m_kind == WindowKind::Main && isVisible())
        m_placeSave.start(m_context.Timings().windowPlaceSaveMs);
}

void PageWindow::RememberPlace()
{
    m_placeSave.stop();
    // Minimised, maximised or full screen is not where the window lives;
    // its place is the one it comes back to.
    const Qt::WindowStates away = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
    if (m_kind != WindowKind::Main || (windowState() & away))
        return;
    const WinRect place = WindowRect();
    if (place == m_rememberedPlace)
        return;
    if (m_context.Profile().WriteGeometry(kMainPlaceSection, place.ToQRect()))
        m_rememberedPlace = place;
}

void PageWindow::hideEvent(QHideEvent* pEvent)
{
    QWidget::hideEvent(pEvent);
    // Hidden or minimised, nothing is drawn into the window's picture (as
    // large as the window): it goes back to the system, and the first paint
    // once the window is seen again makes it anew and draws all of it.
    // Where the views compose with OpenGL, a window whose picture was made
    // anew is seen empty for a few frames once it is back on the screen:
    // there it stays.
    if (QBackingStore* pStore = backingStore(); pStore && !RenderingPath::ViewsComposeWithOpenGL())
        pStore->resize(QSize(1, 1));
    // Spontaneous hides are the window manager's (minimising), not ours.
    if (!pEvent->spontaneous())
        RememberPlace();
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
    // The window manager's close (its button, Alt+F4) puts the main window
    // away, as the tray's 숨기기 does: its page lives on and still hears the
    // server. Without a tray to bring it back it is minimised instead, and
    // stays within reach. The program's own closes still close it.
    if (m_kind == WindowKind::Main && pEvent->spontaneous()) {
        pEvent->ignore();
        if (QSystemTrayIcon::isSystemTrayAvailable())
            hide();
        else
            showMinimized();
        return;
    }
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
    BrowserView* pBrowser = m_view ? m_view->Browser() : nullptr;
    if (pBrowser && pBrowser->KeepWhilePrinting(this))
        setAttribute(Qt::WA_DeleteOnClose, false);
    else
        QTimer::singleShot(0, this, [this] { delete this; });
    pEvent->accept();
}
