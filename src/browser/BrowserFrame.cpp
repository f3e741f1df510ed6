#include "browser/BrowserFrame.h"

#include "app/AppHelpers.h"
#include "app/ZintarApp.h"
#include "browser/BrowserView.h"
#include "mainframe/MainFrame.h"
#include "packet/Packet.h"
#include "web/ClientApp.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include <unordered_map>

namespace {

constexpr int kDefaultWidth = 1200;
constexpr int kDefaultHeight = 770;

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

    // Centred in the work area (halves truncate toward zero).
    const WinRect work = GetWorkArea();
    setGeometry((work.right - kDefaultWidth) / 2, (work.bottom - kDefaultHeight) / 2,
                kDefaultWidth, kDefaultHeight);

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

void CMyBrowserFrame::closeEvent(QCloseEvent* pEvent)
{
    // The registry learns of it after the frame is gone and then drops the
    // entry whose window no longer exists.
    if (CMainFrame* pMain = theApp().GetMainFrame())
        QCoreApplication::postEvent(pMain, new FrameHandleEvent(WM_BROWSER_UNREGISTER, m_hWnd));
    pEvent->accept();
}
