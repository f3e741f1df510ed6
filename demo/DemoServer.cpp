// zintar-demo-server: the service's pages on 127.0.0.1, so that the client
// can be run and tried without the real service.

#include "HttpServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

struct Options
{
    quint16 nHttpPort = 8480;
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
        else
            options.bOk = false;
    }
    return options;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const Options options = ParseOptions(app.arguments());
    if (!options.bOk) {
        std::fputs("usage: zintar-demo-server [--http-port N]\n"
                   "  serves the demo pages on 127.0.0.1 (port 0: any free port)\n",
                   stderr);
        return 2;
    }

    HttpServer http(QStringLiteral(":/pages"));
    if (!http.Listen(options.nHttpPort)) {
        std::fprintf(stderr, "zintar-demo-server: cannot listen on 127.0.0.1:%u\n",
                     unsigned(options.nHttpPort));
        return 1;
    }
    // One line a port, for people and for scripts.
    std::printf("http-port %u\n", unsigned(http.Port()));
    std::fflush(stdout);
    return app.exec();
}
