#include "net/PushSession.h"

#include "net/NetLogging.h"
#include "net/PushSocket.h"
#include "packet/Packet.h"

#include <QDeadlineTimer>
#include <QNetworkInformation>

namespace {

QString Seconds(int ms)
{
    return QString::number(ms / 1000.0, 'f', 1);
}

} // namespace

PushSession::Clock PushSession::SteadyClock()
{
    return [] { return QDeadlineTimer::current().deadline(); };
}

PushSession::PushSession(const Intervals::Push& intervals, const ProxyConfig& proxy, Clock clock, QObject* parent)
    : QObject(parent)
    , m_intervals(intervals)
    , m_proxy(proxy)
    , m_clock(std::move(clock))
    , m_reconnect(intervals.reconnect)
{
    m_keepAlive.setInterval(m_intervals.keepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &PushSession::OnKeepAliveDue);
    // The first waits are short and want precise pacing.
    m_reconnectDue.setSingleShot(true);
    m_reconnectDue.setTimerType(Qt::PreciseTimer);
    connect(&m_reconnectDue, &QTimer::timeout, this, &PushSession::OnReconnectDue);
}

PushSession::~PushSession() = default;

void PushSession::SetIntervals(const Intervals::Push& intervals)
{
    m_intervals = intervals;
    m_reconnect = ReconnectPolicy(intervals.reconnect);
    if (m_socket) {
        m_socket->SetStallTimeout(intervals.stallMs);
        m_socket->SetConnectTimeout(intervals.connectMs);
    }
    // A running timer given a new period starts over.
    m_keepAlive.setInterval(intervals.keepAliveMs);
}

void PushSession::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

bool PushSession::IsConnected() const
{
    return m_socket && m_socket->IsConnected();
}

void PushSession::NameServer(const QString& host, int port, int seq)
{
    m_host = host;
    m_port = port;
    m_seq = seq;
    if (!m_socket) {
        CreateSocket();
        TryConnect();
    } else if (!m_socket->IsConnected()) {
        m_reconnect.Reset();
        TryConnect();
    }
}

int PushSession::Send(const Packet& packet)
{
    return m_socket ? m_socket->SendPacket(packet) : -1;
}

void PushSession::Close()
{
    m_keepAlive.stop();
    m_reconnectDue.stop();
    if (m_socket)
        m_socket->Close();
}

void PushSession::CreateSocket()
{
    m_socket = std::make_unique<PushSocket>();
    m_socket->SetProxy(m_proxy);
    m_socket->SetStallTimeout(m_intervals.stallMs);
    m_socket->SetConnectTimeout(m_intervals.connectMs);
    connect(m_socket.get(), &PushSocket::Connected, this, &PushSession::OnConnected);
    connect(m_socket.get(), &PushSocket::Down, this, &PushSession::OnDown);
    // Told as it is cut: the packet lives for the call, and whoever routes it
    // is done with it before the socket cuts the next one.
    connect(m_socket.get(), &PushSocket::PacketReceived, this,
            [this](const QString& text) { Q_EMIT PacketReceived(Packet(text)); });
    m_keepAlive.start();
    WatchNetwork();
}

void PushSession::TryConnect()
{
    m_reconnectDue.stop();
    ++m_connectAttempts;
    m_socket->SetServerSeq(m_seq);
    m_socket->ConnectServer(m_host, m_port);
}

void PushSession::OnReconnectDue()
{
    if (m_socket && !m_socket->IsConnected())
        TryConnect();
}

void PushSession::OnConnected()
{
    m_reconnect.OnConnected(m_clock());
    if (m_failureLogged)
        qCInfo(lcNet).noquote() << QStringLiteral("connected to %1:%2").arg(m_socket->Host()).arg(m_socket->Port());
    m_failureLogged = false;
    // Each connection's keep-alives count from its own start.
    m_keepAlive.start();
    Q_EMIT Connected();
}

void PushSession::OnDown(bool wasConnected, const QString& reason)
{
    if (wasConnected)
        m_reconnect.OnLost(m_clock());
    const int delayMs = m_reconnect.NextDelay();
    m_reconnectDue.start(delayMs);
    LogDown(wasConnected, reason, delayMs);
    if (wasConnected)
        Q_EMIT Lost();
    Q_EMIT AttemptPlanned(delayMs);
}

void PushSession::LogDown(bool wasConnected, const QString& reason, int delayMs)
{
    const QString server = QStringLiteral("%1:%2").arg(m_socket->Host()).arg(m_socket->Port());
    const QString key = (wasConnected ? QStringLiteral("lost: ") : QStringLiteral("failed: ")) + reason;
    if (m_loggedFailures.contains(key)) {
        qCDebug(lcNet).noquote() << "still no connection to" << server << reason << "next attempt in"
                                 << Seconds(delayMs) << "s";
        return;
    }
    m_loggedFailures.insert(key);
    m_failureLogged = true;
    if (wasConnected)
        qCWarning(lcNet).noquote() << QStringLiteral("connection to %1 lost: %2; next attempt in %3 s")
                                          .arg(server, reason, Seconds(delayMs));
    else
        qCWarning(lcNet).noquote()
            << QStringLiteral("cannot connect to %1: %2; next attempt in %3 s, later ones less often")
                   .arg(server, reason, Seconds(delayMs));
}

void PushSession::OnKeepAliveDue()
{
    if (!m_socket)
        return;
    if (m_socket->IsConnected()) {
        m_socket->SendPacket(Packet(PacketKind::KeepAlive));
        // A connection that lived to be kept alive is a state of its own:
        // whatever ends it is news again.
        m_loggedFailures.clear();
        return;
    }
    // Down with nothing under way or planned (the socket could not even be
    // made): plan the next attempt, so the connection is never given up.
    if (!m_socket->IsConnecting() && !m_reconnectDue.isActive()) {
        m_reconnectDue.start(m_reconnect.NextDelay());
        Q_EMIT AttemptPlanned(m_reconnectDue.interval());
    }
}

// The system tells when the network comes back (where it can: a backend such
// as NetworkManager's); then the server is tried at once instead of after the
// wait. Nothing is polled.
void PushSession::WatchNetwork()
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

void PushSession::OnNetworkReachable()
{
    if (!m_socket || m_socket->IsConnected())
        return;
    qCDebug(lcNet) << "network reachable again: trying the server now";
    m_reconnect.Reset();
    TryConnect();
}
