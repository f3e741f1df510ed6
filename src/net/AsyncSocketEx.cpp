#include "net/AsyncSocketEx.h"

#include "app/Logging.h"
#include "net/ProxyConfig.h"
#include "platform/TcpTuning.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpSocket>

#include <algorithm>

using namespace SocketErrors;

namespace {

// Qt's socket errors as the layer's error numbers.
int ErrorNumberOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return WSAECONNREFUSED;
    case QAbstractSocket::RemoteHostClosedError: return WSAECONNRESET;
    case QAbstractSocket::HostNotFoundError: return WSAHOST_NOT_FOUND;
    case QAbstractSocket::SocketAccessError: return WSAEACCES;
    case QAbstractSocket::SocketResourceError: return WSAENOBUFS;
    case QAbstractSocket::SocketTimeoutError: return WSAETIMEDOUT;
    case QAbstractSocket::NetworkError: return WSAENETUNREACH;
    case QAbstractSocket::AddressInUseError: return WSAEADDRINUSE;
    case QAbstractSocket::SocketAddressNotAvailableError: return WSAEADDRNOTAVAIL;
    case QAbstractSocket::UnsupportedSocketOperationError: return WSAEAFNOSUPPORT;
    case QAbstractSocket::TemporaryError: return WSAEWOULDBLOCK;
    default: return WSAECONNABORTED;
    }
}

// The words of the log, the same whatever language the program speaks.
QString WordsFor(QAbstractSocket::SocketError error)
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

int ErrorNumberOf(QHostInfo::HostInfoError error)
{
    switch (error) {
    case QHostInfo::HostNotFound: return WSAHOST_NOT_FOUND;
    default: return WSANO_RECOVERY;
    }
}

// The first IPv4 address of a lookup's answer: the socket is an IPv4 one.
QHostAddress FirstIPv4(const QHostInfo& info)
{
    const QList<QHostAddress> addresses = info.addresses();
    const auto it = std::find_if(addresses.begin(), addresses.end(), [](const QHostAddress& a) {
        return a.protocol() == QAbstractSocket::IPv4Protocol;
    });
    return it == addresses.end() ? QHostAddress() : *it;
}

} // namespace

CAsyncSocketEx::CAsyncSocketEx(QObject* pParent)
    : QObject(pParent)
{
}

CAsyncSocketEx::~CAsyncSocketEx()
{
    // The object may go inside one of its socket's signals (a handler that
    // ends the session for good), so the socket is released as Close() does.
    CAsyncSocketEx::Close();
}

bool CAsyncSocketEx::Create()
{
    if (m_pSocket) {
        SetLastError(WSAEALREADY);
        return false;
    }
    m_pSocket = new QTcpSocket(this);
    // Straight to the server unless Connect() finds that a proxy is to be
    // taken; Qt's own choice would not be the pages' one.
    m_pSocket->setProxy(QNetworkProxy::NoProxy);
    m_pSocket->setReadBufferSize(m_nReceiveBufferSize);
    connect(m_pSocket, &QTcpSocket::connected, this, &CAsyncSocketEx::OnConnected);
    connect(m_pSocket, &QTcpSocket::readyRead, this, &CAsyncSocketEx::OnReadyRead);
    connect(m_pSocket, &QTcpSocket::bytesWritten, this, &CAsyncSocketEx::OnBytesWritten);
    connect(m_pSocket, &QTcpSocket::errorOccurred, this, &CAsyncSocketEx::OnErrorOccurred);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &CAsyncSocketEx::OnDisconnected);
    m_bConnecting = false;
    m_bWasConnected = false;
    m_bSendBlocked = false;
    m_nCloseError = 0;
    SetLastError(0);
    SetErrorText(QString());
    return true;
}

void CAsyncSocketEx::Close()
{
    CancelLookup();
    if (!m_pSocket)
        return;
    // Close() may be called from inside a handler, that is inside one of the
    // socket's own signals: cut it off from this object now, end the
    // connection, and let Qt delete it once the signal has returned, even if
    // this object is gone by then.
    QTcpSocket* pSocket = m_pSocket;
    m_pSocket = nullptr;
    pSocket->disconnect(this);
    pSocket->abort();
    pSocket->setParent(nullptr);
    pSocket->deleteLater();
    m_bConnecting = false;
    m_bSendBlocked = false;
}

void CAsyncSocketEx::CancelLookup()
{
    if (m_nLookupId < 0)
        return;
    QHostInfo::abortHostLookup(m_nLookupId);
    // An answer already on its way is recognised by its id and ignored.
    m_nLookupId = -1;
}

bool CAsyncSocketEx::Connect(const QString& strHost, unsigned nPort)
{
    if (!m_pSocket) {
        SetLastError(WSAENOTSOCK);
        return false;
    }
    const quint16 nPort16 = quint16(nPort);
    const QNetworkProxy proxy = CProxyConfig::Current().ForHost(strHost);
    if (proxy.type() != QNetworkProxy::NoProxy)
        return ConnectThrough(proxy, strHost, nPort16);
    QHostAddress address;
    if (address.setAddress(strHost) && address.protocol() == QAbstractSocket::IPv4Protocol)
        return Connect(address, nPort16);

    CancelLookup();
    m_nLookupPort = nPort16;
    m_nLookupId = QHostInfo::lookupHost(strHost, this, [this](const QHostInfo& info) {
        OnLookupDone(info);
    });
    SetLastError(WSAEWOULDBLOCK);
    return true;
}

bool CAsyncSocketEx::Connect(const QHostAddress& address, quint16 nPort)
{
    if (!m_pSocket) {
        SetLastError(WSAENOTSOCK);
        return false;
    }
    if (m_pSocket->state() != QAbstractSocket::UnconnectedState) {
        SetLastError(m_pSocket->state() == QAbstractSocket::ConnectedState ? WSAEISCONN : WSAEALREADY);
        return false;
    }
    m_bConnecting = true;
    m_pSocket->connectToHost(address, nPort);
    // The outcome arrives in OnConnect(), for a loopback address possibly
    // already during this call.
    SetLastError(WSAEWOULDBLOCK);
    return false;
}

// Through a proxy the name goes to the proxy as it is: the proxy looks it
// up, and may know names that this machine does not.
bool CAsyncSocketEx::ConnectThrough(const QNetworkProxy& proxy, const QString& strHost, quint16 nPort)
{
    CancelLookup();
    m_pSocket->setProxy(proxy);
    m_bConnecting = true;
    m_pSocket->connectToHost(strHost, nPort);
    SetLastError(WSAEWOULDBLOCK);
    return true;
}

void CAsyncSocketEx::OnLookupDone(const QHostInfo& info)
{
    if (info.lookupId() != m_nLookupId || m_nLookupId < 0)
        return;
    m_nLookupId = -1;
    if (info.error() != QHostInfo::NoError) {
        qCDebug(lcNet) << "lookup failed:" << info.errorString();
        SetErrorText(info.error() == QHostInfo::HostNotFound ? QStringLiteral("host not found")
                                                             : QStringLiteral("name lookup failed"));
        OnConnect(ErrorNumberOf(info.error()));
        return;
    }
    const QHostAddress address = FirstIPv4(info);
    if (address.isNull()) {
        SetErrorText(QStringLiteral("no IPv4 address for %1").arg(info.hostName()));
        OnConnect(WSANO_DATA);
        return;
    }
    // Virtual: a derived socket sees the connect as if called directly.
    if (!Connect(address, m_nLookupPort) && GetLastError() != WSAEWOULDBLOCK)
        OnConnect(GetLastError());
}

int CAsyncSocketEx::Receive(void* pBuffer, int nLength)
{
    if (!m_pSocket) {
        SetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    if (m_pSocket->bytesAvailable() <= 0) {
        if (m_pSocket->state() == QAbstractSocket::ConnectedState) {
            SetLastError(WSAEWOULDBLOCK);
            return SOCKET_ERROR;
        }
        if (!m_bWasConnected) {
            SetLastError(WSAENOTCONN);
            return SOCKET_ERROR;
        }
        return 0;
    }
    const qint64 nRead = m_pSocket->read(static_cast<char*>(pBuffer), nLength);
    if (nRead < 0) {
        SetLastError(WSAECONNRESET);
        return SOCKET_ERROR;
    }
    return int(nRead);
}

int CAsyncSocketEx::Send(const void* pData, int nLength)
{
    if (!m_pSocket || m_pSocket->state() != QAbstractSocket::ConnectedState) {
        SetLastError(m_pSocket ? WSAENOTCONN : WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    const qint64 nRoom = SendRoom();
    const int nTaken = int(std::min<qint64>(nLength, nRoom));
    if (nTaken < nLength)
        m_bSendBlocked = true;
    if (nTaken <= 0) {
        SetLastError(WSAEWOULDBLOCK);
        return SOCKET_ERROR;
    }
    const qint64 nWritten = m_pSocket->write(static_cast<const char*>(pData), nTaken);
    if (nWritten < 0) {
        SetLastError(ErrorNumberOf(m_pSocket->error()));
        return SOCKET_ERROR;
    }
    return int(nWritten);
}

// Qt would take any amount; the bytes it holds for the system count as the
// socket's send buffer, so a peer that stops reading fills it as it would a
// bare socket's.
qint64 CAsyncSocketEx::BytesToWrite() const
{
    return m_pSocket ? m_pSocket->bytesToWrite() : 0;
}

qint64 CAsyncSocketEx::SendRoom() const
{
    return std::max<qint64>(0, m_nSendBufferSize - m_pSocket->bytesToWrite());
}

void CAsyncSocketEx::SetBufferSizes(int nSendBytes, int nReceiveBytes)
{
    m_nSendBufferSize = nSendBytes;
    m_nReceiveBufferSize = nReceiveBytes;
    if (!m_pSocket)
        return;
    m_pSocket->setReadBufferSize(nReceiveBytes);
    ApplyBufferSizes();
}

// The system's buffers exist only once Qt has made the native socket, which
// it does while connecting; so they are set when the connection is made, or
// at once on a connected socket.
void CAsyncSocketEx::ApplyBufferSizes()
{
    if (m_pSocket->state() != QAbstractSocket::ConnectedState)
        return;
    m_pSocket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, m_nSendBufferSize);
    m_pSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, m_nReceiveBufferSize);
}

void CAsyncSocketEx::OnConnected()
{
    m_bConnecting = false;
    m_bWasConnected = true;
    m_nCloseError = 0;
    ApplyBufferSizes();
    // A packet is small and somebody waits for it: it goes at once rather
    // than waiting for the server to acknowledge the one before.
    m_pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    OnConnect(0);
}

void CAsyncSocketEx::OnReadyRead()
{
    // A server that sends small packets with Nagle's algorithm on holds the
    // next one back until this one is acknowledged: a delayed acknowledgement
    // would turn a steady stream into bursts 40 ms apart.
    TcpTuning::AcknowledgeNow(m_pSocket->socketDescriptor());
    // A read event with nothing to read is no event.
    if (m_pSocket->bytesAvailable() > 0)
        OnReceive(0);
}

void CAsyncSocketEx::OnBytesWritten()
{
    if (!m_bSendBlocked || SendRoom() <= 0)
        return;
    m_bSendBlocked = false;
    OnSend(0);
}

void CAsyncSocketEx::OnErrorOccurred(QAbstractSocket::SocketError error)
{
    const int nError = ErrorNumberOf(error);
    SetErrorText(WordsFor(error));
    if (m_bConnecting) {
        m_bConnecting = false;
        OnConnect(nError);
        return;
    }
    // An established connection that fails is closed by Qt right after;
    // the close reports why. A peer's orderly close is no error.
    if (error != QAbstractSocket::RemoteHostClosedError)
        m_nCloseError = nError;
}

void CAsyncSocketEx::OnDisconnected()
{
    const int nError = m_nCloseError;
    m_nCloseError = 0;
    if (nError == 0)
        SetErrorText(QStringLiteral("closed by the server"));
    OnClose(nError);
}

void CAsyncSocketEx::OnConnect(int)
{
}

void CAsyncSocketEx::OnReceive(int)
{
}

void CAsyncSocketEx::OnSend(int)
{
}

void CAsyncSocketEx::OnClose(int)
{
}
