#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QString>

class QHostInfo;
class QNetworkProxy;
class QTcpSocket;

// Error numbers of the socket layer. The handlers and GetLastError() report
// these numbers, the ones the server session has always been written
// against, whatever the platform's own codes are.
namespace SocketErrors {
constexpr int WSAEACCES = 10013;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEAFNOSUPPORT = 10047;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSANO_RECOVERY = 11003;
constexpr int WSANO_DATA = 11004;
} // namespace SocketErrors

// A non-blocking IPv4 TCP client socket whose events arrive as calls of
// virtual handlers on the thread that made it. Qt's socket already delivers
// readiness on the UI thread, so this class only keeps the calls and results
// that the server session is written against: operations answer at once and
// report failure by their result and GetLastError(); what happens later
// (connection made or refused, data, room to send, close) arrives in the
// On... handlers with an error number, 0 for success.
class CAsyncSocketEx : public QObject
{
    Q_OBJECT
public:
    static constexpr int SOCKET_ERROR = -1;

    explicit CAsyncSocketEx(QObject* pParent = nullptr);
    ~CAsyncSocketEx() override;

    // Makes the socket; false with WSAEALREADY when there is one already.
    virtual bool Create();
    // Drops the socket and any pending name lookup; Create() may follow.
    virtual void Close();
    // A dotted IPv4 address is connected at once (false with WSAEWOULDBLOCK:
    // under way). Any other name is looked up first (true with
    // WSAEWOULDBLOCK); the connection starts when the answer comes. Where
    // the program's proxy configuration names a proxy for the host, the
    // connection goes through it, by name (true with WSAEWOULDBLOCK). Either
    // way OnConnect() tells the outcome.
    virtual bool Connect(const QString& strHost, unsigned nPort);
    virtual bool Connect(const QHostAddress& address, quint16 nPort);
    // Bytes read (at most nLength); 0 once the connection has ended and
    // everything is read; SOCKET_ERROR with WSAEWOULDBLOCK when nothing is
    // waiting, with WSAENOTCONN before a connection is made.
    virtual int Receive(void* pBuffer, int nLength);
    // Bytes taken (possibly fewer than nLength); SOCKET_ERROR with
    // WSAEWOULDBLOCK when the send buffer is full, in which case OnSend(0)
    // follows once there is room again.
    virtual int Send(const void* pData, int nLength);

    // The system's send and receive buffer sizes (SO_SNDBUF, SO_RCVBUF). The
    // bytes this object holds for the system on either side are bounded by
    // the same sizes, so a full buffer shows as it would on a bare socket.
    void SetBufferSizes(int nSendBytes, int nReceiveBytes);

    int GetLastError() const { return m_nLastError; }
    // The last failure told to a handler, in words ("Connection refused").
    QString ErrorText() const { return m_strErrorText; }
    // A lookup or a connect is under way.
    bool IsConnecting() const { return m_nLookupId >= 0 || m_bConnecting; }
    // Bytes taken by Send() that the system has not taken yet.
    qint64 BytesToWrite() const;

protected:
    virtual void OnConnect(int nError);
    virtual void OnReceive(int nError);
    virtual void OnSend(int nError);
    virtual void OnClose(int nError);

    void SetLastError(int nError) { m_nLastError = nError; }
    void SetErrorText(const QString& strText) { m_strErrorText = strText; }

private:
    bool ConnectThrough(const QNetworkProxy& proxy, const QString& strHost, quint16 nPort);
    void OnLookupDone(const QHostInfo& info);
    void CancelLookup();
    void OnConnected();
    void OnReadyRead();
    void OnBytesWritten();
    void OnErrorOccurred(QAbstractSocket::SocketError error);
    void OnDisconnected();
    void ApplyBufferSizes();
    qint64 SendRoom() const;

    // The socket; null when there is none. Released with deleteLater, because
    // Close() may run inside one of its signals.
    QTcpSocket* m_pSocket = nullptr;
    // Id of the pending name lookup; -1 when none. A completion with another
    // id belongs to a lookup that Close() cancelled.
    int m_nLookupId = -1;
    quint16 m_nLookupPort = 0;
    int m_nLastError = 0;
    QString m_strErrorText;
    // A connect is under way: an error now is the connect's outcome.
    bool m_bConnecting = false;
    bool m_bWasConnected = false;
    // What the connection failed with, reported by the close that follows.
    int m_nCloseError = 0;
    // A send found the buffer full: OnSend(0) is owed once there is room.
    bool m_bSendBlocked = false;
    int m_nSendBufferSize = 65536;
    int m_nReceiveBufferSize = 65536;
};
