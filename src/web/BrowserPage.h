#pragma once

#include <QWebEnginePage>

class BrowserView;
class PageHandler;
class PageNavigation;
class PagePrinting;

// The page of a browser. With a bridge it carries the web channel through
// which its top frame sends packets, and its top frame stays on the service;
// pages a script opens with window.open get none and live in plain windows of
// their own that no program window knows.
class BrowserPage : public QWebEnginePage
{
    Q_OBJECT
public:
    BrowserPage(PageHandler* pHandler, QWebEngineProfile* pProfile, BrowserView* pBrowser,
               bool bWithBridge);

    PageHandler* Handler() const { return m_handler; }
    BrowserView* Browser() const { return m_browser; }
    PagePrinting* Printing() const { return m_printing; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool bMainFrame) override;
    // A page's alert, confirm, prompt and "leave this page?" carry the
    // program's name as their title, not the engine's "Javascript Alert -
    // address", and show the page's text as it is.
    void javaScriptAlert(const QUrl& securityOrigin, const QString& strMessage) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& strMessage) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& strMessage, const QString& strDefault,
                          QString* pResult) override;

private:
    PageHandler* m_handler;
    BrowserView* m_browser;
    PageNavigation* m_navigation;
    PagePrinting* m_printing;
};
