#pragma once

#include "platform/Messages.h"
#include "platform/WindowTimers.h"

#include <QWidget>

#include <memory>

class CMyBrowserView;
class CPacket;

// A top-level, borderless window that shows one of the service's pages.
// It owns itself: closing it unregisters it from the main frame and deletes it.
class CMyBrowserFrame : public QWidget
{
    Q_OBJECT
public:
    enum { IDT_OPEN_PAGE = 50000 };

    CMyBrowserFrame();
    ~CMyBrowserFrame() override;

    // Makes the window from its opening packet (which the caller keeps):
    // type "TP", title "DLGTIT", page "URL". Registers with the main frame.
    bool CreateFromPacket(const CPacket& packet);

    WindowHandle Handle() const { return m_hWnd; }
    // The live frame with this handle, or null once its window is gone.
    static CMyBrowserFrame* FromHandle(WindowHandle hWnd);

    // The page address for a "URL" value: used as it is when it begins with
    // "http", otherwise appended to the start URL.
    static QString CompleteUrl(const QString& strUrl, const QString& strStartUrl);

    int m_nType = 3;
    std::unique_ptr<CPacket> m_pPacket;
    CMyBrowserView* m_wndView = nullptr;

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void OnTimer(int nIDEvent);
    void OpenPage();

    const WindowHandle m_hWnd;
    CWindowTimers m_timers;
};
