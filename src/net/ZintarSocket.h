#pragma once

#include "net/AsyncSocketEx.h"
#include "packet/PacketStream.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <array>

class CMyBrowserView;
class CPacket;

// The one connection of the program to the service's push server. It greets
// the server on every connection, sends packets on request, cuts the byte
// stream it receives into PKT packets and hands each one to the main frame
// (which dispatches it and passes it on to the browser windows). It never
// reconnects by itself: it tells when a connection is made and when it goes
// down (Connected, Down), and the main frame asks again.
//
// A server that stops reading is noticed: once bytes have waited a while
// (kStallMs) without the system taking any of them, the connection is closed
// and reported down. Until then what waits is bounded (kMaxUnsent): a packet
// that would pass the bound is dropped.
//
// On the wire, a packet to the server is its UTF-8 text and two zero bytes;
// a packet from the server is UTF-8 text ending in "</PKT>" and one
// terminator byte of any value.
class CZintarSocket : public CAsyncSocketEx
{
    Q_OBJECT
public:
    // Sent as the first packet of every connection, with the tag ZINTARSEQ.
    static constexpr int kKindGreeting = 7501;
    // From the server: after its dispatch, the main page's waiting packets go.
    static constexpr int kKindClearQueue = 3025;
    // Bytes held without a complete packet among them; past it what was held
    // is dropped, and the connection stays.
    static constexpr qsizetype kMaxBuffered = PacketStream::kMaxBuffered;
    // Both socket buffers: room for a burst of packets; beyond that the
    // bytes wait at the other end (TCP flow control), not in our memory.
    static constexpr int kSocketBufferSize = 16384;
    // Bytes taken from the socket per read.
    static constexpr int kReadChunk = 512;
    // Bytes of sent packets waiting for the server, at most.
    static constexpr qsizetype kMaxUnsent = 8 * 1024 * 1024;
    // A connection whose bytes have waited this long with none taken is dead.
    static constexpr int kStallMs = 30000;

    // pMainWnd receives every packet from the server as WM_PACKET (route:
    // broadcast); the session does not own it.
    explicit CZintarSocket(QObject* pMainWnd, QObject* pParent = nullptr);
    ~CZintarSocket() override;

    // Drops any previous connection and what it left unread, then connects
    // to host (a name or a dotted IPv4 address) and port. The outcome comes
    // later, in m_bConnected; the result (-1 when no socket could be made,
    // else Connect()'s) need not be looked at.
    int ConnectServer(const QString& strHost, int nPort);
    // The session's sequence number that the greeting tells the server.
    void SetServerSeq(int nSeq) { m_nServerSeq = nSeq; }
    // Sends the packet's wire bytes. What the socket cannot take at once is
    // kept, in order, and sent when it can; -1 when not connected or the
    // connection has failed (then the session is down), 0 when the packet
    // was dropped because too much waits already, else the number of bytes.
    int SendPacket(const CPacket& packet);
    // Also forgets what was received and not yet sent.
    void Close() override;

    // The server of the last ConnectServer().
    const QString& Host() const { return m_strHost; }
    int Port() const { return m_nPort; }
    // Bytes of sent packets that the system has not taken yet.
    qint64 WaitingBytes() const;
    // How long bytes may wait with none taken (tests shorten it).
    void SetStallTimeout(int nMs);

    // True from a successful connection until it fails or closes; the main
    // frame sends keep-alives only while it is set.
    bool m_bConnected = false;
    // The main browser window's view, set by the creator; it may go away.
    QPointer<CMyBrowserView> m_pMainView;

Q_SIGNALS:
    // A connection was made and greeted.
    void Connected();
    // The attempt failed, or the connection made was lost (bWasConnected);
    // once per attempt, with the reason in words.
    void Down(bool bWasConnected, const QString& strReason);

protected:
    void OnConnect(int nError) override;
    void OnReceive(int nError) override;
    void OnSend(int nError) override;
    void OnClose(int nError) override;

    // Hands one packet to the main frame and returns its kind.
    virtual int DeliverPacket(const QString& strText);

private:
    // Marks the session down and tells so, once per attempt.
    void GoDown(const QString& strReason);
    void SendGreeting();
    // Starts watching for a stalled server when bytes wait.
    void WatchForStall();
    void CheckStall();
    // Sends what is kept from earlier sends; false when the connection failed.
    bool FlushUnsent();
    void DropSentBytes();

    QPointer<QObject> m_pMainWnd;
    int m_nServerSeq = 0;
    // The bytes of one read.
    std::array<char, kReadChunk> m_readBuffer{};
    PacketStream m_received;
    // Wire bytes of sent packets that the socket has not taken yet: those
    // from m_nUnsentPos on.
    QByteArray m_unsent;
    qsizetype m_nUnsentPos = 0;
    // Packets are being dropped (told once until the backlog clears).
    bool m_bDropping = false;

    QString m_strHost;
    int m_nPort = 0;
    // This attempt's failure has been told.
    bool m_bDownTold = false;

    // Bytes handed to the socket layer on this connection; less what it
    // still holds, that is what the system has taken.
    qint64 m_nHanded = 0;
    qint64 m_nTakenSeen = 0;
    QElapsedTimer m_sinceTaken;
    QTimer m_stallCheck;
    int m_nStallMs = kStallMs;
};
