#include "WebSocketPushServer.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

WebSocketPushServer::WebSocketPushServer(QObject* parent)
    : QObject(parent)
    , m_server(new QWebSocketServer(QStringLiteral("bench"), QWebSocketServer::NonSecureMode, this))
{
    connect(m_server, &QWebSocketServer::newConnection, this, &WebSocketPushServer::OnNewConnection);
}

bool WebSocketPushServer::Listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 WebSocketPushServer::Port() const
{
    return m_server->serverPort();
}

int WebSocketPushServer::Push(const QString& text)
{
    // Written as the push server writes its packets: the socket sends them
    // on the next turn of the event loop.
    for (QWebSocket* client : std::as_const(m_clients))
        client->sendTextMessage(text);
    return int(m_clients.size());
}

void WebSocketPushServer::OnNewConnection()
{
    while (QWebSocket* client = m_server->nextPendingConnection()) {
        m_clients.append(client);
        connect(client, &QWebSocket::textMessageReceived, this, &WebSocketPushServer::PacketReceived);
        connect(client, &QWebSocket::disconnected, this, [this, client] {
            m_clients.removeOne(client);
            client->deleteLater();
        });
    }
}
