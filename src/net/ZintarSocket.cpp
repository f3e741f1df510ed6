#include "net/ZintarSocket.h"

#include "app/Logging.h"
#include "app/ZintarApp.h"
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
}

CZintarSocket::~CZintarSocket()
{
    Close();
}

int CZintarSocket::ConnectServer(const QString& strHost, int nPort)
{
    Close();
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
}

int CZintarSocket::SendPacket(const CPacket& packet)
{
    const QByteArray bytes = packet.ToUtf8();
    // Behind anything still waiting, so the server gets packets in order.
    m_unsent += bytes;
    if (!FlushUnsent()) {
        m_bConnected = false;
        return -1;
    }
    return int(bytes.size());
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
    }
    m_unsent.clear();
    m_nUnsentPos = 0;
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
    greeting.AddTagInt(QStringLiteral("ZINTARSEQ"), theApp().m_nServerSeq);
    SendPacket(greeting);
}

void CZintarSocket::OnConnect(int nError)
{
    if (nError != 0) {
        qCDebug(lcNet) << "connect failed:" << nError;
        m_bConnected = false;
        return;
    }
    m_bConnected = true;
    SendGreeting();
    // The service's users type Korean: the main window starts in Hangul
    // input, whether or not the greeting went out.
    InputMethod::SwitchToNativeInput(m_pMainView);
}

void CZintarSocket::OnSend(int nError)
{
    if (nError != 0 || !FlushUnsent())
        m_bConnected = false;
}

void CZintarSocket::OnClose(int nError)
{
    qCDebug(lcNet) << "connection closed:" << nError;
    // The socket stays until the next ConnectServer() or the destructor.
    m_bConnected = false;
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
