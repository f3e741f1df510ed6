#pragma once

#include "app/PacketRouter.h"
#include "app/WindowRegistry.h"
#include "mainframe/AlarmPause.h"
#include "mainframe/ConnectionWatch.h"
#include "mainframe/ProgramLauncher.h"
#include "mainframe/TrayIcon.h"
#include "packet/Commands.h"
#include "platform/DesktopQuiet.h"

#include <QElapsedTimer>
#include <QTimer>

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class AppContext;
class PageWindow;
class PageWindowView;
class Packet;
class PushSession;
struct Intervals;

// The hidden hub of the program. It keeps the registry of open browser
// frames, the stored alarm configuration, the push session and the tray
// icon, and routes the packets that windows do not handle themselves and
// those the server pushes; every window reaches it through its context.
class AppShell : public QMainWindow, public PacketRouter, private ShellCommands
{
    Q_OBJECT
public:
    // The context's intervals from now on. The shell's running timers, and
    // its push session's, start over with their new periods; a wait for the
    // next connection attempt already planned keeps its length.
    void SetTimings(const Intervals& timings);

    explicit AppShell(AppContext& context);
    ~AppShell() override;

    // The first registered live frame of type 1; made (and shown) when there is none.
    PageWindow* GetMainBrowserFrame();
    // The same, or null when there is none.
    PageWindow* FindMainBrowserFrame() const;
    // The first registered live frame whose title is the packet's "DLGTIT", exactly.
    PageWindow* FindFrameByTitle(const Packet& packet) const;

    const Packet& AlarmConfig() const { return *m_alarmConfig; }
    TrayIcon* trayIcon() const { return m_trayIcon.get(); }
    // The care of the push connection, whose socket is made once a page
    // names the server.
    PushSession* Push() const { return m_push.get(); }

    // The open page windows, oldest first (the registry's).
    struct FrameEntry
    {
        QPointer<PageWindow> frame;
    };
    std::vector<FrameEntry> Frames() const;

    void FromPage(const Packet& packet, const Sender& sender) override;
    void FromServer(const Packet& packet) override;
    // Shows the main browser window and brings it to the front.
    void ShowMain();
    // Started with the session: the main browser window opens in the tray,
    // hidden, once a tray is there (one that comes a moment after the
    // program is waited for); with none it shows. Before the start-up timer
    // has run.
    void StartInTray() { m_startInTray = true; }
    // A page's notification (the web's Notification), held while alarms
    // are paused.
    void ShowPageNotification(const QString& title, const QString& body, const std::function<void()>& onClick);
    // Whether alarms are held, and until when the user paused them.
    const AlarmPause& Pause() const { return m_pause; }

Q_SIGNALS:
    // The menu's About entry: the application shows its box.
    void AboutRequested();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    void OnCreate();
    void SetUpTimers();
    void CreateMenu();
    void OnTimerStartup();
    PageWindow* MakeMainBrowserFrame();
    void OnTrayWait();
    void OnTimerVersionCheck();

    // What the push connection's news means for the windows.
    void OnServerConnected();
    void OnServerPacket(const Packet& packet);

    // What the program does for the whole program, run through the
    // command table when the sender may ask for it. A program starts only
    // at a page's request, from a window that is there.
    void StartProgram(const Packet& packet, const CommandSender& sender) override;
    // Opens the frame the packet asks for, or finds the one with its title;
    // a new one opened at a window's request is that window's linked child.
    void OpenFrame(const Packet& packet, const CommandSender& sender) override;
    void ShowAlarm(const Packet& packet, const CommandSender& sender) override;
    void CloseChats(const Packet& packet, const CommandSender& sender) override;
    void ShowBalloon(const Packet& packet, const CommandSender& sender) override;
    void StoreAlarmConfig(const Packet& packet, const CommandSender& sender) override;
    void NameServer(const Packet& packet, const CommandSender& sender) override;
    void OnSettings(const Packet& packet);
    void Broadcast(const Packet& packet);
    static void Activate(PageWindow* pFrame);

    // The tray icon's clicks and menu.
    void OnTrayClicked();
    void OnTrayAction(TrayIcon::Action action);

    // What the connection's state and the pause show on the tray icon, and
    // what a pause that ends hands back.
    void WatchConnection();
    void WatchPause();
    void OnConnectionState();
    void OnPauseChanged();
    void OnPauseReleased(const QString& newestPopup, int heldCount);

    AppContext& m_context;
    std::unique_ptr<PushSession> m_push;
    ProgramLauncher m_launcher;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<Packet> m_alarmConfig;
    ConnectionWatch m_connection;
    AlarmPause m_pause;
    DesktopQuiet m_desktopQuiet;
    // One-shot: opens the main browser window shortly after start.
    QTimer m_startupTimer;
    // Runs until the main page has heard the version.
    QTimer m_versionCheckTimer;
    bool m_startInTray = false;
    // Looks for a tray while a main window started in the tray waits for one.
    QTimer m_trayWaitTimer;
    QElapsedTimer m_trayWaited;
};
