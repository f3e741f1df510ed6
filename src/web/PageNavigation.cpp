#include "web/PageNavigation.h"

#include "app/Logging.h"
#include "platform/Shell.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"
#include "web/PlainWindow.h"

#include <QWebEngineNewWindowRequest>

PageNavigation::PageNavigation(QWebEnginePage* pPage, PageHandler* pHandler, bool bService)
    : QObject(pPage)
    , m_page(pPage)
    , m_handler(pHandler)
    , m_service(bService)
{
    connect(pPage, &QWebEnginePage::newWindowRequested, this, &PageNavigation::OnNewWindowRequested);
}

bool PageNavigation::Accepts(const QUrl& url, QWebEnginePage::NavigationType type, bool bMainFrame)
{
    if (!m_service || !bMainFrame)
        return true;
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped:
        // The program's own load: what the service asked a window to show.
        m_programLoadOutside = !IsTrusted(url);
        return true;
    case QWebEnginePage::NavigationTypeReload:
    case QWebEnginePage::NavigationTypeBackForward:
        // Only addresses that were let in are in the window's history.
        return true;
    case QWebEnginePage::NavigationTypeRedirect:
        // A server's redirect, a refresh, or a script's navigation while its
        // page loads.
        if (m_programLoadOutside || IsTrusted(url))
            return true;
        break;
    default:
        // A link, a script, a form, or another window or frame of any site
        // that navigates this one: the engine tells none of them apart.
        if (IsTrusted(url)) {
            m_programLoadOutside = false;
            return true;
        }
        break;
    }
    qCDebug(lcWeb) << "navigation away from the service kept out of its window:" << url.toDisplayString()
                   << "from" << m_page->url().toDisplayString();
    OpenInBrowser(url);
    return false;
}

void PageNavigation::OnNewWindowRequested(QWebEngineNewWindowRequest& request)
{
    // A link the user followed into a new tab or window (its target, or a
    // click with a modifier key) comes as a tab or a window at the user's
    // gesture. A script's window.open that names the window's size or
    // features comes as a dialog, with or without a click, and keeps its
    // opener in a window of the program: sign-in and verification pages
    // report back to the page that opened them. Neither Qt 6.4 nor 6.8 tells
    // more: a window.open without features in answer to a click looks like
    // the link and goes to the browser too.
    const bool bUsersLink = request.isUserInitiated()
        && request.destination() != QWebEngineNewWindowRequest::InNewDialog;
    if (bUsersLink && IsForeignWebAddress(request.requestedUrl())) {
        qCDebug(lcWeb) << "link to another site opened in the browser:" << request.requestedUrl().toDisplayString();
        OpenInBrowser(request.requestedUrl());
        return;  // not opened here: the page's window stays alone
    }
    PlainWindow::Open(request, m_handler, m_page->profile());
}

bool PageNavigation::OpenInBrowser(const QUrl& url)
{
    const QString strScheme = url.scheme().toLower();
    if (strScheme != QLatin1String("http") && strScheme != QLatin1String("https")) {
        qCWarning(lcWeb) << "refused to open an address of scheme" << strScheme << "outside the service:"
                         << url.toDisplayString();
        return false;
    }
    if (!Shell::OpenWebAddress(url.toString(QUrl::FullyEncoded))) {
        qCWarning(lcWeb) << "the browser could not be asked to open" << url.toDisplayString();
        return false;
    }
    return true;
}

bool PageNavigation::IsForeignWebAddress(const QUrl& url) const
{
    const QString strScheme = url.scheme().toLower();
    return (strScheme == QLatin1String("http") || strScheme == QLatin1String("https")) && !IsTrusted(url);
}

bool PageNavigation::IsTrusted(const QUrl& url) const
{
    // A blob's origin is that of the page that made it.
    if (url.scheme() == QLatin1String("blob"))
        return m_handler->IsTrusted(url.path());
    return m_handler->IsTrusted(url.toString());
}
