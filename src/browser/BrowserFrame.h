#pragma once

#include "browser/LayeredWindowHelper.h"
#include "platform/Messages.h"
#include "platform/WinRect.h"
#include "platform/WindowTimers.h"

#include <QWidget>

#include <memory>

class CMyBrowserView;
class CPacket;

// A top-level, borderless window that shows one of the service's pages. The
// page moves, sizes, hides and closes it through its requests. It owns
// itself: closing it unregisters it from the main frame and deletes it.
class CMyBrowserFrame : public QWidget
{
    Q_OBJECT
public:
    enum { IDT_OPEN_PAGE = 50000 };

    CMyBrowserFrame();
    ~CMyBrowserFrame() override;

    // Makes the window from its opening packet (which the caller keeps):
    // type "TP", title "DLGTIT", page "URL", place "XX" "YY" "WW" "HH".
    // Registers with the main frame; the page opens 10 ms later.
    bool CreateFromPacket(const CPacket& packet);

    // Hands a packet to the page's queue (the frame owns it from now on).
    void EnqueuePacket(std::unique_ptr<CPacket> pPacket);
    void Navigate(const QString& strUrl);
    // Opacity in percent, 1 to 100 (shown no fainter than 20); 100 is opaque.
    void SetOpacity(int nPercent);
    void FitView();

    // Moves and sizes the frame as a page asks; a hidden frame shows again
    // when its size changes.
    void SetWindowPos(const WinRect& rect);
    WinRect WindowRect() const;

    WindowHandle Handle() const { return m_hWnd; }
    // The live frame with this handle, or null once its window is gone.
    static CMyBrowserFrame* FromHandle(WindowHandle hWnd);

    // The page address for a "URL" value: used as it is when it begins with
    // "http", otherwise appended to the start URL.
    static QString CompleteUrl(const QString& strUrl, const QString& strStartUrl);

    int m_nType = 3;
    std::unique_ptr<CPacket> m_pPacket;
    CMyBrowserView* m_wndView = nullptr;
    WindowHandle m_hLinkParent = 0;
    WindowHandle m_hLinkChild = 0;
    bool m_bLinked = false;
    WinRect m_rcLast;
    CLayeredWindowHelperST m_layered;
    int m_nOpacity = 100;

protected:
    bool event(QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void moveEvent(QMoveEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;

private:
    void PlaceFromPacket();
    void OnTimer(int nIDEvent);
    void OpenPage();
    void NotifyLinkChild();
    void OnParentMoved();
    void SaveChatGeometry();

    const WindowHandle m_hWnd;
    CWindowTimers m_timers;
};
