#include "browser/BrowserFrame.h"

#include "app/AppContext.h"
#include "app/ProfileStore.h"
#include "browser/BrowserView.h"
#include "browser/FrameGeometry.h"
#include "packet/Packet.h"
#include "platform/Messages.h"
#include "platform/WorkArea.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

CMyBrowserFrame::CMyBrowserFrame(const AppContext& context)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_context(context)
{
    setAttribute(Qt::WA_DeleteOnClose);
}

CMyBrowserFrame::~CMyBrowserFrame() = default;

bool CMyBrowserFrame::CreateFromPacket(const CPacket& packet)
{
    m_pPacket = std::make_unique<CPacket>(packet.GetText());
    m_nType = m_pPacket->GetTagInt(QStringLiteral("TP"), 3);
    PlaceFromPacket();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_wndView = new CMyBrowserView(m_context, this);
    m_wndView->m_pFrame = this;
    pLayout->addWidget(m_wndView);

    setWindowTitle(m_pPacket->GetTag(QStringLiteral("DLGTIT"), QString()));

    if (QObject* pMain = m_context.Hub()) {
        FrameEvent reg(WM_BROWSER_REGISTER, this);
        QCoreApplication::sendEvent(pMain, &reg);
    }

    QTimer::singleShot(10, this, &CMyBrowserFrame::OpenPage);
    return true;
}

void CMyBrowserFrame::PlaceFromPacket()
{
    const WinRect rect = CFrameGeometry::Creation(*m_pPacket, m_nType, GetWorkArea(),
                                                  m_context.Profile().ChatGeometryReader());
    // No frame is smaller than the page needs, none taller than the screen
    // above a panel at the bottom.
    setMinimumSize(CFrameGeometry::kDefaultWidth, CFrameGeometry::kDefaultHeight);
    const int nMaxHeight = CFrameGeometry::MaxTrackHeight(WorkArea::DesktopRect(), WorkArea::TaskbarRect());
    setMaximumHeight(std::max(nMaxHeight, CFrameGeometry::kDefaultHeight));
    setGeometry(rect.ToQRect());
    m_rcLast = WindowRect();
}

WinRect CMyBrowserFrame::WindowRect() const
{
    return WinRect::FromQRect(frameGeometry());
}

void CMyBrowserFrame::EnqueuePacket(std::unique_ptr<CPacket> pPacket)
{
    m_wndView->QueuePacket(std::move(pPacket));
}

void CMyBrowserFrame::Navigate(const QString& strUrl)
{
    m_wndView->Navigate(strUrl);
}

void CMyBrowserFrame::SetOpacity(int nPercent)
{
    nPercent = std::clamp(nPercent, 1, 100);
    if (nPercent == m_nOpacity)
        return;
    m_nOpacity = nPercent;
    if (m_nOpacity == 100)
        setWindowOpacity(1.0);
    else
        m_layered.SetOpacityPercent(this, m_nOpacity);
}

void CMyBrowserFrame::FitView()
{
    m_wndView->setGeometry(rect());
}

void CMyBrowserFrame::SetWindowPos(const WinRect& rect)
{
    const QSize oldSize = size();
    setGeometry(rect.ToQRect());
    // A resize shows a hidden frame again, as a restore would.
    if (isHidden() && size() != oldSize)
        show();
}

bool CMyBrowserFrame::event(QEvent* pEvent)
{
    if (pEvent->type() == EventType(WM_PARENT_MOVED)) {
        OnParentMoved();
        return true;
    }
    return QWidget::event(pEvent);
}

void CMyBrowserFrame::OpenPage()
{
    const QString strUrl = m_pPacket->GetTag(QStringLiteral("URL"), QStringLiteral("/"));
    m_wndView->CreateBrowser(strUrl, m_wndView->size());
}

void CMyBrowserFrame::moveEvent(QMoveEvent* pEvent)
{
    QWidget::moveEvent(pEvent);
    NotifyLinkChild();
}

void CMyBrowserFrame::resizeEvent(QResizeEvent* pEvent)
{
    QWidget::resizeEvent(pEvent);
    if (isMinimized())
        return;
    if (!isMaximized() && m_wndView && m_wndView->m_bMaximized) {
        // Restored by any means: the page gets its border back.
        m_wndView->m_bMaximized = false;
        m_wndView->FitBrowser();
        m_wndView->update();
    }
    // A resize is not reported to a linked child as a move.
    m_rcLast = WindowRect();
}

void CMyBrowserFrame::NotifyLinkChild()
{
    const WinRect now = WindowRect();
    if (m_pLinkChild)
        QCoreApplication::postEvent(m_pLinkChild, new QEvent(EventType(WM_PARENT_MOVED)));
    m_rcLast = now;
}

void CMyBrowserFrame::OnParentMoved()
{
    CMyBrowserFrame* pParent = m_pLinkParent;
    if (!m_bLinked || !pParent)
        return;
    // The place comes from where the parent is now, not from the message.
    if (const auto moved = CFrameGeometry::FollowParent(pParent->WindowRect(), WindowRect(), WorkArea::DesktopRect()))
        move(moved->left, moved->top);
}

void CMyBrowserFrame::mousePressEvent(QMouseEvent* pEvent)
{
    // Right clicks do nothing anywhere in the window.
    if (pEvent->button() == Qt::RightButton)
        pEvent->accept();
    else
        QWidget::mousePressEvent(pEvent);
}

void CMyBrowserFrame::closeEvent(QCloseEvent* pEvent)
{
    // Opaque while it goes; the stored opacity stays.
    setWindowOpacity(1.0);
    // Closing a link parent closes its child, and so on down the chain.
    if (m_pLinkChild)
        QTimer::singleShot(0, m_pLinkChild.data(), &QWidget::close);
    if (m_nType == 2 && !isMinimized())
        m_context.Profile().WriteChatGeometry(WindowRect().ToQRect());
    // The registry learns of it after the frame is gone and then drops the
    // entry whose window no longer exists.
    if (QObject* pMain = m_context.Hub())
        QCoreApplication::postEvent(pMain, new FrameEvent(WM_BROWSER_UNREGISTER, this));
    pEvent->accept();
}
