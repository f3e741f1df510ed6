#pragma once

#include <QObject>

class FindBar;
class PageZoom;
class ProfileStore;
class BrowserView;
class QKeyEvent;
class QWidget;

// The keys people expect of an application window: F5 and Ctrl+R reload,
// Alt+Left and Alt+Right go back and forward, Ctrl+F finds text, Ctrl+P
// prints the page as its window.print() does, Ctrl +, Ctrl − and Ctrl 0
// zoom. The page has them first: the engine passes a key
// on to the browser's hosting window only when the page did not handle it
// (a page that calls preventDefault keeps it), and that is where they are
// acted on.
class AppKeys : public QObject
{
    Q_OBJECT
public:
    enum class Action { None, Reload, Back, Forward, Find, Print, ZoomIn, ZoomOut, ZoomReset };

    // pStore keeps the zoom of each kind of window.
    AppKeys(BrowserView* pBrowser, ProfileStore* pStore);

    // Watches the window to which the engine passes the page's unhandled keys.
    void Watch(QWidget* pHost);
    // The window's find bar, once the user has asked for it (else null).
    FindBar* findBar() const { return m_findBar; }
    PageZoom* Zoom() const { return m_zoom; }

    static Action ActionOf(const QKeyEvent& key);
    void Do(Action action);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    void OpenFindBar();

    BrowserView* m_browser;
    FindBar* m_findBar = nullptr;
    PageZoom* m_zoom;
};
