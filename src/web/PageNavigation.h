#pragma once

#include <QObject>
#include <QWebEnginePage>

class PageHandler;
class QWebEngineNewWindowRequest;

// Where a page's navigations may go. A window of the service shows only the
// service: when its top frame would leave the trusted origins (a link, a
// script, a form, a redirect, a foreign window or frame that navigates it),
// it stays where it is and the address goes to the user's browser. Links the
// user follows into a new tab or window that lead to another site go there
// too; a page's own window.open keeps opening a window of the program.
class PageNavigation : public QObject
{
    Q_OBJECT
public:
    // bService: the page is one of the service's windows (it has a bridge);
    // the top frame of any other page goes where its pages take it.
    PageNavigation(QWebEnginePage* pPage, PageHandler* pHandler, bool bService);

    // The page's QWebEnginePage::acceptNavigationRequest.
    bool Accepts(const QUrl& url, QWebEnginePage::NavigationType type, bool bMainFrame);

    // Hands the address to the user's browser, as the service's own command
    // to open an address does: http and https only, any other scheme is
    // refused and logged. False when it was not opened.
    static bool OpenInBrowser(const QUrl& url);

private:
    void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
    // An http or https address outside the trusted origins.
    bool IsForeignWebAddress(const QUrl& url) const;
    bool IsTrusted(const QUrl& url) const;

    QWebEnginePage* m_page;
    PageHandler* m_handler;
    const bool m_service;
    // The top frame's navigation under way is the program's own load of an
    // address outside the trusted origins (a frame the service opened on
    // another site): its redirects leave nothing of the service.
    bool m_programLoadOutside = false;
};
