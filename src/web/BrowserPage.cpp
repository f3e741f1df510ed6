#include "web/BrowserPage.h"

#include "web/WebProfile.h"
#include "web/PageBridge.h"
#include "web/BrowserView.h"
#include "web/PageFullScreen.h"
#include "web/PagePermissions.h"
#include "web/PagePrinting.h"
#include "web/PageNavigation.h"

#include "app/Strings.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QWebChannel>
#include <QWebEngineScriptCollection>

BrowserPage::BrowserPage(PageHandler* pHandler, QWebEngineProfile* pProfile, BrowserView* pBrowser,
                       bool bWithBridge)
    : QWebEnginePage(pProfile, pBrowser)
    , m_handler(pHandler)
    , m_browser(pBrowser)
{
    // The profile gives the scripts to every page process when it starts,
    // but not to one it starts again after it ended, where the service's
    // windows come back; so every page carries the scripts itself as well,
    // scripts of its own (see WebProfile::BridgeInjection).
    scripts().insert(WebProfile::BridgeInjection());
    if (bWithBridge) {
        auto* pChannel = new QWebChannel(this);
        pChannel->registerObject(QStringLiteral("zintar"), new PageBridge(this));
        // The channel in the bridge's own script world: a page's scripts
        // send only through its Zintar object, and so only within the
        // bridge's bound.
        setWebChannel(pChannel, WebProfile::kBridgeWorld);
    }
    // What a page may ask of its browser, the same in every window.
    new PagePermissions(this, pHandler);
    new PageFullScreen(this, pHandler);
    m_printing = new PagePrinting(this);
    // Where its top frame may go, and where the windows it opens go.
    m_navigation = new PageNavigation(this, pHandler, bWithBridge);
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool bMainFrame)
{
    return m_navigation->Accepts(url, type, bMainFrame);
}

namespace {

QMessageBox::StandardButton ScriptDialog(QWidget* pParent, QMessageBox::Icon icon, const QString& strMessage,
                                         QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, Strings::AppTitle(), strMessage, buttons, pParent);
    box.setTextFormat(Qt::PlainText);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void BrowserPage::javaScriptAlert(const QUrl&, const QString& strMessage)
{
    ScriptDialog(m_browser, QMessageBox::Information, strMessage, QMessageBox::Ok);
}

bool BrowserPage::javaScriptConfirm(const QUrl&, const QString& strMessage)
{
    return ScriptDialog(m_browser, QMessageBox::Question, strMessage, QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool BrowserPage::javaScriptPrompt(const QUrl&, const QString& strMessage, const QString& strDefault,
                                  QString* pResult)
{
    bool bOk = false;
    const QString strText =
        QInputDialog::getText(m_browser, Strings::AppTitle(), strMessage, QLineEdit::Normal, strDefault, &bOk);
    if (bOk && pResult)
        *pResult = strText;
    return bOk;
}
