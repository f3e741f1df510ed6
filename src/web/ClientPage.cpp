#include "web/ClientPage.h"

#include "web/ClientBridge.h"
#include "web/ClientBrowser.h"
#include "web/PageFullScreen.h"
#include "web/PagePermissions.h"
#include "web/PagePrinting.h"

#include <QWebChannel>

ClientPage::ClientPage(ClientHandler* pHandler, QWebEngineProfile* pProfile, ClientBrowser* pBrowser,
                       bool bWithBridge)
    : QWebEnginePage(pProfile, pBrowser)
    , m_pHandler(pHandler)
    , m_pBrowser(pBrowser)
{
    if (bWithBridge) {
        auto* pChannel = new QWebChannel(this);
        pChannel->registerObject(QStringLiteral("zintar"), new ClientBridge(this));
        setWebChannel(pChannel);
    }
    // What a page may ask of its browser, the same in every window.
    new PagePermissions(this, pHandler);
    new PageFullScreen(this, pHandler);
    new PagePrinting(this);
}

QWebEnginePage* ClientPage::createWindow(WebWindowType)
{
    auto* pPopup = new ClientBrowser(m_pHandler, profile(), nullptr, false);
    pPopup->setAttribute(Qt::WA_DeleteOnClose);
    pPopup->resize(1024, 768);
    pPopup->show();
    return pPopup->page();
}
