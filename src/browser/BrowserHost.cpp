#include "browser/BrowserHost.h"

#include "packet/Packet.h"
#include "packet/PacketEvent.h"
#include "web/BrowserCreatedEvent.h"
#include "web/ClientBrowser.h"
#include "web/RenderingPath.h"

#include <QOpenGLWidget>

CBrowserHost::CBrowserHost(QWidget* pParent, Qt::WindowFlags flags)
    : QWidget(pParent, flags)
{
    // Where the web view is composed with OpenGL, a window made without an
    // OpenGL surface is destroyed and made anew when the view arrives: it
    // blinks, and its X window changes under the window manager. A hidden
    // OpenGL widget from the start gives the window that surface at once.
    if (RenderingPath::ViewsComposeWithOpenGL())
        (new QOpenGLWidget(this))->hide();
}

void CBrowserHost::RunScript(const QString& strScript)
{
    if (m_browser)
        m_browser->page()->runJavaScript(strScript);
}

bool CBrowserHost::event(QEvent* pEvent)
{
    switch (static_cast<int>(pEvent->type())) {
    case WM_BROWSER_CREATED:
        OnBrowserCreated(static_cast<BrowserCreatedEvent*>(pEvent)->m_pBrowser);
        return true;
    case WM_PACKET:
        if (std::unique_ptr<CPacket> pPacket = static_cast<PacketEvent*>(pEvent)->TakePacket())
            OnPacket(std::move(pPacket));
        return true;
    default:
        return QWidget::event(pEvent);
    }
}

void CBrowserHost::OnBrowserCreated(ClientBrowser* pBrowser)
{
    if (!pBrowser)
        return;
    if (m_browser && m_browser != pBrowser)
        m_browser->deleteLater();
    m_browser = pBrowser;
    OnBrowserArrived();
}
