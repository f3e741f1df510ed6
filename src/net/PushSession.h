#pragma once

#include "app/Intervals.h"
#include "net/ReconnectPolicy.h"
#include "packet/Packet.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class ProxyConfig;
class PushSocket;

// The program's care of its push connection. The connection is made as soon
// as a page names the server, and made again whenever it fails or is lost,
// for as long as the program runs, with waits that grow while the server
// stays away (ReconnectPolicy); at once when a page names the server again or
// the system reports the network back. A live connection is kept alive with a
// packet every keep-alive interval. A failure is logged once, until a
// connection has lived to be kept alive, so that a server that stays away is
// not reported per attempt. What the server sends is told packet by packet;
// what it means is the business of whoever routes it.
class PushSession : public QObject
{
    Q_OBJECT
public:
    // Milliseconds on a steady clock. The session asks it when a connection
    // is made and when it is lost: a connection that lived long enough
    // starts the waits over. Tests give one they move by hand.
    using Clock = std::function<qint64()>;
    // The system's monotonic clock.
    static Clock SteadyClock();

    // proxy: the program's, which every connection takes and which outlives
    // the session.
    PushSession(const Intervals::Push& intervals, const ProxyConfig& proxy, Clock clock = SteadyClock(),
                QObject* parent = nullptr);
    ~PushSession() override;

    // The server as a page names it. The first time, the connection is made.
    // While it is down it is tried again at once, and the waits start over.
    // A live connection is left alone: the new address counts from the next
    // reconnection on.
    void NameServer(const QString& host, int port, int seq);
    // Sends a packet on the live connection; -1 when there is none (the
    // packet is lost, as on a failed send), else as PushSocket::SendPacket.
    int Send(const Packet& packet);
    // Ends the connection or the attempt for good, at the program's end.
    void Close();

    // The keep-alives start over with their new period and the connection
    // with its new stall time; a wait for the next attempt already planned
    // keeps its length, the one after it follows the new waits.
    void SetIntervals(const Intervals::Push& intervals);
    const Intervals::Push& GetIntervals() const { return m_intervals; }
    void SetClock(Clock clock);

    // Null until the server has been named.
    PushSocket* Socket() const { return m_socket.get(); }
    bool IsConnected() const;
    // The server as it was last named, and the sequence number that the
    // greeting of every connection tells it.
    const QString& Host() const { return m_host; }
    int Port() const { return m_port; }
    int Seq() const { return m_seq; }
    // Attempts made to reach the server since it was first named.
    int ConnectAttempts() const { return m_connectAttempts; }

Q_SIGNALS:
    // A connection was made and greeted.
    void Connected();
    // A connection that was made went down; the next attempt is planned.
    void Lost();
    // An attempt failed or a connection went down: the next attempt comes
    // in delayMs.
    void AttemptPlanned(int delayMs);
    // One packet from the server, in the order of the stream. The receiver
    // may end the session meanwhile; then the rest of the read is not told.
    void PacketReceived(const Packet& packet);

private:
    void CreateSocket();
    void TryConnect();
    void OnReconnectDue();
    void OnConnected();
    void OnDown(bool wasConnected, const QString& reason);
    void LogDown(bool wasConnected, const QString& reason, int delayMs);
    void OnKeepAliveDue();
    void WatchNetwork();
    void OnNetworkReachable();

    Intervals::Push m_intervals;
    const ProxyConfig& m_proxy;
    Clock m_clock;
    ReconnectPolicy m_reconnect;
    std::unique_ptr<PushSocket> m_socket;
    QString m_host;
    int m_port = 0;
    int m_seq = 0;
    int m_connectAttempts = 0;
    // The failures logged since a connection was last kept alive: the same
    // one again is not logged again, so a server that stays away, or drops
    // every connection at once, is not reported per attempt.
    QSet<QString> m_loggedFailures;
    // A failure was logged since the last "connected" note.
    bool m_failureLogged = false;
    QTimer m_keepAlive;
    // One-shot: the wait before the next connection attempt.
    QTimer m_reconnectDue;
};
