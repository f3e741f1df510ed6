// The shell's router (AppShell::FromPage, AppShell::FromServer): what the
// program does with a packet from a page or the server, and where the packet
// goes next.

#include "mainframe/AppShell.h"

#include "app/AppContext.h"
#include "app/AppHelpers.h"
#include "app/Logging.h"
#include "app/ProfileStore.h"
#include "browser/AlarmPopup.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AutoStart.h"
#include "mainframe/TrayIcon.h"
#include "net/PushSession.h"
#include "packet/Packet.h"
#include "platform/WorkArea.h"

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
    AlarmPopup::CreateFromPacket(m_context, packet);
}

void AppShell::ShowBalloon(const Packet& packet, const CommandSender&)
{
    if (m_trayIcon)
        m_trayIcon->ShowBalloon(CutForDisplay(packet.GetTag(QStringLiteral("MSG"), QString())));
}

void AppShell::NameServer(const Packet& packet, const CommandSender&)
{
    OnServerAddress(packet);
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
        if (!m_context.Windows()->HasRoom(WindowRegistry::Family::PageWindow)) {
            qCWarning(lcApp) << "dropped a request for a new window:" << WindowRegistry::kMaxOpen << "windows are open";
            return;
        }
        pFrame = new PageWindow(m_context);
        pFrame->CreateFromPacket(packet);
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

void AppShell::OnServerAddress(const Packet& packet)
{
    m_push->NameServer(packet.GetTag(QStringLiteral("SVR"), QString()),
                       packet.GetTagInt(QStringLiteral("PORT"), kDefaultServerPort),
                       packet.GetTagInt(QStringLiteral("ZINTARSEQ"), 0));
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
