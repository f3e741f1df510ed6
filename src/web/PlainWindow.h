#pragma once

#include "app/WindowRegistry.h"

#include <QObject>
#include <QRect>

class BrowserView;
class PageHandler;
class QWebEngineNewWindowRequest;
class QWebEngineProfile;
class QWidget;

// A window a page opens with window.open: a browser of its own, with no
// parent and no bridge, that no window of the program knows. It takes the
// size and place the page asks for (kept on the screen), carries the
// program's icon and the page's title, and Ctrl+W or the page's
// window.close() closes it. While it shows a page outside the trusted origins,
// its title starts with that site's host and a bar above the page offers to
// open the address in the user's browser (Ctrl+Shift+O does that in any such
// window). The window registry bounds how many are open at once, so a page
// that opens windows in a loop cannot take the whole machine.
class PlainWindow : public QObject
{
    Q_OBJECT
public:
    static constexpr WindowRegistry::Family kFamily = WindowRegistry::Family::PageOpened;
    // A window's size when the page names none.
    static constexpr QSize kDefaultSize{1024, 768};
    // The smallest window a page gets, whatever it asks for.
    static constexpr QSize kMinimumSize{100, 100};

    // Opens the window for the request, on the opener's profile; nothing
    // (the page's window.open gives a closed window) when the registry has no
    // room for another.
    static void Open(QWebEngineNewWindowRequest& request, PageHandler* pHandler, QWebEngineProfile* pProfile);

    // Where a window goes for what the page asked: the page's left and top
    // for the outer corner, its width and height for the page's own area,
    // kept within the screen's available area (with margins for the frame
    // the window manager draws around it) and at least kMinimumSize. An
    // empty size means the page named none.
    static QRect Placed(const QRect& requested, const QRect& available, const QMargins& frame);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    PlainWindow(BrowserView* pBrowser, const PageHandler* pHandler);
    void WatchPage();
    // The view's widget that shows the page, one after another as the page
    // moves between page processes: it fills the view within its margins.
    void WatchPageWidget(QObject* pChild);
    void FitPageWidget(QWidget* pWidget);
    // The title and the bar for the page's address and title now.
    void ShowSite();
    bool ShowsForeignSite() const;
    void OpenInBrowser();
    void PlaceBar();
    // What the bar takes of the window: its top, while it shows.
    QMargins Bar() const;
    // window.moveTo and window.resizeTo: the window's outer rectangle.
    void OnGeometryRequested(const QRect& outer);
    // requested: the outer corner and the size of the page's area.
    void Place(const QRect& requested);
    QMargins Frame() const;

    BrowserView* m_browser;
    const PageHandler* m_handler;
    QWidget* m_bar;
    // What the page asked for last, placed again once the window manager
    // has framed the window (its frame is not known before).
    QRect m_requested;
    bool m_framed = false;
};
