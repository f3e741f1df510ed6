#include "PushServer.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

// A client that sends this much without ending a packet is not a client of
// ours; what it sent is dropped.
constexpr qsizetype kMaxPending = 1024 * 1024;

// The packet's kind: the value of its first GBN element, 0 when there is none.
int KindOf(const QString& strText)
{
    const qsizetype nStart = strText.indexOf(QLatin1String("<GBN>"));
    const qsizetype nEnd = strText.indexOf(QLatin1String("</GBN>"));
    if (nStart < 0 || nEnd < nStart)
        return 0;
    return strText.mid(nStart + 5, nEnd - nStart - 5).toInt();
}

} // namespace

PushServer::PushServer(QObject* pParent)
    : QObject(pParent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &PushServer::OnNewConnection);
}

bool PushServer::Listen(quint16 nPort)
{
    return m_server->listen(QHostAddress::LocalHost, nPort);
}

quint16 PushServer::Port() const
{
    return m_server->serverPort();
}

void PushServer::OnNewConnection()
{
    while (QTcpSocket* pSocket = m_server->nextPendingConnection()) {
        m_buffers.insert(pSocket, QByteArray());
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { OnReadyRead(pSocket); });
        connect(pSocket, &QTcpSocket::disconnected, this, [this, pSocket] { OnDisconnected(pSocket); });
        Q_EMIT ClientConnected(ClientCount());
    }
}

void PushServer::OnDisconnected(QTcpSocket* pSocket)
{
    if (m_buffers.remove(pSocket) == 0)
        return;
    pSocket->deleteLater();
    Q_EMIT ClientClosed(ClientCount());
}

void PushServer::OnReadyRead(QTcpSocket* pSocket)
{
    auto it = m_buffers.find(pSocket);
    if (it == m_buffers.end())
        return;
    it.value() += pSocket->readAll();
    TakePackets(it.value());
}

// A packet ends at a zero byte; the second zero byte after each one leaves
// an empty piece, which is no packet.
void PushServer::TakePackets(QByteArray& buffer)
{
    qsizetype nZero;
    while ((nZero = buffer.indexOf('\0')) >= 0) {
        const QString text = QString::fromUtf8(buffer.constData(), nZero);
        buffer.remove(0, nZero + 1);
        if (!text.isEmpty() && KindOf(text) != kKindKeepAlive)
            Q_EMIT PacketReceived(text);
    }
    if (buffer.size() > kMaxPending)
        buffer.clear();
}

int PushServer::Push(const QString& strText)
{
    const QByteArray bytes = strText.toUtf8() + '\0';
    for (auto it = m_buffers.cbegin(); it != m_buffers.cend(); ++it)
        it.key()->write(bytes);
    Q_EMIT Pushed(strText, ClientCount());
    return ClientCount();
}

void PushServer::PlayScript(const QStringList& lines)
{
    m_script = lines;
    PlayFrom(0);
}

void PushServer::PlayFrom(qsizetype nLine)
{
    static const QRegularExpression sleep(QStringLiteral("^sleep\\s+(\\d+)$"));
    for (; nLine < m_script.size(); ++nLine) {
        const QString line = m_script[nLine].trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QRegularExpressionMatch match = sleep.match(line);
        if (match.hasMatch()) {
            QTimer::singleShot(match.captured(1).toInt(), this, [this, nLine] { PlayFrom(nLine + 1); });
            return;
        }
        Push(line);
    }
    Q_EMIT ScriptFinished();
}
