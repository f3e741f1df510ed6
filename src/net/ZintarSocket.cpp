#include "net/ZintarSocket.h"

#include "app/Logging.h"
#include "browser/BrowserView.h"
#include "packet/Packet.h"
#include "packet/PacketEvent.h"
#include "platform/InputMethod.h"

#include <QByteArrayView>
#include <QCoreApplication>

#include <algorithm>
#include <climits>

using namespace SocketErrors;

CZintarSocket::CZintarSocket(QObject* pMainWnd, QObject* pParent)
    : CAsyncSocketEx(pParent)
    , m_pMainWnd(pMainWnd)
{
    connect(&m_stallCheck, &QTimer::timeout, this, &CZintarSocket::CheckStall);
    SetStallTimeout(kStallMs);
}

CZintarSocket::~CZintarSocket()
{
    Close();
}

int CZintarSocket::ConnectServer(const QString& strHost, int nPort)
{
    Close();
    m_strHost = strHost;
    m_nPort = nPort;
    m_bDownTold = false;
    if (!Create())
        return -1;
    SetBufferSizes(kSocketBufferSize, kSocketBufferSize);
    return Connect(strHost, unsigned(nPort)) ? 1 : 0;
}

void CZintarSocket::Close()
{
    CAsyncSocketEx::Close();
    m_received.Clear();
    m_unsent.clear();
    m_nUnsentPos = 0;
    m_bDropping = false;
    m_stallCheck.stop();
    m_nHanded = 0;
}

void CZintarSocket::GoDown(const QString& strReason)
{
    const bool bWasConnected = m_bConnected;
    m_bConnected = false;
    m_stallCheck.stop();
    if (m_bDownTold)
        return;
    m_bDownTold = true;
    Q_EMIT Down(bWasConnected, strReason);
}

int CZintarSocket::SendPacket(const CPacket& packet)
{
    // Nowhere to send to: the packet is lost, as on a failed send.
    if (!m_bConnected)
        return -1;
    const QByteArray bytes = packet.ToUtf8();
    const qsizetype nWaiting = m_unsent.size() - m_nUnsentPos;
    if (nWaiting > 0 && nWaiting + bytes.size() > kMaxUnsent) {
        if (!m_bDropping)
            qCWarning(lcNet).noquote() << QStringLiteral("server %1:%2 takes no data: packets are dropped while %3 bytes wait")
                                              .arg(m_strHost).arg(m_nPort).arg(nWaiting);
        m_bDropping = true;
        return 0;
    }
    // Behind anything still waiting, so the server gets packets in order.
    m_unsent += bytes;
    if (!FlushUnsent()) {
        GoDown(ErrorText().isEmpty() ? QStringLiteral("send failed") : ErrorText());
        return -1;
    }
    WatchForStall();
    return int(bytes.size());
}

qint64 CZintarSocket::WaitingBytes() const
{
    return (m_unsent.size() - m_nUnsentPos) + BytesToWrite();
}

void CZintarSocket::SetStallTimeout(int nMs)
{
    m_nStallMs = nMs;
    // Looked at often enough that a stall is noticed soon after its time.
    m_stallCheck.setInterval(std::clamp(nMs / 10, 1, 1000));
}

void CZintarSocket::WatchForStall()
{
    if (m_stallCheck.isActive() || WaitingBytes() == 0)
        return;
    m_nTakenSeen = m_nHanded - BytesToWrite();
    m_sinceTaken.start();
    m_stallCheck.start();
}

void CZintarSocket::CheckStall()
{
    if (WaitingBytes() == 0) {
        m_stallCheck.stop();
        return;
    }
    const qint64 nTaken = m_nHanded - BytesToWrite();
    if (nTaken != m_nTakenSeen) {
        m_nTakenSeen = nTaken;
        m_sinceTaken.restart();
        return;
    }
    if (m_sinceTaken.elapsed() < m_nStallMs)
        return;
    qCDebug(lcNet) << "stalled with" << WaitingBytes() << "bytes waiting";
    const QString strReason = QStringLiteral("the server took no data for %1 s").arg(m_nStallMs / 1000.0);
    Close();
    GoDown(strReason);
}

bool CZintarSocket::FlushUnsent()
{
    while (m_nUnsentPos < m_unsent.size()) {
        const qsizetype nLeft = std::min<qsizetype>(m_unsent.size() - m_nUnsentPos, INT_MAX);
        const int nSent = Send(m_unsent.constData() + m_nUnsentPos, int(nLeft));
        if (nSent == SOCKET_ERROR) {
            // A full buffer is no failure: OnSend() comes when there is room.
            if (GetLastError() == WSAEWOULDBLOCK) {
                DropSentBytes();
                return true;
            }
            qCDebug(lcNet) << "send failed:" << GetLastError();
            m_unsent.clear();
            m_nUnsentPos = 0;
            return false;
        }
        m_nUnsentPos += nSent;
        m_nHanded += nSent;
    }
    m_unsent.clear();
    m_nUnsentPos = 0;
    m_bDropping = false;
    return true;
}

// A big packet goes out a buffer's worth at a time; moving the rest to the
// front after each piece would copy it over and over, so the front is cut
// only once it is the larger part.
void CZintarSocket::DropSentBytes()
{
    if (m_nUnsentPos < m_unsent.size() / 2)
        return;
    m_unsent.remove(0, m_nUnsentPos);
    m_nUnsentPos = 0;
}

void CZintarSocket::SendGreeting()
{
    CPacket greeting(kKindGreeting);
    greeting.AddTagInt(QStringLiteral("ZINTARSEQ"), m_nServerSeq);
    SendPacket(greeting);
}

void CZintarSocket::OnConnect(int nError)
{
    if (nError != 0) {
        qCDebug(lcNet) << "connect failed:" << nError;
        GoDown(ErrorText());
        return;
    }
    m_bConnected = true;
    m_bDownTold = false;
    SendGreeting();
    // The service's users type Korean: the main window starts in Hangul
    // input, whether or not the greeting went out.
    InputMethod::SwitchToNativeInput(m_pMainView);
    if (m_bConnected)
        Q_EMIT Connected();
}

void CZintarSocket::OnSend(int nError)
{
    if (nError != 0 || !FlushUnsent())
        GoDown(ErrorText().isEmpty() ? QStringLiteral("send failed") : ErrorText());
}

void CZintarSocket::OnClose(int nError)
{
    qCDebug(lcNet) << "connection closed:" << nError;
    // The socket stays until the next ConnectServer() or the destructor.
    GoDown(ErrorText().isEmpty() ? QStringLiteral("connection closed") : ErrorText());
}

void CZintarSocket::OnReceive(int)
{
    // Qt announces newly arrived bytes once; anything left unread here would
    // wait for the server's next packet. So read until nothing is waiting.
    QPointer<CZintarSocket> pSelf(this);
    for (int nRead; (nRead = Receive(m_readBuffer.data(), kReadChunk)) > 0;) {
        m_received.Append(QByteArrayView(m_readBuffer.data(), nRead));
        for (QString text = m_received.Next(); !text.isEmpty(); text = m_received.Next()) {
            const int nKind = DeliverPacket(text);
            // The dispatch may have closed the program's session for good.
            if (!pSelf)
                return;
            // After the dispatch and broadcast, so that what the broadcast
            // has just queued for the main page goes too.
            if (nKind == kKindClearQueue && m_pMainView)
                m_pMainView->ClearQueue();
        }
    }
}

int CZintarSocket::DeliverPacket(const QString& strText)
{
    qCDebug(lcNet) << "received" << strText;
    // Sent, not posted: the packet is ours and lives for the call, and the
    // dispatch finishes before the next packet is cut.
    CPacket packet(strText);
    const int nKind = packet.GetTagInt(QStringLiteral("GBN"), 0);
    if (m_pMainWnd) {
        PacketEvent event(&packet, PacketEvent::ROUTE_BROADCAST);
        QCoreApplication::sendEvent(m_pMainWnd, &event);
    }
    return nKind;
}
