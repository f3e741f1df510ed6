#include "BenchPages.h"

#include <QtGlobal>

BenchPages::BenchPages()
    : m_http(QString())
{
    // Answer is only called once a request comes, when the benchmark's own
    // part of the object exists.
    m_http.SetHandler([this](const HttpServer::Request& request, HttpServer::Response& response) {
        return Answer(request, response);
    });
    if (!m_http.Listen() || !m_push.Listen())
        qFatal("no loopback port");
}

QByteArray BenchPages::WithPushPort(const char* page) const
{
    return QByteArray(page).replace("@PUSHPORT@", QByteArray::number(m_push.Port()));
}
