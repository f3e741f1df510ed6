#pragma once

#include "app/PacketRouter.h"
#include "app/WindowRegistry.h"
#include "mainframe/ProgramLauncher.h"
#include "mainframe/TrayIcon.h"
#include "net/ReconnectPolicy.h"
#include "packet/Commands.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTimer>

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <vector>

class AppContext;
class PageWindow;
class PageWindowView;
class Packet;
class PushSocket;

// The hidden hub of the program. It keeps the registry of open browser
// frames, the stored alarm configuration, the server session and the tray
// icon, and routes the packets that windows do not handle themselves and
// those the server pushes; every window reaches it through its context.
class AppShell : public QMainWindow, public PacketRouter, private ShellCommands
{
    Q_OBJECT
public:

    // Everything the main frame times, in one place; tests shorten it.
    struct Intervals
    {
        // From the hub's creation to the main browser window.
        int nStartupMs = 100;
        // Until the main page hears the program's version, and again for as
        // long as the main browser window is hidden.
        int nVersionCheckMs = 15000;
        // Between keep-alives of a live connection.
        int nKeepAliveMs = 10000;
        // The waits before the push server is tried again.
        ReconnectPolicy::Intervals reconnect;
        // Bytes waiting this long with none taken end the connection.
        int nStallMs = 30000;
    };
    // The running timers start over with their new periods; a wait for the
    // next connection attempt already planned keeps its length.
    void SetIntervals(const Intervals& intervals);
    const Intervals& GetIntervals() const { return m_intervals; }
    // Attempts made to reach the server since it was named.
    int ConnectAttempts() const { return m_connectAttempts; }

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
    PushSocket* Server() const { return m_server.get(); }
    // The push server as the last command 40 named it.
    const QString& ServerHost() const { return m_serverHost; }
    int ServerPort() const { return m_serverPort; }
    int ServerSeq() const { return m_serverSeq; }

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
    void OnTimerKeepAlive();
    void OnTimerVersionCheck();

    // The push connection: made until it is made, whatever happens to it.
    void CreateServer();
    void TryConnect();
    void OnTimerReconnect();
    void OnServerConnected();
    void OnServerPacket(const QString& strText);
    void OnServerDown(bool bWasConnected, const QString& strReason);
    void LogServerDown(bool bWasConnected, const QString& strReason, int nDelay);
    void WatchNetwork();
    void OnNetworkReachable();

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
    void OnServerAddress(const Packet& packet);
    void OnSettings(const Packet& packet);
    void Broadcast(const Packet& packet);
    static void Activate(PageWindow* pFrame);

    // The tray icon's clicks and menu.
    void OnTrayClicked();
    void OnTrayAction(TrayIcon::Action action);

    AppContext& m_context;
    // The push server as the last command 40 named it, and the sequence
    // number that the greeting tells it.
    QString m_serverHost;
    int m_serverPort = 0;
    int m_serverSeq = 0;
    std::unique_ptr<PushSocket> m_server;
    Intervals m_intervals;
    ReconnectPolicy m_reconnect;
    QElapsedTimer m_clock;
    int m_connectAttempts = 0;
    // The failures logged since a connection was last kept alive: the same
    // one again is not logged again, so a server that stays away, or drops
    // every connection at once, is not reported per retry.
    QSet<QString> m_loggedFailures;
    // A failure was logged since the last "connected" note.
    bool m_failureLogged = false;
    ProgramLauncher m_launcher;
    std::unique_ptr<TrayIcon> m_trayIcon;
    std::unique_ptr<Packet> m_alarmConfig;
    // One-shot: opens the main browser window shortly after start.
    QTimer m_startupTimer;
    QTimer m_keepAliveTimer;
    // Runs until the main page has heard the version.
    QTimer m_versionCheckTimer;
    // One-shot: the wait before the next connection attempt.
    QTimer m_reconnectTimer;
};
