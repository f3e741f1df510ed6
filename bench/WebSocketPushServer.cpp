#include "WebSocketPushServer.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

WebSocketPushServer::WebSocketPushServer(QObject* pParent)
    : QObject(pParent)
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

int WebSocketPushServer::Push(const QString& strText)
{
    // Written as the push server writes its packets: the socket sends them
    // on the next turn of the event loop.
    for (QWebSocket* pClient : std::as_const(m_clients))
        pClient->sendTextMessage(strText);
    return int(m_clients.size());
}

void WebSocketPushServer::OnNewConnection()
{
    while (QWebSocket* pClient = m_server->nextPendingConnection()) {
        m_clients.append(pClient);
        connect(pClient, &QWebSocket::textMessageReceived, this, &WebSocketPushServer::PacketReceived);
        connect(pClient, &QWebSocket::disconnected, this, [this, pClient] {
            m_clients.removeOne(pClient);
            pClient->deleteLater();
        });
    }
}
