#pragma once

#include "platform/Messages.h"
#include "platform/WindowTimers.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <mutex>
#include <vector>

class CChildView;
class CMyBrowserFrame;
class CPacket;
class CTrayIcon;
class CZintarSocket;
class PacketEvent;

// The hidden hub of the program. It keeps the registry of open browser
// frames, the stored alarm configuration and, later, the server session and
// the tray icon; every other window reaches it with the program's messages.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    enum { IDT_STARTUP = 50000, IDT_KEEPALIVE = 50002, IDT_VERSION_CHECK = 50003 };
    // Open browser frames, the main window included: each holds a page and
    // its renderer, and a page that opens windows in a loop would otherwise
    // take all the machine's memory. A command 20 past it is dropped.
    enum { kMaxOpenFrames = 32 };

    CMainFrame();
    ~CMainFrame() override;

    // The first registered live frame of type 1; made (and shown) when there is none.
    CMyBrowserFrame* GetMainBrowserFrame();
    // The first registered live frame whose title is the packet's "DLGTIT", exactly.
    CMyBrowserFrame* FindFrameByTitle(const CPacket& packet) const;

    const CPacket& AlarmConfig() const { return *m_pAlarmConfig; }
    CTrayIcon* TrayIcon() const { return m_trayIcon.get(); }
    CZintarSocket* Server() const { return m_pServer.get(); }

    // A registry entry: the frame while its window lives, and its handle,
    // which outlives it so that a dead entry can still be recognised.
    struct FrameEntry
    {
        QPointer<CMyBrowserFrame> pFrame;
        WindowHandle hWnd = 0;
    };
    const std::vector<FrameEntry>& Frames() const { return m_frames; }

protected:
    bool event(QEvent* pEvent) override;
    void timerEvent(QTimerEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void OnCreate();
    void CreateMenu();
    void OnTimer(int nIDEvent);
    void OnTimerKeepAlive();
    void OnTimerVersionCheck();

    // The dispatcher: acts on a packet, then routes it.
    void OnPacket(PacketEvent& event);
    void OnCommand(int nCommand, const CPacket& packet, const PacketEvent& event);
    void OnOpenFrame(const CPacket& packet, QWidget* pRequester);
    int OpenFrameCount() const;
    void OnCloseGroup();
    void OnStoreAlarmConfig(const CPacket& packet);
    void OnServerAddress(const CPacket& packet);
    void OnSettings(const CPacket& packet);
    void Broadcast(const CPacket& packet);
    static void Activate(CMyBrowserFrame* pFrame);

    // The tray icon's clicks and menu.
    void OnTrayClicked();
    void OnTrayCommand(int nId);
    void OnBrowserRegister(WindowHandle hWnd);
    void OnBrowserUnregister(WindowHandle hWnd);
    void OnShowMain();

    std::unique_ptr<CZintarSocket> m_pServer;
    std::unique_ptr<CTrayIcon> m_trayIcon;
    std::vector<FrameEntry> m_frames;
    // Held while entries are removed.
    std::recursive_mutex m_framesLock;
    std::unique_ptr<CPacket> m_pAlarmConfig;
    CChildView* m_wndView = nullptr;
    CWindowTimers m_timers;
};
