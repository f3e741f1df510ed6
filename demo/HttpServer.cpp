#include "HttpServer.h"

#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace {

// A request head larger than this is refused: nothing of ours sends one.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxBodyBytes = 4 * 1024 * 1024;

QByteArray ContentTypeOf(const QString& strPath)
{
    static const QHash<QString, QByteArray> types = {
        {QStringLiteral("html"), "text/html; charset=utf-8"},
        // Pages that name no encoding at all, as some of the service's do.
        {QStringLiteral("htm"), "text/html"},
        {QStringLiteral("js"), "text/javascript; charset=utf-8"},
        {QStringLiteral("css"), "text/css; charset=utf-8"},
        {QStringLiteral("png"), "image/png"},
        {QStringLiteral("svg"), "image/svg+xml"},
        {QStringLiteral("json"), "application/json"},
        {QStringLiteral("wav"), "audio/wav"},
    };
    return types.value(QFileInfo(strPath).suffix().toLower(), "application/octet-stream");
}

QByteArray ReasonOf(int nStatus)
{
    switch (nStatus) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Status";
    }
}

// Parses the head of a request; false while it is incomplete or when it is bad.
bool ParseHead(const QByteArray& head, HttpServer::Request& request)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    if (first.size() < 2)
        return false;
    request.method = first[0];
    const QUrl url(QString::fromUtf8(first[1]));
    request.path = url.path();
    request.query = url.query();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype nColon = line.indexOf(':');
        if (nColon > 0)
            request.headers.insert(line.left(nColon).trimmed().toLower(), line.mid(nColon + 1).trimmed());
    }
    return true;
}

} // namespace

HttpServer::HttpServer(const QString& strRoot, QObject* pParent)
    : QObject(pParent)
    , m_root(strRoot)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::OnNewConnection);
}

bool HttpServer::Listen(quint16 nPort)
{
    return m_server->listen(QHostAddress::LocalHost, nPort);
}

quint16 HttpServer::Port() const
{
    return m_server->serverPort();
}

QString HttpServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(Port());
}

void HttpServer::OnNewConnection()
{
    while (QTcpSocket* pSocket = m_server->nextPendingConnection()) {
        connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket] { OnReadyRead(pSocket); });
    }
}

void HttpServer::OnReadyRead(QTcpSocket* pSocket)
{
    // Requests on one connection are answered in turn; what is not complete
    // yet waits in the socket's own buffer.
    for (;;) {
        const QByteArray pending = pSocket->peek(kMaxHeadBytes + kMaxBodyBytes);
        const qsizetype nHeadEnd = pending.indexOf("\r\n\r\n");
        if (nHeadEnd < 0) {
            if (pending.size() > kMaxHeadBytes)
                pSocket->abort();
            return;
        }
        Request request;
        if (!ParseHead(pending.left(nHeadEnd), request)) {
            pSocket->abort();
            return;
        }
        const qsizetype nBody = request.headers.value("content-length", "0").toLongLong();
        if (nBody < 0 || nBody > kMaxBodyBytes) {
            pSocket->abort();
            return;
        }
        if (pending.size() < nHeadEnd + 4 + nBody)
            return;
        pSocket->read(nHeadEnd + 4);
        request.body = pSocket->read(nBody);
        Q_EMIT RequestReceived(request);
        Answer(pSocket, request);
    }
}

void HttpServer::Answer(QTcpSocket* pSocket, const Request& request)
{
    Response response;
    if (!m_handler || !m_handler(request, response))
        response = ServeFile(request);

    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + ReasonOf(response.status) + "\r\nContent-Type: " + response.contentType
        + "\r\nContent-Length: " + QByteArray::number(response.body.size())
        + "\r\nCache-Control: no-store\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    pSocket->write(head + "\r\n");
    if (request.method != "HEAD")
        pSocket->write(response.body);
}

HttpServer::Response HttpServer::ServeFile(const Request& request) const
{
    Response response;
    if (request.method != "GET" && request.method != "HEAD") {
        response.status = 405;
        return response;
    }
    // QUrl has resolved "." and ".." already; refuse what still climbs out.
    QString strPath = request.path;
    if (strPath.contains(QLatin1String("..")) || !strPath.startsWith(QLatin1Char('/'))) {
        response.status = 400;
        return response;
    }
    if (strPath.endsWith(QLatin1Char('/')))
        strPath += QStringLiteral("index.html");
    QFile file(m_root + strPath);
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) {
        response.status = 404;
        response.body = "not found\n";
        return response;
    }
    response.contentType = ContentTypeOf(strPath);
    response.body = file.readAll();
    return response;
}
