#include "browser/BrowserHost.h"

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "app/Logging.h"
#include "app/PacketRouter.h"
#include "packet/Packet.h"
#include "packet/PacketEvent.h"
#include "platform/Shell.h"
#include "platform/WindowDrag.h"
#include "web/BrowserCreatedEvent.h"
#include "web/ClientApp.h"
#include "web/ClientBrowser.h"
#include "web/RenderingPath.h"

#include <QCoreApplication>
#include <QOpenGLWidget>

BrowserHost::BrowserHost(const AppContext& context, QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
    , m_context(context)
{
    // Where the web view is composed with OpenGL, a window made without an
    // OpenGL surface is destroyed and made anew when the view arrives: it
    // blinks, and its X window changes under the window manager. A hidden
    // OpenGL widget from the start gives the window that surface at once.
    if (RenderingPath::ViewsComposeWithOpenGL())
        (new QOpenGLWidget(this))->hide();
}

QString BrowserHost::CompleteUrl(const QString& strUrl, const QString& strStartUrl)
{
    return strUrl.startsWith(QLatin1String("http")) ? strUrl : strStartUrl + strUrl;
}

QString BrowserHost::CompleteUrl(const QString& strUrl) const
{
    return CompleteUrl(strUrl, m_context.Settings().strStartUrl);
}

void BrowserHost::RunScript(const QString& strScript)
{
    if (m_browser)
        m_browser->page()->runJavaScript(strScript);
}

void BrowserHost::SendToPage(const Packet& packet)
{
    RunScript(QStringLiteral("JSRecv(\"") + packet.GetScriptText() + QStringLiteral("\")"));
}

bool BrowserHost::CreateBrowser(const QString& strUrl, const QSize& size)
{
    ClientApp* pClient = m_context.Client();
    return pClient && pClient->CreateChildBrowser(this, CompleteUrl(strUrl), 0, 0, size.width(), size.height());
}

bool BrowserHost::TakesCommand(int nCommand, const Packet& packet)
{
    if (!Commands::MayAsk(nCommand, Kind())) {
        qCDebug(lcApp) << "ignored command" << nCommand << "from a page that may not ask for it";
        return false;
    }
    if (Commands::Find(nCommand)->doer != Commands::Doer::MainFrame)
        return true;
    ToRouter(packet);
    return false;
}

void BrowserHost::ToRouter(const Packet& packet, bool bLinksNewWindow)
{
    if (PacketRouter* pRouter = m_context.Router())
        pRouter->FromPage(packet, {Kind(), window(), bLinksNewWindow});
}

void BrowserHost::StartSystemMoveOrResize(int nCommand)
{
    WindowDrag::StartFromPage(window(), nCommand);
}

void BrowserHost::OpenAddress(const Packet& packet)
{
    Shell::OpenWebAddress(packet.GetTag(QStringLiteral("URL"), QString()));
}

std::optional<bool> BrowserHost::ToggleMaximized()
{
    QWidget* pWindow = window();
    if (pWindow->isMinimized()) {
        pWindow->showNormal();
        return std::nullopt;
    }
    const bool bMaximize = !pWindow->isMaximized();
    if (bMaximize)
        pWindow->showMaximized();
    else
        pWindow->showNormal();
    return bMaximize;
}

bool BrowserHost::event(QEvent* pEvent)
{
    switch (static_cast<int>(pEvent->type())) {
    case WM_BROWSER_CREATED:
        OnBrowserCreated(static_cast<BrowserCreatedEvent*>(pEvent)->m_pBrowser);
        return true;
    case WM_PACKET:
        if (std::unique_ptr<Packet> pPacket = static_cast<PacketEvent*>(pEvent)->TakePacket())
            OnPacket(std::move(pPacket));
        return true;
    default:
        return QWidget::event(pEvent);
    }
}

void BrowserHost::OnBrowserCreated(ClientBrowser* pBrowser)
{
    if (!pBrowser)
        return;
    QWidget* pFocus = window()->focusWidget();
    if (m_browser && m_browser != pBrowser) {
        if (m_browser->isAncestorOf(pFocus))
            pFocus = nullptr;
        m_browser->deleteLater();
    }
    m_browser = pBrowser;
    // An activated window gives the keyboard to a child only when the child
    // is there already, and the page comes after its window has opened (the
    // window manager can be the quicker): the page takes it itself, so that
    // keys reach it without a click however the two came.
    if (!pFocus)
        pBrowser->setFocus(Qt::OtherFocusReason);
    OnBrowserArrived();
}
