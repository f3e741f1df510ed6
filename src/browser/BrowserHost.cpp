#include "browser/BrowserHost.h"

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "app/Logging.h"
#include "app/PacketRouter.h"
#include "packet/Packet.h"
#include "platform/Shell.h"
#include "platform/WindowDrag.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/RenderingPath.h"

#include <QApplication>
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
    return CompleteUrl(strUrl, m_context.Settings().startUrl);
}

BrowserView* BrowserHost::Browser() const
{
    return m_browser;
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
    WebProfile* pWeb = m_context.Web();
    BrowserView* pBrowser = pWeb ? pWeb->CreateBrowser(this, CompleteUrl(strUrl), QRect(QPoint(), size)) : nullptr;
    if (!pBrowser)
        return false;
    Adopt(pBrowser);
    return true;
}

void BrowserHost::RunCommand(Packet& packet)
{
    switch (Commands::RunInWindow(packet, PageAsker(), *this)) {
    case Commands::Outcome::Refused:
        qCDebug(lcApp) << "ignored command" << packet.GetTagInt(QStringLiteral("CMD"), 0)
                       << "from a page that may not ask for it";
        break;
    case Commands::Outcome::ForShell:
        ToRouter(packet);
        break;
    case Commands::Outcome::Done:
        break;
    }
}

void BrowserHost::ToRouter(const Packet& packet, bool bLinksNewWindow)
{
    if (PacketRouter* pRouter = m_context.Router())
        pRouter->FromPage(packet, {PageAsker(), window(), bLinksNewWindow});
}

void BrowserHost::Minimize(Packet&)
{
    window()->showMinimized();
}

void BrowserHost::MoveOrResize(Packet& packet)
{
    WindowDrag::StartFromPage(window(), packet.GetTagInt(QStringLiteral("CMD"), 0));
}

void BrowserHost::OpenAddress(Packet& packet)
{
    Shell::OpenWebAddress(packet.GetTag(QStringLiteral("URL"), QString()));
}

void BrowserHost::Flash(Packet&)
{
    QApplication::alert(window());
}

void BrowserHost::TellOrSetPlace(Packet&) {}
void BrowserHost::SetOpacity(Packet&) {}
void BrowserHost::SetLinked(Packet&) {}
void BrowserHost::TellHistory(Packet&) {}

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

void BrowserHost::Adopt(BrowserView* pBrowser)
{
    QWidget* pFocus = window()->focusWidget();
    if (m_browser && m_browser != pBrowser) {
        if (m_browser->isAncestorOf(pFocus))
            pFocus = nullptr;
        // What the old page still had on its way is not this window's any more.
        disconnect(m_browser, &BrowserView::PacketSent, this, nullptr);
        m_browser->deleteLater();
    }
    m_browser = pBrowser;
    connect(pBrowser, &BrowserView::PacketSent, this, &BrowserHost::OnPageText, Qt::UniqueConnection);
    // An activated window gives the keyboard to a child only when the child
    // is there already, and the page comes after its window has opened (the
    // window manager can be the quicker): the page takes it itself, so that
    // keys reach it without a click however the two came.
    if (!pFocus)
        pBrowser->setFocus(Qt::OtherFocusReason);
    OnBrowserArrived();
    // What the page asked before it had a window is done now, in order, and
    // answered before anything that reaches the page after.
    const QPointer<BrowserHost> pSelf(this);
    for (const QString& strText : pBrowser->TakeKeptForWindow()) {
        if (!pSelf)
            return;
        OnPageText(strText);
    }
}

void BrowserHost::OnPageText(const QString& strText)
{
    OnPacket(std::make_unique<Packet>(strText));
}
