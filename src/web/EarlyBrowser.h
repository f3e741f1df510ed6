#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class BrowserView;
class PageHandler;
class QWebEngineProfile;

// A browser made before the window that will show it, so that its page loads
// while the program is still making that window. Until a window takes it, it
// lives in this widget, which is never shown; every packet the page sends
// meanwhile is kept, in order, by the browser itself. The window that takes
// it gets those packets first, as if
// the page had sent them just then: what the page asked of its window is
// done, and answered, once there is one.
class EarlyBrowser : public QWidget
{
    Q_OBJECT
public:
    // Starts loading url at once, the page laid out at size.
    EarlyBrowser(PageHandler* pHandler, QWebEngineProfile* pProfile, const QUrl& url, const QSize& size);
    ~EarlyBrowser() override;

    // The address it was made for; empty once a window has taken it.
    QUrl Url() const;
    // Packets the page has sent that wait for a window.
    qsizetype KeptCount() const;
    BrowserView* Browser() const;

    // Moves the browser into pHost at rect, with the kept packets for the
    // window that takes it (BrowserView::TakeKeptForWindow). Null when
    // there is none to give (taken already, or gone with its page).
    BrowserView* HandTo(QWidget* pHost, const QRect& rect);

private:
    QUrl m_url;
    QPointer<BrowserView> m_browser;
};
