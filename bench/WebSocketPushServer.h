#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QWebSocket;
class QWebSocketServer;

// The references' push connection: a WebSocket endpoint on 127.0.0.1 that
// the bare engine's and Chromium's pages open themselves. Each message is one
// packet text, either way; it offers what the benchmarks use of PushServer,
// so that the same measurement runs over either.
class WebSocketPushServer : public QObject
{
    Q_OBJECT
public:
    explicit WebSocketPushServer(QObject* pParent = nullptr);

    // False when no loopback port can be had.
    bool Listen();
    quint16 Port() const;
    int ClientCount() const { return int(m_clients.size()); }
    // Sends one packet text to every connected page; returns how many got it.
    int Push(const QString& text);

Q_SIGNALS:
    void PacketReceived(const QString& text);

private:
    void OnNewConnection();

    QWebSocketServer* m_server;
    QList<QWebSocket*> m_clients;
};
