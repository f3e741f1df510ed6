#pragma once

#include "net/ProxyConfig.h"
#include "packet/PacketStream.h"

#include <QAbstractSocket>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

class Packet;
class QHostInfo;
class QTcpSocket;

// The one connection of the program to the service's push server. It greets
// the server on every connection, sends packets on request, and cuts the
// byte stream it receives into packets, each told by PacketReceived(); what
// a packet means is not its business. It never reconnects by itself: it
// tells when a connection is made and when it goes down (Connected, Down),
// and its session (PushSession) asks again.
//
// What is sent waits in the socket's own write buffer until the system takes
// it. A server that stops reading is noticed: once bytes have waited a while
// (the stall time) without the system taking any of them, the connection is
// closed and reported down. Until then what waits is bounded (kMaxUnsent): a
// packet that would pass the bound is dropped.
//
// On the wire, a packet to the server is its UTF-8 text and two zero bytes;
// a packet from the server is UTF-8 text ending in "</PKT>" and one
// terminator byte of any value.
class PushSocket : public QObject
{
    Q_OBJECT
public:
    // Bytes held without a complete packet among them; past it what was held
    // is dropped, and the connection stays.
    static constexpr qsizetype kMaxBuffered = PacketStream::kMaxBuffered;
    // Both system buffers of the socket, and what the socket reads ahead:
    // room for a burst of packets; beyond that the bytes wait at the other
    // end (TCP flow control), not in our memory.
    static constexpr int kSocketBufferSize = 16384;
    // Bytes taken from the socket per read. The stream's cap is looked at
    // after each read, so this is also how far past the cap the held bytes
    // may run before they are dropped.
    static constexpr int kReadChunk = 512;
    // Bytes of sent packets waiting for the server, at most, beyond a system
    // buffer's worth (kSocketBufferSize).
    static constexpr qsizetype kMaxUnsent = 8 * 1024 * 1024;

    explicit PushSocket(QObject* pParent = nullptr);
    ~PushSocket() override;

    // Drops any previous connection and what it left unread, then connects
    // to host (a name, looked up without blocking, or a dotted IPv4 address)
    // and port, through the proxy where it names one for the host.
    // The outcome comes later: Connected() or Down().
    void ConnectServer(const QString& strHost, int nPort);
    // The proxy the next connections take (the program's); direct until set.
    void SetProxy(const ProxyConfig& proxy) { m_proxy = proxy; }
    // Queues the packet's wire bytes behind what waits already; -1 when not
    // connected or the connection has failed (then the session is down), 0
    // when the packet was dropped because too much waits already, else the
    // number of bytes.
    int SendPacket(const Packet& packet);
    // Ends the connection, or the attempt (a name lookup too), at once;
    // also forgets what was received and not yet sent. No signal follows.
    void Close();

    // The ZINTARSEQ of the greetings from now on.
    void SetServerSeq(int nSeq) { m_serverSeq = nSeq; }
    // The server of the last ConnectServer().
    const QString& Host() const { return m_host; }
    int Port() const { return m_port; }
    // A lookup or a connect is under way.
    bool IsConnecting() const;
    // Bytes of sent packets that the system has not taken yet.
    qint64 WaitingBytes() const;
    // Bytes read on this connection so far.
    qint64 ReceivedBytes() const { return m_receivedBytes; }
    // How long bytes may wait with none taken before the connection counts
    // as dead; the program's stall time unless its session says otherwise.
    void SetStallTimeout(int nMs);
    // How long an attempt may take to connect before it is given up (told
    // as "timed out"); the program's connect time unless its session says
    // otherwise.
    void SetConnectTimeout(int nMs);

    // True from a successful connection until it fails or closes; the
    // session sends keep-alives only while it is.
    bool IsConnected() const { return m_connected; }

Q_SIGNALS:
    // A connection was made and greeted.
    void Connected();
    // The attempt failed, or the connection made was lost (bWasConnected);
    // once per attempt, with the reason in words.
    void Down(bool bWasConnected, const QString& strReason);
    // One complete packet's text from the server, in the order of the stream.
    // The receiver may close or even delete the session meanwhile; then the
    // rest of the read is not told.
    void PacketReceived(const QString& strText);

private:
    ProxyConfig m_proxy;
    bool m_connected = false;

    void OnConnected();
    void OnReadyRead();
    void OnBytesWritten();
    void OnErrorOccurred(QAbstractSocket::SocketError error);
    void OnDisconnected();

    // Cuts what has been read and tells each packet; false when the session
    // was ended while a packet was told.
    bool TellPackets(const QTcpSocket* pSocket);
    void LookUp(const QString& strHost, quint16 nPort);
    void OnLookupDone(const QHostInfo& info, quint16 nPort);
    // Releases the socket and what was held for it, and cancels a lookup;
    // the flags stay.
    void Drop();
    // What waits beyond a system buffer's worth.
    qint64 Backlog() const;
    // Marks the session down and tells so, once per attempt.
    void GoDown(const QString& strReason);
    void SendGreeting();
    void OnStalled();
    void OnConnectTimedOut();

    // The socket of this attempt; null when there is none. A new one for
    // every attempt, released with deleteLater, because Close() may run
    // inside one of its signals.
    QTcpSocket* m_socket = nullptr;
    // Id of the pending name lookup; -1 when none. An answer with another id
    // belongs to a lookup that was cancelled.
    int m_lookupId = -1;
    // The bytes of one read.
    std::array<char, kReadChunk> m_readBuffer{};
    PacketStream m_received;
    qint64 m_receivedBytes = 0;
    // Packets are being dropped (told once until the backlog clears).
    bool m_dropping = false;

    QString m_host;
    int m_port = 0;
    int m_serverSeq = 0;
    // This attempt's failure has been told.
    bool m_downTold = false;

    // Runs while bytes wait; started again whenever the system takes some.
    QTimer m_stall;
    // Runs from the start of an attempt until it has connected.
    QTimer m_connecting;
    // Runs from a packet that left at once to the end of that turn of the
    // event loop (SendPacket).
    QTimer m_sendingTurn;
};
