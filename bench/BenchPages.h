#pragma once

#include "HttpServer.h"
#include "PushServer.h"

#include <QByteArray>
#include <QString>

// A benchmark's pages and its push server, both on 127.0.0.1. Each
// benchmark says in Answer what its pages are and what their reports tell.
class BenchPages
{
public:
    BenchPages();
    virtual ~BenchPages() = default;
    BenchPages(const BenchPages&) = delete;
    BenchPages& operator=(const BenchPages&) = delete;

    QString BaseUrl() const { return m_http.BaseUrl(); }
    PushServer& Push() { return m_push; }

protected:
    virtual bool Answer(const HttpServer::Request& request, HttpServer::Response& response) = 0;
    // The page with @PUSHPORT@ made the push server's port, to which its
    // script points the program.
    QByteArray WithPushPort(const char* page) const;

private:
    HttpServer m_http;
    PushServer m_push;
};
