// floodbench: a page that sends as fast as it can, and what the rest of the
// program does meanwhile. The main page calls Zintar.jsPacket() in one tight
// loop (1,000,000 times unless told); while those packets go to the push
// server, the server pushes a probe packet every 250 ms, which a second
// window's page reports the moment it gets it. Offscreen, loopback only.
//   flood_delivered            share of the page's packets that reached the server, %
//   flood_in_order             1 when those that came came in the order sent
//   flood_seconds              from the request to the last packet at the server (or the time-out)
//   flood_probe_max_ms         the slowest probe: push server -> the other window's page
//   flood_probe_median_ms      the median probe
//   flood_probes_lost          probes that never reached the other window
//   flood_peak_uss_mb          the tree's private memory (USS) at its highest during the flood, MB
//   flood_peak_pss_mb          the same as PSS
//   flood_held_uss_mb          USS 30 s after the flood minus USS before it, MB
//
// floodbench [--zintar PATH] [--calls N] [--timeout-s N] [--platform offscreen|xcb]

#include "BenchOutput.h"
#include "BenchPages.h"
#include "BenchRun.h"
#include "EventLoopWait.h"
#include "ProcessFigures.h"

#include "HttpServer.h"
#include "PushServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {

constexpr int kLoadTimeoutMs = 60000;
constexpr int kSettleMs = 5000;
constexpr int kProbeEveryMs = 250;
constexpr int kSampleEveryMs = 500;
constexpr int kHeldAfterMs = 30000;
constexpr int kProbeGraceMs = 10000;

constexpr int kFloodQuery = 9105;   // server -> main page: send COUNT packets
constexpr int kFloodPacket = 9106;  // main page -> server
constexpr int kProbe = 9201;        // server -> every window; the probe window reports it

const char kMainPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>flood</title></head>
<body><p>flood main</p><script>
function JSRecv(text) {
  if (text.indexOf("<GBN>9105</GBN>") < 0)
    return;
  var n = +/<COUNT>(\d+)<\/COUNT>/.exec(text)[1];
  for (var i = 0; i < n; ++i)
    Zintar.jsPacket("<PKT><GBN>9106</GBN><N>" + i + "</N></PKT>", "");
}
addEventListener("load", function () {
  fetch("/report?page=main", {cache: "no-store"});
  Zintar.jsPacket("<PKT><GBN>9000</GBN><CMD>40</CMD><SVR>127.0.0.1</SVR><PORT>@PUSHPORT@</PORT></PKT>", "");
  Zintar.jsPacket("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>probe</DLGTIT><URL>probe.html</URL>" +
                  "<XX>40</XX><YY>40</YY><WW>400</WW><HH>300</HH></PKT>", "");
});
</script></body></html>)";

const char kProbePage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>probe</title></head>
<body><p>probe</p><script>
function JSRecv(text) {
  var m = /<GBN>9201<\/GBN><N>(\d+)<\/N>/.exec(text);
  if (m)
    fetch("/report?page=probe&n=" + m[1], {cache: "no-store"});
}
addEventListener("load", function () { fetch("/report?page=frame", {cache: "no-store"}); });
</script></body></html>)";

class BenchServer : public BenchPages
{
public:
    bool MainLoaded() const { return m_main; }
    bool FrameLoaded() const { return m_frame; }
    // Probe number -> when its report came.
    const QHash<int, double>& ProbesSeen() const { return m_probes; }

private:
    bool Answer(const HttpServer::Request& request, HttpServer::Response& response) override
    {
        response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
        response.contentType = "text/html; charset=utf-8";
        if (request.path == QLatin1String("/report")) {
            const QUrlQuery query(request.query);
            const QString strPage = query.queryItemValue(QStringLiteral("page"));
            m_main = m_main || strPage == QLatin1String("main");
            m_frame = m_frame || strPage == QLatin1String("frame");
            if (strPage == QLatin1String("probe"))
                m_probes.insert(query.queryItemValue(QStringLiteral("n")).toInt(), NowMs());
            response.body = "ok";
        } else if (request.path == QLatin1String("/")) {
            response.body = WithPushPort(kMainPage);
        } else if (request.path == QLatin1String("/probe.html")) {
            response.body = kProbePage;
        } else {
            response.status = 404;
            response.body = "not here";
        }
        return true;
    }

    bool m_main = false;
    bool m_frame = false;
    QHash<int, double> m_probes;
};

struct Options
{
    QString strZintar;
    int nCalls = 1000000;
    int nTimeoutS = 300;
    QString strPlatform = QStringLiteral("offscreen");
};

double Mb(qint64 nKb)
{
    return double(nKb) / 1024.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Options options{QDir(app.applicationDirPath()).filePath(QStringLiteral("zintar"))};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--zintar"))
            options.strZintar = args[i + 1];
        else if (args[i] == QLatin1String("--calls"))
            options.nCalls = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--timeout-s"))
            options.nTimeoutS = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--platform"))
            options.strPlatform = args[i + 1];
    }

    BenchServer server;
    PushServer& push = server.Push();
    int nArrived = 0;
    int nNext = 0;  // the number the next flood packet should carry
    bool bInOrder = true;
    double dLastAt = 0;
    QObject::connect(&push, &PushServer::PacketReceived, [&](const QString& strText) {
        if (!strText.contains(QStringLiteral("<GBN>%1</GBN>").arg(kFloodPacket)))
            return;
        const qsizetype nStart = strText.indexOf(QLatin1String("<N>")) + 3;
        const int n = strText.mid(nStart, strText.indexOf(QLatin1String("</N>")) - nStart).toInt();
        // Dropped packets leave gaps; what comes must still come in order.
        bInOrder = bInOrder && n >= nNext;
        nNext = n + 1;
        ++nArrived;
        dLastAt = NowMs();
    });

    BenchRun::Options runOptions;
    runOptions.strPlatform = options.strPlatform;
    BenchRun run(options.strZintar, {QStringLiteral("--start-url"), server.BaseUrl()}, runOptions);
    if (!WaitFor([&] { return server.MainLoaded() && server.FrameLoaded() && push.ClientCount() > 0; },
                   kLoadTimeoutMs))
        qFatal("the pages did not come up, or the program did not connect");
    Pause(kSettleMs);
    const qint64 nUssBefore = ProcessTreeUssKb(run.Pid());

    // The probes and the memory readings run on timers while the flood goes.
    QHash<int, double> probeSentAt;
    QTimer prober;
    QObject::connect(&prober, &QTimer::timeout, [&] {
        const int n = int(probeSentAt.size());
        probeSentAt.insert(n, NowMs());
        push.Push(QStringLiteral("<PKT><GBN>%1</GBN><N>%2</N></PKT>").arg(kProbe).arg(n));
    });
    qint64 nPeakUss = 0, nPeakPss = 0;
    QString strPeak;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const qint64 nUss = ProcessTreeUssKb(run.Pid());
        if (nUss > nPeakUss)
            strPeak = ProcessTreePssByProcessText(run.Pid());
        nPeakUss = std::max(nPeakUss, nUss);
        nPeakPss = std::max(nPeakPss, ProcessTreePssKb(run.Pid()));
    });

    const double dAskedAt = NowMs();
    push.Push(QStringLiteral("<PKT><GBN>%1</GBN><COUNT>%2</COUNT></PKT>").arg(kFloodQuery).arg(options.nCalls));
    prober.start(kProbeEveryMs);
    sampler.start(kSampleEveryMs);
    // Done when every packet has come, or when none has come for a while
    // after some did (the rest were dropped).
    WaitFor([&] {
        return nArrived == options.nCalls || (nArrived > 0 && NowMs() - dLastAt > kProbeGraceMs);
    }, options.nTimeoutS * 1000);
    prober.stop();
    const double dFloodMs = (nArrived ? dLastAt : NowMs()) - dAskedAt;
    // The last probes get their time to arrive.
    WaitFor([&] { return server.ProbesSeen().size() >= probeSentAt.size(); }, kProbeGraceMs);
    sampler.stop();

    QList<double> probeMs;
    int nLost = 0;
    for (auto it = probeSentAt.cbegin(); it != probeSentAt.cend(); ++it) {
        if (server.ProbesSeen().contains(it.key()))
            probeMs.append(server.ProbesSeen().value(it.key()) - it.value());
        else
            ++nLost;
    }
    Pause(kHeldAfterMs);
    const qint64 nUssAfter = ProcessTreeUssKb(run.Pid());

    Note(QStringLiteral("at the peak: %1").arg(strPeak));
    Note(QStringLiteral("30 s after: %1").arg(ProcessTreePssByProcessText(run.Pid())));
    Note(QStringLiteral("USS before %1 MB, peak %2 MB, 30 s after %3 MB; %4 probes")
             .arg(Mb(nUssBefore), 0, 'f', 1).arg(Mb(nPeakUss), 0, 'f', 1).arg(Mb(nUssAfter), 0, 'f', 1)
             .arg(probeSentAt.size()));
    Print("flood_delivered", 100.0 * nArrived / options.nCalls, "%");
    Print("flood_in_order", bInOrder ? 1 : 0, "-");
    Print("flood_seconds", dFloodMs / 1000.0, "s");
    Print("flood_probe_max_ms", probeMs.isEmpty() ? 0 : *std::max_element(probeMs.cbegin(), probeMs.cend()), "ms");
    Print("flood_probe_median_ms", Median(probeMs), "ms");
    Print("flood_probes_lost", nLost, "probes");
    Print("flood_peak_uss_mb", Mb(nPeakUss), "MB");
    Print("flood_peak_pss_mb", Mb(nPeakPss), "MB");
    Print("flood_held_uss_mb", Mb(nUssAfter - nUssBefore), "MB");
    return 0;
}
