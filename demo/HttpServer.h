#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that serves the files of one folder
// (a path on disk or a resource folder such as ":/pages") and reports every
// request it receives. Enough for the service's pages and for tests; not a
// general web server.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray method;
        QString path;   // without the query
        QString query;
        QHash<QByteArray, QByteArray> headers;  // names in lower case
        QByteArray body;
    };
    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
    };
    // Answers a request itself when it returns true; otherwise the file is served.
    using Handler = std::function<bool(const Request&, Response&)>;

    explicit HttpServer(const QString& strRoot, QObject* pParent = nullptr);

    // nPort 0 lets the system choose; false when the port cannot be had.
    bool Listen(quint16 nPort = 0);
    quint16 Port() const;
    QString BaseUrl() const;  // "http://127.0.0.1:PORT/"
    void SetHandler(Handler handler) { m_handler = std::move(handler); }

Q_SIGNALS:
    void RequestReceived(const HttpServer::Request& request);

private:
    void OnNewConnection();
    void OnReadyRead(QTcpSocket* pSocket);
    void Answer(QTcpSocket* pSocket, const Request& request);
    Response ServeFile(const Request& request) const;

    QString m_root;
    QTcpServer* m_server;
    Handler m_handler;
};
