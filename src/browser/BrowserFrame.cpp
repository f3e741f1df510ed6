#include "browser/BrowserFrame.h"

#include "app/AppHelpers.h"
#include "app/ZintarApp.h"
#include "browser/BrowserView.h"
#include "browser/FrameGeometry.h"
#include "mainframe/MainFrame.h"
#include "packet/Packet.h"
#include "platform/WorkArea.h"
#include "web/ClientApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <unordered_map>

namespace {

std::unordered_map<WindowHandle, CMyBrowserFrame*>& LiveFrames()
{
    static std::unordered_map<WindowHandle, CMyBrowserFrame*> frames;
    return frames;
}

WindowHandle NextHandle()
{
    static WindowHandle hNext = 0;
    return ++hNext;
}

const QString kChat = QStringLiteral("CHAT");

} // namespace

CMyBrowserFrame::CMyBrowserFrame()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_hWnd(NextHandle())
    , m_timers(this)
{
    setAttribute(Qt::WA_DeleteOnClose);
    LiveFrames()[m_hWnd] = this;
}

CMyBrowserFrame::~CMyBrowserFrame()
{
    LiveFrames().erase(m_hWnd);
}

CMyBrowserFrame* CMyBrowserFrame::FromHandle(WindowHandle hWnd)
{
    auto it = LiveFrames().find(hWnd);
    return it == LiveFrames().end() ? nullptr : it->second;
}

QString CMyBrowserFrame::CompleteUrl(const QString& strUrl, const QString& strStartUrl)
{
    return strUrl.startsWith(QLatin1String("http")) ? strUrl : strStartUrl + strUrl;
}

bool CMyBrowserFrame::CreateFromPacket(const CPacket& packet)
{
    m_pPacket = std::make_unique<CPacket>(packet.GetText());
    m_nType = m_pPacket->GetTagInt(QStringLiteral("TP"), 3);
    PlaceFromPacket();

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_wndView = new CMyBrowserView(this);
    m_wndView->m_pFrame = this;
    pLayout->addWidget(m_wndView);

    setWindowTitle(m_pPacket->GetTag(QStringLiteral("DLGTIT"), QString()));

    FrameHandleEvent reg(WM_BROWSER_REGISTER, m_hWnd);
    QCoreApplication::sendEvent(theApp().GetMainFrame(), &reg);

    m_timers.SetTimer(IDT_OPEN_PAGE, 10);
    return true;
}

void CMyBrowserFrame::PlaceFromPacket()
{
    const WinRect rect = CFrameGeometry::Creation(*m_pPacket, m_nType, GetWorkArea(),
        [](const QString& strEntry, int nDefault) { return theApp().GetProfileInt(kChat, strEntry, nDefault); });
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

void CMyBrowserFrame::timerEvent(QTimerEvent* pEvent)
{
    if (const int nId = m_timers.IdOf(pEvent))
        OnTimer(nId);
    else
        QWidget::timerEvent(pEvent);
}

void CMyBrowserFrame::OnTimer(int nIDEvent)
{
    if (nIDEvent == IDT_OPEN_PAGE) {
        m_timers.KillTimer(IDT_OPEN_PAGE);
        OpenPage();
    }
}

void CMyBrowserFrame::OpenPage()
{
    const QString strUrl = m_pPacket->GetTag(QStringLiteral("URL"), QStringLiteral("/"));
    const QRect rect = m_wndView->rect();
    theApp().m_clientApp->CreateChildBrowser(m_wndView, CompleteUrl(strUrl, theApp().Settings().strStartUrl),
                                             0, 0, rect.width(), rect.height());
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
    if (CMyBrowserFrame* pChild = FromHandle(m_hLinkChild))
        QCoreApplication::postEvent(pChild, new QEvent(EventType(WM_PARENT_MOVED)));
    m_rcLast = now;
}

void CMyBrowserFrame::OnParentMoved()
{
    CMyBrowserFrame* pParent = FromHandle(m_hLinkParent);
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

void CMyBrowserFrame::SaveChatGeometry()
{
    theApp().WriteChatGeometry(WindowRect());
}

void CMyBrowserFrame::closeEvent(QCloseEvent* pEvent)
{
    // Opaque while it goes; the stored opacity stays.
    setWindowOpacity(1.0);
    // Closing a link parent closes its child, and so on down the chain.
    if (CMyBrowserFrame* pChild = FromHandle(m_hLinkChild))
        QTimer::singleShot(0, pChild, &QWidget::close);
    if (m_nType == 2 && !isMinimized())
        SaveChatGeometry();
    // The registry learns of it after the frame is gone and then drops the
    // entry whose window no longer exists.
    if (CMainFrame* pMain = theApp().GetMainFrame())
        QCoreApplication::postEvent(pMain, new FrameHandleEvent(WM_BROWSER_UNREGISTER, m_hWnd));
    pEvent->accept();
}
