#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// The push side of the demo service, on 127.0.0.1. Clients connect, greet,
// send keep-alives and the packets their pages route to the server; the
// demo pushes packets to every connected client.
//
// On the wire, a client's packet is its UTF-8 text and two zero bytes; a
// packet pushed to a client is UTF-8 text and one terminator byte (zero).
class PushServer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kKindKeepAlive = 900000;

    explicit PushServer(QObject* pParent = nullptr);

    // nPort 0 lets the system choose; false when the port cannot be had.
    bool Listen(quint16 nPort = 0);
    quint16 Port() const;
    int ClientCount() const { return int(m_buffers.size()); }

    // Sends one packet text to every connected client; returns how many got it.
    int Push(const QString& strText);
    // Plays a script once: each line is a packet text to push, except
    // "sleep N", which waits N milliseconds before the next line; blank lines
    // and lines starting with '#' are skipped.
    void PlayScript(const QStringList& lines);

Q_SIGNALS:
    void ClientConnected(int nClients);
    void ClientClosed(int nClients);
    // Every packet a client sends, keep-alives excepted (they need no answer).
    void PacketReceived(const QString& strText);
    void Pushed(const QString& strText, int nClients);
    void ScriptFinished();

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* pSocket);
    void OnDisconnected(QTcpSocket* pSocket);
    void TakePackets(QByteArray& buffer);
    void PlayFrom(qsizetype nLine);

    QTcpServer* m_server;
    // Every connected client and the bytes it sent that end no packet yet.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QStringList m_script;
};
