#include "mainframe/AppShell.h"

#include "app/AppContext.h"
#include "app/AppHelpers.h"
#include "app/Logging.h"
#include "app/ProfileStore.h"
#include "app/Strings.h"
#include "browser/AlarmPopup.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AutoStart.h"
#include "mainframe/TrayIcon.h"
#include "net/PushSession.h"
#include "packet/Packet.h"
#include "platform/InputMethod.h"
#include "platform/MessageBox.h"
#include "platform/WorkArea.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {

enum : int {
    kDefaultServerPort = 8484,
    // A moved frame may reach this far past the work area.
    kMoveSlack = 5,
};

} // namespace

AppShell::AppShell(AppContext& context)
    : m_context(context)
    , m_push(std::make_unique<PushSession>(context.Timings().push, context.Proxy()))
    , m_launcher(context.Settings())
    , m_alarmConfig(std::make_unique<Packet>(
        context.Profile().ReadString(QStringLiteral("ALARM"), QStringLiteral("CFG"),
                                           QStringLiteral("<PKT></PKT>"))))
    , m_connection(context.Timings().push)
    , m_pause(context.Profile())
{
    SetUpTimers();
    connect(m_push.get(), &PushSession::Connected, this, &AppShell::OnServerConnected);
    connect(m_push.get(), &PushSession::PacketReceived, this, &AppShell::OnServerPacket);
    // The main page hears the version again once it is back on screen.
    connect(m_push.get(), &PushSession::Lost, &m_versionCheckTimer, qOverload<>(&QTimer::start));
    // A small tool window that is never shown: it only receives messages.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(Strings::AppTitle());
    setWindowIcon(ProgramIcon());
    resize(100, 100);
    OnCreate();
}

AppShell::~AppShell()
{
    // The page windows are the shell's: they go with it, and a shell made
    // anew starts with none.
    for (const FrameEntry& entry : Frames())
        delete entry.frame.data();
}

void AppShell::SetUpTimers()
{
    // The short wait wants precise pacing; the long one may be batched.
    m_startupTimer.setSingleShot(true);
    m_startupTimer.setTimerType(Qt::PreciseTimer);
    m_startupTimer.setInterval(m_context.Timings().startupMs);
    connect(&m_startupTimer, &QTimer::timeout, this, &AppShell::OnTimerStartup);
    m_versionCheckTimer.setInterval(m_context.Timings().versionCheckMs);
    connect(&m_versionCheckTimer, &QTimer::timeout, this, &AppShell::OnTimerVersionCheck);
    connect(&m_trayWaitTimer, &QTimer::timeout, this, &AppShell::OnTrayWait);
}

void AppShell::SetTimings(const Intervals& timings)
{
    m_context.SetTimings(timings);
    // A running timer given a new period starts over.
    m_startupTimer.setInterval(timings.startupMs);
    m_versionCheckTimer.setInterval(timings.versionCheckMs);
    m_push->SetIntervals(timings.push);
    m_connection.SetIntervals(timings.push);
}

void AppShell::OnCreate()
{
    CreateMenu();
    // Without a tray host the program still runs: its main window is on
    // screen, and the tray icon appears once a host does.
    m_trayIcon = std::make_unique<TrayIcon>();
    m_trayIcon->Create(Strings::TrayTip());
    m_trayIcon->SetIconFromResource();
    connect(m_trayIcon.get(), &TrayIcon::Clicked, this, &AppShell::OnTrayClicked);
    connect(m_trayIcon.get(), &TrayIcon::ActionChosen, this, &AppShell::OnTrayAction);
    WatchConnection();
    WatchPause();
    m_startupTimer.start();
}

void AppShell::WatchConnection()
{
    connect(m_push.get(), &PushSession::AttemptPlanned, &m_connection, &ConnectionWatch::OnAttemptPlanned);
    connect(m_push.get(), &PushSession::Connected, &m_connection, &ConnectionWatch::OnConnected);
    connect(&m_connection, &ConnectionWatch::StateChanged, this, &AppShell::OnConnectionState);
    // Said once per outage, and its end only after it was said: these are
    // the program's own news, not alarms, and no pause holds them.
    connect(&m_connection, &ConnectionWatch::DownForLong, this, [this] {
        m_trayIcon->Notify(Strings::AppTitle(), Strings::ServerDown(), [this] { OnTrayClicked(); });
    });
    connect(&m_connection, &ConnectionWatch::BackAfterLong, this, [this] {
        m_trayIcon->Notify(Strings::AppTitle(), Strings::ServerBack(), [this] { OnTrayClicked(); });
    });
}

void AppShell::WatchPause()
{
    connect(&m_pause, &AlarmPause::Changed, this, &AppShell::OnPauseChanged);
    connect(&m_pause, &AlarmPause::Released, this, &AppShell::OnPauseReleased);
    connect(&m_desktopQuiet, &DesktopQuiet::Changed, &m_pause, &AlarmPause::SetDesktopQuiet);
    m_desktopQuiet.Start();
    // A pause kept from the last run shows from the start.
    OnPauseChanged();
}

void AppShell::OnConnectionState()
{
    m_trayIcon->ShowServerDown(m_connection.IsShownDown(), m_connection.NextAttempt());
}

void AppShell::OnPauseChanged()
{
    m_trayIcon->ShowPaused(m_pause.Until(), m_pause.IsDesktopQuiet());
}

void AppShell::OnPauseReleased(const QString& newestPopup, int heldCount)
{
    // Only the newest: a pile of stale pop-ups, one over the other, tells
    // nothing the count does not.
    if (!newestPopup.isEmpty())
        AlarmPopup::CreateFromPacket(m_context, Packet(newestPopup));
    if (heldCount > 0)
        m_trayIcon->ShowBalloon(Strings::HeldWhilePaused(heldCount));
}

void AppShell::ShowPageNotification(const QString& title, const QString& body,
                                    const std::function<void()>& onClick)
{
    if (!m_pause.HoldNotification())
        m_trayIcon->Notify(title, body, onClick);
}

void AppShell::CreateMenu()
{
    QMenu* pFile = menuBar()->addMenu(Strings::MenuFile());
    connect(pFile->addAction(Strings::MenuExit()), &QAction::triggered, this, &QWidget::close);
    // The edit entries have no handler of their own; the pages handle their keys.
    QMenu* pEdit = menuBar()->addMenu(Strings::MenuEdit());
    pEdit->addAction(Strings::MenuUndo());
    pEdit->addSeparator();
    pEdit->addAction(Strings::MenuCut());
    pEdit->addAction(Strings::MenuCopy());
    pEdit->addAction(Strings::MenuPaste());
    QMenu* pHelp = menuBar()->addMenu(Strings::MenuHelp());
    connect(pHelp->addAction(Strings::MenuAbout()), &QAction::triggered, this, &AppShell::AboutRequested);
}

void AppShell::OnTimerStartup()
{
    // Once, at start: the server is named later, by a page.
    if (!m_startInTray) {
        GetMainBrowserFrame();
    } else if (!FindMainBrowserFrame()) {
        MakeMainBrowserFrame();
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            qCDebug(lcApp) << "no system tray yet: the main window waits for one for up to"
                           << m_context.Timings().trayWaitMs << "ms";
            m_trayWaited.start();
            m_trayWaitTimer.start(m_context.Timings().trayPollMs);
        }
    }
    m_versionCheckTimer.start();
}

void AppShell::OnTrayWait()
{
    // A panel that the session starts beside the program may take a moment
    // to offer its tray; the window stays hidden that long, no longer, so a
    // desktop without a tray still gets its window.
    PageWindow* pMain = FindMainBrowserFrame();
    if (!pMain || pMain->isVisible() || QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayWaitTimer.stop();
        return;
    }
    if (m_trayWaited.elapsed() < m_context.Timings().trayWaitMs)
        return;
    m_trayWaitTimer.stop();
    qCWarning(lcApp) << "no system tray after" << m_context.Timings().trayWaitMs << "ms: showing the main window";
    pMain->show();
}

void AppShell::OnTimerVersionCheck()
{
    // The main page hears the program's version once it is on screen.
    PageWindow* pMain = GetMainBrowserFrame();
    if (pMain->isVisible()) {
        pMain->View()->RunScript(QStringLiteral("JSVerCheck('1.0')"));
        m_versionCheckTimer.stop();
    }
}

void AppShell::OnServerConnected()
{
    // The service's users type Korean: the main window starts in Hangul
    // input. It is looked up now, for it may have been made anew since the
    // server was named.
    if (PageWindow* mainWindow = FindMainBrowserFrame())
        InputMethod::SwitchToNativeInput(mainWindow->View());
}

// Called as the packet is cut, not posted: it lives for the call, and its
// dispatch and broadcast finish before the socket cuts the next one.
void AppShell::OnServerPacket(const Packet& packet)
{
    const bool clearsQueue = packet.Is(PacketKind::ClearQueue);
    const QPointer<AppShell> self(this);
    FromServer(packet);
    // After the dispatch and broadcast, so that what the broadcast has just
    // queued for the main page goes too.
    if (!self || !clearsQueue)
        return;
    if (PageWindow* mainWindow = FindMainBrowserFrame(); mainWindow && mainWindow->View())
        mainWindow->View()->ClearQueue();
}

std::vector<AppShell::FrameEntry> AppShell::Frames() const
{
    std::vector<FrameEntry> frames;
    for (QWidget* pWindow : m_context.Windows().Open(WindowRegistry::Family::PageWindow)) {
        if (auto* pFrame = qobject_cast<PageWindow*>(pWindow))
            frames.push_back({pFrame});
    }
    return frames;
}

void AppShell::ShowMain()
{
    PageWindow* pFrame = GetMainBrowserFrame();
    if (!pFrame->isVisible())
        pFrame->show();
    pFrame->raise();
    pFrame->activateWindow();
}

PageWindow* AppShell::FindMainBrowserFrame() const
{
    for (const FrameEntry& entry : Frames()) {
        if (entry.frame && entry.frame->Kind() == WindowKind::Main)
            return entry.frame;
    }
    return nullptr;
}

PageWindow* AppShell::GetMainBrowserFrame()
{
    if (PageWindow* pMain = FindMainBrowserFrame())
        return pMain;
    PageWindow* pFrame = MakeMainBrowserFrame();
    pFrame->show();
    return pFrame;
}

PageWindow* AppShell::MakeMainBrowserFrame()
{
    Packet packet(0);
    packet.AddTag(QStringLiteral("DLGTIT"), QStringLiteral("Zintar"));
    packet.AddTagInt(QStringLiteral("TP"), 1);
    packet.AddTag(QStringLiteral("URL"), QString());

    auto* pFrame = new PageWindow(m_context);
    pFrame->CreateFromPacket(packet);
    return pFrame;
}

PageWindow* AppShell::FindFrameByTitle(const Packet& packet) const
{
    const QString strTitle = packet.GetTag(QStringLiteral("DLGTIT"), QString());
    for (const FrameEntry& entry : Frames()) {
        if (entry.frame && entry.frame->windowTitle() == strTitle)
            return entry.frame;
    }
    return nullptr;
}

void AppShell::OnTrayClicked()
{
    PageWindow* pFrame = GetMainBrowserFrame();
    if (!pFrame->isVisible()) {
        pFrame->show();
    } else if (pFrame->isMinimized()) {
        pFrame->showNormal();
    }
    pFrame->raise();
    pFrame->activateWindow();
}

void AppShell::OnTrayAction(TrayIcon::Action action)
{
    switch (action) {
    case TrayIcon::Action::Open:
        OnTrayClicked();
        break;
    case TrayIcon::Action::PauseHour:
        m_pause.PauseUntil(QDateTime::currentDateTime().addSecs(60 * 60));
        break;
    case TrayIcon::Action::PauseUntilMorning:
        m_pause.PauseUntil(AlarmPause::NextMorning(QDateTime::currentDateTime()));
        break;
    case TrayIcon::Action::Resume:
        m_pause.Resume();
        break;
    case TrayIcon::Action::Hide:
        GetMainBrowserFrame()->hide();
        break;
    case TrayIcon::Action::Exit:
        if (ShowMessageBox(Strings::ConfirmExit(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            == QMessageBox::Yes)
            QTimer::singleShot(0, this, &QWidget::close);
        break;
    }
}

void AppShell::closeEvent(QCloseEvent* pEvent)
{
    if (m_trayIcon)
        m_trayIcon->Remove();
    m_push->Close();
    pEvent->accept();
    // The hidden main frame's end is the program's end.
    QCoreApplication::quit();
}

// The router (FromPage, FromServer): what the program does with a packet from
// a page or the server, and where the packet goes next; and the commands the
// shell carries out for the whole program.

void AppShell::FromPage(const Packet& packet, const Sender& sender)
{
    if (packet.Is(PacketKind::Command)) {
        Commands::RunInShell(packet, sender, *this);
        return;
    }
    if (packet.Is(PacketKind::Settings))
        OnSettings(packet);
    m_push->Send(packet);
}

void AppShell::FromServer(const Packet& packet)
{
    if (packet.Is(PacketKind::Command))
        Commands::RunInShell(packet, {Asker::Server, nullptr}, *this);
    else if (packet.Is(PacketKind::Settings))
        OnSettings(packet);
    Broadcast(packet);
}

void AppShell::StartProgram(const Packet& packet, const CommandSender& sender)
{
    // Programs start only when a page asked: never on the server's word.
    if (sender.asker != Asker::Server && sender.window)
        m_launcher.Launch(packet);
}

void AppShell::ShowAlarm(const Packet& packet, const CommandSender&)
{
    if (!m_pause.HoldPopup(packet))
        AlarmPopup::CreateFromPacket(m_context, packet);
}

void AppShell::ShowBalloon(const Packet& packet, const CommandSender&)
{
    if (m_pause.HoldNotification())
        return;
    if (m_trayIcon)
        m_trayIcon->ShowBalloon(CutForDisplay(packet.GetTag(QStringLiteral("MSG"), QString())));
}

void AppShell::NameServer(const Packet& packet, const CommandSender&)
{
    m_push->NameServer(packet.GetTag(QStringLiteral("SVR"), QString()),
                       packet.GetTagInt(QStringLiteral("PORT"), kDefaultServerPort),
                       packet.GetTagInt(QStringLiteral("ZINTARSEQ"), 0));
}

void AppShell::OpenFrame(const Packet& packet, const CommandSender& sender)
{
    QObject* pLinkTo = sender.linksNewWindow ? sender.window.data() : nullptr;
    PageWindow* pFrame = FindFrameByTitle(packet);
    if (pFrame) {
        // A linked window opened again: new page, and the new place when it
        // stays (about) on screen.
        if ((pFrame->Kind() == WindowKind::Ordinary || pFrame->Kind() == WindowKind::Beside) && pFrame->IsLinked()) {
            const WinRect r = pFrame->WindowRect();
            const int nLeft = packet.GetTagInt(QStringLiteral("XX"), r.left);
            const int nTop = packet.GetTagInt(QStringLiteral("YY"), r.top);
            const int nWidth = packet.GetTagInt(QStringLiteral("WW"), r.right - nLeft);
            const int nHeight = packet.GetTagInt(QStringLiteral("HH"), r.bottom - nTop);
            pFrame->Navigate(packet.GetTag(QStringLiteral("URL"), QString()));
            WinRect area = WorkAreaRect();
            area = {area.left - kMoveSlack, area.top - kMoveSlack, area.right + kMoveSlack, area.bottom + kMoveSlack};
            if (area.Contains(nLeft + nWidth, nTop + nHeight))
                pFrame->SetWindowPos({nLeft, nTop, nLeft + nWidth, nTop + nHeight});
        }
    } else {
        if (!m_context.Windows().HasRoom(WindowRegistry::Family::PageWindow)) {
            qCWarning(lcApp) << "dropped a request for a new window:" << WindowRegistry::kMaxOpen << "windows are open";
            return;
        }
        pFrame = new PageWindow(m_context);
        pFrame->CreateFromPacket(packet);
        // Both would open in the middle of the screen, the new one exactly
        // over the one that asked, as if it had taken that one's place.
        if (auto* pAsker = qobject_cast<PageWindow*>(sender.window.data()))
            pFrame->PlaceOver(pAsker->WindowRect());
        // Opened at a window's request: it is that window's linked child.
        if (pLinkTo)
            pFrame->LinkTo(qobject_cast<PageWindow*>(pLinkTo));
    }
    Activate(pFrame);
}

void AppShell::Activate(PageWindow* pFrame)
{
    if (pFrame->isMinimized())
        pFrame->showNormal();
    else if (!pFrame->isVisible())
        pFrame->show();
    pFrame->raise();
    pFrame->activateWindow();
}

void AppShell::CloseChats(const Packet&, const CommandSender&)
{
    for (const FrameEntry& entry : Frames()) {
        if (entry.frame && entry.frame->Kind() == WindowKind::Chat)
            QTimer::singleShot(0, entry.frame.data(), &QWidget::close);
    }
}

void AppShell::StoreAlarmConfig(const Packet& packet, const CommandSender&)
{
    m_alarmConfig->SetText(packet.GetText());
    m_context.Profile().WriteString(QStringLiteral("ALARM"), QStringLiteral("CFG"), m_alarmConfig->GetText());
}

void AppShell::OnSettings(const Packet& packet)
{
    const QString strStart = packet.GetTag(QStringLiteral("START"), QString());
    if (strStart == QLatin1String("ON") && !SetAutoStart())
        qCWarning(lcApp) << "could not write the session's autostart entry";
    else if (strStart == QLatin1String("OFF") && !ClearAutoStart())
        qCWarning(lcApp) << "could not remove the session's autostart entry";

    const QString strTop = packet.GetTag(QStringLiteral("TOP"), QString());
    if (strTop == QLatin1String("ON") || strTop == QLatin1String("OFF")) {
        PageWindow* pMain = GetMainBrowserFrame();
        // On the native window, so the window is changed in place rather
        // than made anew.
        pMain->winId();
        if (QWindow* pWindow = pMain->windowHandle())
            pWindow->setFlag(Qt::WindowStaysOnTopHint, strTop == QLatin1String("ON"));
    }
}

void AppShell::Broadcast(const Packet& packet)
{
    // Every open frame gets a copy of its own, whatever its type.
    for (const FrameEntry& entry : Frames()) {
        if (entry.frame)
            entry.frame->EnqueuePacket(std::make_unique<Packet>(packet.GetText()));
    }
}
