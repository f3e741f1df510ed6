// The main frame's care of the push connection (AppShell): it is made as
// soon as a page names the server and made again whenever it fails or is
// lost, for as long as the program runs, with waits that grow while the
// server stays away; every connection is kept alive with a packet every
// keep-alive interval (10 s). What the server sends is dispatched here and
// passed on to the windows.

#include "mainframe/AppShell.h"

#include "app/AppContext.h"
#include "app/Logging.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "net/NetLogging.h"
#include "net/PushSocket.h"
#include "packet/Packet.h"
#include "platform/InputMethod.h"

#include <QCoreApplication>
#include <QNetworkInformation>

namespace {

constexpr int kKindKeepAlive = 900000;
// From the server: after its dispatch, the main page's waiting packets go.
constexpr int kKindClearQueue = 3025;

QString Seconds(int nMs)
{
    return QString::number(nMs / 1000.0, 'f', 1);
}

} // namespace

void AppShell::SetIntervals(const Intervals& intervals)
{
    m_intervals = intervals;
    m_reconnect = ReconnectPolicy(intervals.reconnect);
    if (m_server)
        m_server->SetStallTimeout(intervals.nStallMs);
    // A running timer given a new period starts over.
    m_startupTimer.setInterval(intervals.nStartupMs);
    m_keepAliveTimer.setInterval(intervals.nKeepAliveMs);
    m_versionCheckTimer.setInterval(intervals.nVersionCheckMs);
}

void AppShell::CreateServer()
{
    m_server = std::make_unique<PushSocket>();
    m_server->SetProxy(m_context.Proxy());
    m_server->SetStallTimeout(m_intervals.nStallMs);
    // The main browser window is looked up each time: it may have been
    // made anew since.
    connect(m_server.get(), &PushSocket::Connected, this, [this] {
        // The service's users type Korean: the main window starts in Hangul
        // input.
        if (PageWindow* pMain = FindMainBrowserFrame())
            InputMethod::SwitchToNativeInput(pMain->m_view);
        OnServerConnected();
    });
    connect(m_server.get(), &PushSocket::Down, this, &AppShell::OnServerDown);
    connect(m_server.get(), &PushSocket::PacketReceived, this,
            [this](const QString& strText) { OnServerPacket(strText); });
    m_keepAliveTimer.start();
    WatchNetwork();
}

void AppShell::TryConnect()
{
    m_reconnectTimer.stop();
    ++m_connectAttempts;
    m_server->SetServerSeq(m_serverSeq);
    m_server->ConnectServer(m_serverHost, m_serverPort);
}

void AppShell::OnServerConnected()
{
    m_reconnect.OnConnected(m_clock.elapsed());
    if (m_failureLogged)
        qCInfo(lcNet).noquote() << QStringLiteral("connected to %1:%2").arg(m_server->Host()).arg(m_server->Port());
    m_failureLogged = false;
    // Each connection's keep-alives count from its own start.
    m_keepAliveTimer.start();
}

void AppShell::OnTimerReconnect()
{
    if (m_server && !m_server->m_connected)
        TryConnect();
}

// Sent, not posted: the packet lives for the call, and its dispatch and
// broadcast finish before the socket cuts the next one.
void AppShell::OnServerPacket(const QString& strText)
{
    Packet packet(strText);
    const int nKind = packet.GetTagInt(QStringLiteral("GBN"), 0);
    const QPointer<AppShell> pSelf(this);
    FromServer(packet);
    // After the dispatch and broadcast, so that what the broadcast has just
    // queued for the main page goes too.
    if (!pSelf || nKind != kKindClearQueue)
        return;
    if (PageWindow* pMain = FindMainBrowserFrame(); pMain && pMain->m_view)
        pMain->m_view->ClearQueue();
}

void AppShell::OnServerDown(bool bWasConnected, const QString& strReason)
{
    if (bWasConnected) {
        m_reconnect.OnLost(m_clock.elapsed());
        // The main page hears the version again once it is back on screen.
        m_versionCheckTimer.start();
    }
    const int nDelay = m_reconnect.NextDelay();
    m_reconnectTimer.start(nDelay);
    LogServerDown(bWasConnected, strReason, nDelay);
}

void AppShell::LogServerDown(bool bWasConnected, const QString& strReason, int nDelay)
{
    const QString strServer = QStringLiteral("%1:%2").arg(m_server->Host()).arg(m_server->Port());
    const QString strKey = (bWasConnected ? QStringLiteral("lost: ") : QStringLiteral("failed: ")) + strReason;
    if (m_loggedFailures.contains(strKey)) {
        qCDebug(lcNet).noquote() << "still no connection to" << strServer << strReason << "next attempt in"
                                 << Seconds(nDelay) << "s";
        return;
    }
    m_loggedFailures.insert(strKey);
    m_failureLogged = true;
    if (bWasConnected)
        qCWarning(lcNet).noquote() << QStringLiteral("connection to %1 lost: %2; next attempt in %3 s")
                                          .arg(strServer, strReason, Seconds(nDelay));
    else
        qCWarning(lcNet).noquote()
            << QStringLiteral("cannot connect to %1: %2; next attempt in %3 s, later ones less often")
                   .arg(strServer, strReason, Seconds(nDelay));
}

void AppShell::OnTimerKeepAlive()
{
    if (!m_server)
        return;
    if (m_server->m_connected) {
        m_server->SendPacket(Packet(kKindKeepAlive));
        // A connection that lived to be kept alive is a state of its own:
        // whatever ends it is news again.
        m_loggedFailures.clear();
        return;
    }
    // Down with nothing under way or planned (the socket could not even be
    // made): plan the next attempt, so the connection is never given up.
    if (!m_server->IsConnecting() && !m_reconnectTimer.isActive())
        m_reconnectTimer.start(m_reconnect.NextDelay());
}

// The system tells when the network comes back (where it can: a backend such
// as NetworkManager's); then the server is tried at once instead of after the
// wait. Nothing is polled.
void AppShell::WatchNetwork()
{
    if (!QNetworkInformation::instance()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    connect(QNetworkInformation::instance(), &QNetworkInformation::reachabilityChanged, this,
            [this](QNetworkInformation::Reachability reachability) {
                if (reachability != QNetworkInformation::Reachability::Unknown
                    && reachability != QNetworkInformation::Reachability::Disconnected)
                    OnNetworkReachable();
            });
}

void AppShell::OnNetworkReachable()
{
    if (!m_server || m_server->m_connected)
        return;
    qCDebug(lcNet) << "network reachable again: trying the server now";
    m_reconnect.Reset();
    TryConnect();
}
