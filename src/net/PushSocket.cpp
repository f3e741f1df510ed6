#include "net/PushSocket.h"

#include "app/Intervals.h"
#include "net/NetLogging.h"
#include "net/ProxyConfig.h"
#include "packet/Packet.h"
#include "platform/TcpTuning.h"

#include <QByteArrayView>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QPointer>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

namespace {

// The reasons the log gives, in the same words whatever language the
// program speaks (the socket's own texts follow the loaded translation).
QString ReasonFor(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("connection refused");
    case QAbstractSocket::RemoteHostClosedError: return QStringLiteral("closed by the server");
    case QAbstractSocket::HostNotFoundError: return QStringLiteral("host not found");
    case QAbstractSocket::SocketAccessError: return QStringLiteral("not permitted");
    case QAbstractSocket::SocketResourceError: return QStringLiteral("out of sockets or memory");
    case QAbstractSocket::SocketTimeoutError: return QStringLiteral("timed out");
    case QAbstractSocket::NetworkError: return QStringLiteral("network unreachable or connection broken");
    case QAbstractSocket::AddressInUseError: return QStringLiteral("address in use");
    case QAbstractSocket::SocketAddressNotAvailableError: return QStringLiteral("address not available");
    case QAbstractSocket::UnsupportedSocketOperationError: return QStringLiteral("not supported here");
    case QAbstractSocket::ProxyAuthenticationRequiredError: return QStringLiteral("the proxy asks for a password");
    case QAbstractSocket::ProxyConnectionRefusedError: return QStringLiteral("the proxy refused the connection");
    case QAbstractSocket::ProxyConnectionClosedError: return QStringLiteral("the proxy closed the connection");
    case QAbstractSocket::ProxyConnectionTimeoutError: return QStringLiteral("the proxy did not answer");
    case QAbstractSocket::ProxyNotFoundError: return QStringLiteral("proxy not found");
    case QAbstractSocket::ProxyProtocolError: return QStringLiteral("the proxy's answer was not understood");
    default: return QStringLiteral("connection failed");
    }
}

// The first IPv4 address of a lookup's answer: the connection is an IPv4 one.
QHostAddress FirstIPv4(const QHostInfo& info)
{
    const QList<QHostAddress> addresses = info.addresses();
    const auto it = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    return it == addresses.end() ? QHostAddress() : *it;
}

} // namespace

PushSocket::PushSocket(QObject* pParent)
    : QObject(pParent)
{
    m_stall.setSingleShot(true);
    connect(&m_stall, &QTimer::timeout, this, &PushSocket::OnStalled);
    SetStallTimeout(Intervals::Push().stallMs);
    m_connecting.setSingleShot(true);
    connect(&m_connecting, &QTimer::timeout, this, &PushSocket::OnConnectTimedOut);
    m_sendingTurn.setSingleShot(true);
    m_sendingTurn.setInterval(0);
    connect(&m_sendingTurn, &QTimer::timeout, this, [this] {
        if (m_socket)
            m_socket->flush();
    });
    SetConnectTimeout(Intervals::Push().connectMs);
}

PushSocket::~PushSocket()
{
    // The object may go inside one of its socket's signals (a receiver that
    // ends the session for good); Drop() releases the socket safely then.
    Drop();
}

void PushSocket::ConnectServer(const QString& strHost, int nPort)
{
    Drop();
    m_connected = false;
    m_host = strHost;
    m_port = nPort;
    m_downTold = false;

    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(kSocketBufferSize);
    m_connecting.start();
    connect(m_socket, &QTcpSocket::connected, this, &PushSocket::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &PushSocket::OnReadyRead);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &PushSocket::OnBytesWritten);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &PushSocket::OnErrorOccurred);
    connect(m_socket, &QTcpSocket::disconnected, this, &PushSocket::OnDisconnected);

    // The program's proxy choice, never Qt's own, which would not be the
    // pages' one. Through a proxy the name goes to the proxy as it is: the
    // proxy looks it up, and may know names that this machine does not.
    const QNetworkProxy proxy = m_proxy.ForHost(strHost);
    m_socket->setProxy(proxy);
    QHostAddress address;
    if (proxy.type() != QNetworkProxy::NoProxy)
        m_socket->connectToHost(strHost, quint16(nPort));
    else if (address.setAddress(strHost) && address.protocol() == QAbstractSocket::IPv4Protocol)
        m_socket->connectToHost(address, quint16(nPort));
    else
        LookUp(strHost, quint16(nPort));
    // The outcome arrives in the socket's signals, for a loopback address
    // possibly already during this call.
}

// Looked up by the session itself rather than by the socket: the answer
// always comes later, even from Qt's cache, so that Close() right after
// ConnectServer() never lets a connection start; and the first IPv4 address
// is the one connected to.
void PushSocket::LookUp(const QString& strHost, quint16 nPort)
{
    m_lookupId = QHostInfo::lookupHost(strHost, this, [this, nPort](const QHostInfo& info) {
        OnLookupDone(info, nPort);
    });
}

void PushSocket::OnLookupDone(const QHostInfo& info, quint16 nPort)
{
    // An answer for a lookup that Drop() cancelled.
    if (info.lookupId() != m_lookupId || !m_socket)
        return;
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError) {
        qCDebug(lcNet).noquote() << "lookup failed:" << info.errorString();
        GoDown(info.error() == QHostInfo::HostNotFound ? QStringLiteral("host not found")
                                                       : QStringLiteral("name lookup failed"));
        return;
    }
    const QHostAddress address = FirstIPv4(info);
    if (address.isNull()) {
        GoDown(QStringLiteral("no IPv4 address for %1").arg(info.hostName()));
        return;
    }
    m_socket->connectToHost(address, nPort);
}

void PushSocket::Close()
{
    Drop();
    m_connected = false;
}

void PushSocket::Drop()
{
    m_connecting.stop();
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        // An answer already on its way is recognised by its id and ignored.
        m_lookupId = -1;
    }
    if (m_socket) {
        // Drop() may be called from inside one of the socket's own signals:
        // cut it off from this object now, end the connection (or the name
        // lookup), and let Qt delete it once the signal has returned, even
        // if this object is gone by then.
        QTcpSocket* pSocket = std::exchange(m_socket, nullptr);
        pSocket->disconnect(this);
        pSocket->abort();
        pSocket->setParent(nullptr);
        pSocket->deleteLater();
    }
    m_received.Clear();
    m_receivedBytes = 0;
    m_dropping = false;
    m_stall.stop();
}

bool PushSocket::IsConnecting() const
{
    if (m_lookupId >= 0)
        return true;
    if (!m_socket)
        return false;
    const QAbstractSocket::SocketState state = m_socket->state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

qint64 PushSocket::WaitingBytes() const
{
    return m_socket ? m_socket->bytesToWrite() : 0;
}

void PushSocket::SetStallTimeout(int nMs)
{
    m_stall.setInterval(nMs);
}

void PushSocket::SetConnectTimeout(int nMs)
{
    m_connecting.setInterval(nMs);
}

void PushSocket::OnConnectTimedOut()
{
    // The attempt goes first, so that a connection that comes after all
    // cannot count.
    Drop();
    GoDown(QStringLiteral("timed out"));
}

void PushSocket::GoDown(const QString& strReason)
{
    const bool bWasConnected = m_connected;
    m_connected = false;
    m_stall.stop();
    m_connecting.stop();
    if (m_downTold)
        return;
    m_downTold = true;
    Q_EMIT Down(bWasConnected, strReason);
}

int PushSocket::SendPacket(const Packet& packet)
{
    // Nowhere to send to: the packet is lost, as on a failed send.
    if (!m_connected || !m_socket)
        return -1;
    const QByteArray bytes = packet.ToUtf8();
    const qint64 nBacklog = Backlog();
    if (nBacklog > 0 && nBacklog + bytes.size() > kMaxUnsent) {
        if (!m_dropping)
            qCWarning(lcNet).noquote() << QStringLiteral("server %1:%2 takes no data: packets are dropped while %3 bytes wait")
                                              .arg(m_host).arg(m_port).arg(nBacklog);
        m_dropping = true;
        return 0;
    }
    // Behind anything still waiting in the socket, so the server gets
    // packets in order.
    if (m_socket->write(bytes) != bytes.size()) {
        qCDebug(lcNet).noquote() << "send failed:" << m_socket->errorString();
        GoDown(QStringLiteral("send failed"));
        return -1;
    }
    // The first packet of a turn of the event loop leaves now, not once the
    // loop next finds the socket writable; the ones that follow it in the
    // same turn (a page's burst) go together when the turn is over, in one
    // write to the system rather than one each. A packet larger than the
    // system's buffer for the socket takes several writes whatever is done,
    // and waits as well.
    if (!m_sendingTurn.isActive() && bytes.size() <= kSocketBufferSize) {
        m_sendingTurn.start();
        m_socket->flush();
    }
    if (WaitingBytes() > 0 && !m_stall.isActive())
        m_stall.start();
    return int(bytes.size());
}

qint64 PushSocket::Backlog() const
{
    return WaitingBytes() - kSocketBufferSize;
}

void PushSocket::OnBytesWritten()
{
    if (Backlog() <= 0)
        m_dropping = false;
    if (WaitingBytes() > 0)
        // The system took some: the wait starts over.
        m_stall.start();
    else
        m_stall.stop();
}

void PushSocket::OnStalled()
{
    qCDebug(lcNet) << "stalled with" << WaitingBytes() << "bytes waiting";
    const QString strReason = QStringLiteral("the server took no data for %1 s").arg(m_stall.interval() / 1000.0);
    // Still marked connected, so that the loss is told as one.
    Drop();
    GoDown(strReason);
}

void PushSocket::SendGreeting()
{
    Packet greeting(PacketKind::Greeting);
    greeting.AddTagInt(QStringLiteral("ZINTARSEQ"), m_serverSeq);
    SendPacket(greeting);
}

void PushSocket::OnConnected()
{
    m_connecting.stop();
    // The system's buffers exist only once Qt has made the native socket.
    m_socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kSocketBufferSize);
    m_socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSocketBufferSize);
    // A packet is small and somebody waits for it: it goes at once rather
    // than waiting for the server to acknowledge the one before.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_connected = true;
    m_downTold = false;
    SendGreeting();
    if (m_connected)
        Q_EMIT Connected();
}

void PushSocket::OnErrorOccurred(QAbstractSocket::SocketError error)
{
    // An established connection that fails is closed by the socket right
    // after; the close tells why.
    if (m_connected)
        return;
    qCDebug(lcNet).noquote() << "connect failed:" << m_socket->errorString();
    GoDown(ReasonFor(error));
}

void PushSocket::OnDisconnected()
{
    // The socket keeps what the connection failed with; a peer's orderly
    // close is one of its errors too.
    const QAbstractSocket::SocketError error = m_socket->error();
    qCDebug(lcNet).noquote() << "connection closed:" << m_socket->errorString();
    // The socket stays until the next ConnectServer() or the destructor.
    GoDown(error == QAbstractSocket::UnknownSocketError ? QStringLiteral("closed by the server") : ReasonFor(error));
}

void PushSocket::OnReadyRead()
{
    QTcpSocket* pSocket = m_socket;
    // A server that sends small packets with Nagle's algorithm on holds the
    // next one back until this one is acknowledged: a delayed acknowledgement
    // would turn a steady stream into bursts 40 ms apart.
    TcpTuning::AcknowledgeNow(pSocket->socketDescriptor());
    // Qt announces newly arrived bytes once; anything left unread here would
    // wait for the server's next packet. So read until nothing is waiting.
    while (pSocket->bytesAvailable() > 0) {
        const qint64 nRead = pSocket->read(m_readBuffer.data(), kReadChunk);
        if (nRead <= 0)
            return;
        m_receivedBytes += nRead;
        m_received.Append(QByteArrayView(m_readBuffer.data(), nRead));
        if (!TellPackets(pSocket))
            return;
    }
}

bool PushSocket::TellPackets(const QTcpSocket* pSocket)
{
    const QPointer<PushSocket> pSelf(this);
    const qint64 nDroppedBefore = m_received.Dropped();
    for (QString strText = m_received.Next(); !strText.isEmpty(); strText = m_received.Next()) {
        qCDebug(lcNet) << "received" << strText;
        Q_EMIT PacketReceived(strText);
        // The receiver may have closed this connection, or ended the session.
        if (!pSelf || m_socket != pSocket)
            return false;
    }
    if (m_received.Dropped() != nDroppedBefore)
        qCDebug(lcNet) << "dropped" << m_received.Dropped() - nDroppedBefore << "bytes without a packet";
    return true;
}
