// zintar-demo-server: the service's pages and its push server on 127.0.0.1,
// so that the client can be run and tried without the real service.

#include "HttpServer.h"
#include "PushServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <utility>

namespace {

const char kUsage[] =
    "usage: zintar-demo-server [--http-port N] [--push-port N] [--script FILE]\n"
    "  serves the demo pages on 127.0.0.1:N (default 8480) and runs the push\n"
    "  server on 127.0.0.1:N (default 8484); port 0: any free port.\n"
    "  Prints \"http-port N\" and \"push-port N\", then one line for every packet\n"
    "  a client sends (keep-alives excepted) and for every packet pushed.\n"
    "  Each line read from standard input is a packet text, pushed to every\n"
    "  connected client.\n"
    "  --script FILE  once the first client has connected, pushes the lines of\n"
    "                 FILE in turn: a packet text per line; \"sleep N\" waits\n"
    "                 N milliseconds; blank lines and lines starting with '#'\n"
    "                 are skipped.\n";

struct Options
{
    quint16 nHttpPort = 8480;
    quint16 nPushPort = 8484;
    QString strScript;
    bool bOk = true;
};

bool ReadPort(const QStringList& args, qsizetype& i, quint16& nPort)
{
    bool bOk = false;
    const uint nValue = args.value(++i).toUInt(&bOk);
    if (!bOk || nValue > 65535)
        return false;
    nPort = quint16(nValue);
    return true;
}

Options ParseOptions(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size() && options.bOk; ++i) {
        if (args[i] == QLatin1String("--http-port"))
            options.bOk = ReadPort(args, i, options.nHttpPort);
        else if (args[i] == QLatin1String("--push-port"))
            options.bOk = ReadPort(args, i, options.nPushPort);
        else if (args[i] == QLatin1String("--script") && i + 1 < args.size())
            options.strScript = args[++i];
        else
            options.bOk = false;
    }
    return options;
}

// Text shown on one line, whatever the packet holds.
QByteArray OneLine(QString strText)
{
    strText.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return strText.toUtf8();
}

void PrintLine(const QString& strLine)
{
    std::printf("%s\n", OneLine(strLine).constData());
    std::fflush(stdout);
}

// Every line typed (or piped) in is pushed. Standard input that ends
// leaves the servers running.
void PushStandardInput(PushServer& push)
{
    auto* pNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &push);
    auto pPending = std::make_shared<QByteArray>();
    QObject::connect(pNotifier, &QSocketNotifier::activated, &push, [&push, pNotifier, pPending] {
        char buffer[4096];
        const ssize_t nRead = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (nRead <= 0) {
            pNotifier->setEnabled(false);
            return;
        }
        pPending->append(buffer, nRead);
        qsizetype nEnd;
        while ((nEnd = pPending->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pPending->left(nEnd)).trimmed();
            pPending->remove(0, nEnd + 1);
            if (!line.isEmpty())
                push.Push(line);
        }
    });
}

bool LoadScript(const QString& strPath, QStringList& lines)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    return true;
}

// The pages learn the push port from a small script of the server's own.
void ServeConfig(HttpServer& http, quint16 nPushPort)
{
    http.SetHandler([nPushPort](const HttpServer::Request& request, HttpServer::Response& response) {
        if (request.path != QLatin1String("/config.js"))
            return false;
        response.contentType = "text/javascript; charset=utf-8";
        response.body = "var ZINTAR_PUSH_PORT = " + QByteArray::number(nPushPort) + ";\n";
        return true;
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = ParseOptions(app.arguments());
    if (!options.bOk) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QStringList script;
    if (!options.strScript.isEmpty() && !LoadScript(options.strScript, script)) {
        std::fprintf(stderr, "zintar-demo-server: cannot read %s\n", qPrintable(options.strScript));
        return 1;
    }

    HttpServer http(QStringLiteral(":/pages"));
    if (!http.Listen(options.nHttpPort)) {
        std::fprintf(stderr, "zintar-demo-server: cannot listen on 127.0.0.1:%u\n",
                     unsigned(options.nHttpPort));
        return 1;
    }
    PushServer push;
    if (!push.Listen(options.nPushPort)) {
        std::fprintf(stderr, "zintar-demo-server: cannot listen on 127.0.0.1:%u\n",
                     unsigned(options.nPushPort));
        return 1;
    }
    ServeConfig(http, push.Port());

    QObject::connect(&push, &PushServer::PacketReceived, [](const QString& strText) {
        PrintLine(QStringLiteral("recv ") + strText);
    });
    QObject::connect(&push, &PushServer::Pushed, [](const QString& strText, int nClients) {
        PrintLine(QStringLiteral("sent(%1) ").arg(nClients) + strText);
    });
    QObject::connect(&push, &PushServer::ClientConnected, [&push, &script](int nClients) {
        PrintLine(QStringLiteral("client connected (%1)").arg(nClients));
        // Played once, for the first client.
        if (!script.isEmpty())
            push.PlayScript(std::exchange(script, QStringList()));
    });
    QObject::connect(&push, &PushServer::ClientClosed, [](int nClients) {
        PrintLine(QStringLiteral("client closed (%1)").arg(nClients));
    });
    PushStandardInput(push);

    // One line a port, for people and for scripts.
    std::printf("http-port %u\n", unsigned(http.Port()));
    std::printf("push-port %u\n", unsigned(push.Port()));
    std::fflush(stdout);
    return app.exec();
}
