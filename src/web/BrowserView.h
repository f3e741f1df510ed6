#pragma once

#include <QWebEnginePage>
#include <QStringList>
#include <QUrl>
#include <QMenu>
#include <QPointer>
#include <QWebEngineView>

#include <utility>

class AppKeys;
class PageRecovery;
class PageHandler;
class QWebEngineProfile;

// A browser: the engine's view with what this program changes about it. Its
// context menu is the program's own (PageContextMenu), nothing can be
// dropped onto the page, and Ctrl+C, Ctrl+V and Ctrl+X copy, paste and cut
// in the focused frame.
class BrowserView : public QWebEngineView
{
    Q_OBJECT
public:
    // pParent is the hosting window (null for a window of its own);
    // bWithBridge gives the page the channel for its packets.
    BrowserView(PageHandler* pHandler, QWebEngineProfile* pProfile, QWidget* pParent, bool bWithBridge);
    // What the page and its view freed is given back to the system soon after.
    ~BrowserView() override;

    int Identifier() const { return m_identifier; }
    // True from a load request until that load has finished, and while the
    // page is missing (it could not be loaded, or its process ended) until
    // it is back: nothing may be handed to the page then.
    bool IsLoading() const;
    // What brings the page back when it cannot be shown.
    PageRecovery* Recovery() const { return m_recovery; }
    // The keys of an application window, the find bar and the zoom.
    AppKeys* Keys() const { return m_keys; }
    // Loads url; while the page's print is being written, once it is done.
    void LoadUrl(const QUrl& url);
    // Moves the browser, page and all, into another hosting window, whose
    // keys it then watches.
    void SetHost(QWidget* pHost);
    // A fresh page in place of the current one, on the same profile and with
    // the same bridge; the address is not loaded again.
    void RenewPage();
    // A window closed while its page's print is being written keeps the
    // page until the print is done: pWindow is deleted then, and true is
    // returned; false when nothing is being printed.
    bool KeepWhilePrinting(QWidget* pWindow);
    // Hands on the packet texts that a trusted frame of the page sent, as
    // PacketSent, in the order they came. A packet that only goes on to
    // the server goes at once; one that asks something of the program
    // (closing this very window, say), and every one behind it, once the
    // engine's call that brought it has returned, so that what it asks
    // never runs inside that call.
    void Deliver(const QStringList& texts);
    // Packets the page sent before a window took the browser (see
    // EarlyBrowser), in order; the window that takes it takes them too, and
    // handles them before anything else reaches the page.
    void KeepForWindow(const QString& strText) { m_keptForWindow.append(strText); }
    qsizetype KeptForWindowCount() const { return m_keptForWindow.size(); }
    QStringList TakeKeptForWindow() { return std::exchange(m_keptForWindow, {}); }

Q_SIGNALS:
    // A packet from the page, for the window that hosts this browser.
    void PacketSent(const QString& strText);
    // page() is another page now; who watched the old one watches this one.
    void PageRenewed();

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    // The engine asks for the menu of what was clicked (or of the focused
    // element, by the menu key or Shift+F10).
    void contextMenuEvent(QContextMenuEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    static QWebEnginePage::WebAction EditActionOf(const QKeyEvent* pEvent);
    static void KeepScenePictureWhileShown(QObject* pWatched, bool bShown);
    void DeliverAfterCall();

    const int m_identifier;
    // When what the browser freed goes back to the system.
    const int m_heapTrimMs;
    PageRecovery* m_recovery = nullptr;
    QPointer<QMenu> m_contextMenu;
    AppKeys* m_keys = nullptr;
    bool m_loading = false;
    // The address asked for while the page's print was being written.
    QUrl m_urlAfterPrint;
    QStringList m_keptForWindow;
    // Texts that wait for the engine's call to return (Deliver).
    QStringList m_afterCall;
};
