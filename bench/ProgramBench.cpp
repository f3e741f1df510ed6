// programbench: the whole program against the floor, both started as users
// start them, in isolated XDG folders, showing pages served here on loopback.
//   startup_*            process start -> the main page's load event, first start (empty profile),
//                        median of 5 runs each, alternately (the floor on a profile kept on disk, in a
//                        window of the main window's 1200 x 770; stderr: the same floor given the
//                        client's scripts and spell checking)
//   startup_returning_*  the same in the folders of the first start: its cookies and cache
//   pss_*                proportional set size of the process tree 2 s after that load, median of the runs
//   uss_*                the private part of that memory, same moment
//   idle_cpu_main_*      CPU of the process tree over 10 s, 2 s after the load, the main window alone
//                        (the floor: one 1200 x 770 window on the same page, on a profile kept on
//                        disk; stderr: the same given the client's scripts and spell checking), first start
//                        (empty profile); median of 3 runs each, alternately
//   idle_cpu_main_returning_*  the same in the folders of that first start
//   idle_cpu_*           the same with the main window, two frames and a pop-up (the floor: the
//                        same four pages in four windows, no script)
//   idle_cpu_settled_*   the same 40 s after the load, once the engine's after-load work is done
//   pss_frames_N_*       tree PSS 2 s after N windows of the service's pages are up (the main
//                        window and N-1 frames; the floor: N windows; Chromium: N --app windows of the
//                        same origin, opened one after another), N = 1, 4, 8, 16, 32, median of 3;
//                        every window 1200 x 770, the least a frame of the client takes
//   idle_cpu_frames_N_*  CPU of the tree over the 5 s after that
//   pss_per_frame_*      what each window past the first adds: (PSS with 32 - PSS with 1) / 31
//   pss_own_per_shown_window_zintar, pss_own_per_hidden_window_zintar, pss_own_per_window_baseline
//                        what each window past the first adds to the program's own process
//                        (PSS; uss_own_* the private part), the main window and 5 frames shown,
//                        or the 5 frames hidden by their pages, against the main window alone;
//                        the floor's 6 windows against 1; median of 3
//   push_to_jsrecv_*     push server write -> the page's JSRecv(), 1,000 packets one at a time,
//                        each 1 ms after the answer to the one before
//   jspacket_to_server_* the page's Zintar.jsPacket() -> bytes at the push server, same packets
//   push_roundtrip_*     both legs together, on the benchmark's clock alone
//   stream_delivered     share of 500 packets/s for 10 s that reached the page's JSRecv()
//   jspacket_to_server_rate  Zintar.jsPacket() calls per second that reached the push server
//   ..._baseline_websocket, ..._chromium_websocket  the same figures of the bare engine and of
//                        Chromium on a page that talks to the benchmark through a WebSocket of its own
// Chromium's lines need Debian's chromium package and Xvfb; without them the
// output says so on a line starting with "#" and leaves them out.
// One figure a line: name value unit ratio-to-floor goal ("-" where the
// floor has no such figure, or the figure no goal).
//
// programbench [--zintar PATH] [--baseline PATH] [--only start|idle-main|idle|frames|session|hidden];
// both programs default to the ones beside this one.

#include "BenchOutput.h"
#include "BenchPages.h"
#include "BenchRun.h"
#include "ChromiumApp.h"
#include "PageSandbox.h"
#include "EventLoopWait.h"
#include "ProcessCpu.h"
#include "ProcessFigures.h"
#include "WebSocketPushServer.h"
#include "XServer.h"

#include "HttpServer.h"
#include "PushServer.h"

#include "app/AppSettings.h"
#include "web/WebProfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

#include <csignal>
#include <ctime>

namespace {

constexpr int kStartRuns = 5;
constexpr int kLoadTimeoutMs = 30000;
constexpr int kSettleMs = 2000;
constexpr int kIdleMs = 10000;
constexpr int kSettledMs = 40000;
constexpr int kIdleRuns = 3;
constexpr int kFrameRuns = 3;
constexpr int kFrameCounts[] = {1, 4, 8, 16, 32};
constexpr int kWindowsIdleMs = 5000;
constexpr int kIdleGoalWindows = 16;
constexpr int kLatencyPackets = 1000;
constexpr int kWarmUpPackets = 20;
constexpr int kReplyTimeoutMs = 2000;
constexpr int kStreamRate = 500;
constexpr int kStreamMs = 10000;
constexpr int kBurstCalls = 20000;
constexpr int kBurstTimeoutMs = 60000;

// Kinds of the benchmark's own packets.
constexpr int kEcho = 9101;          // server -> page, answered at once with the page's time
constexpr int kStream = 9102;        // server -> page, counted
constexpr int kCountQuery = 9103;    // server -> page: how many kStream so far?
constexpr int kCountAnswer = 9104;   // page -> server
constexpr int kBurstQuery = 9105;    // server -> page: send COUNT packets
constexpr int kBurstPacket = 9106;   // page -> server

// The nearest-rank percentile.
double Percentile(QList<double> values, double dShare)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype nRank = qsizetype(std::ceil(dShare * double(values.size())));
    return values[std::clamp<qsizetype>(nRank - 1, 0, values.size() - 1)];
}

QString TagOf(const QString& strText, const char* name)
{
    const QString strOpen = QStringLiteral("<%1>").arg(QLatin1String(name));
    const qsizetype nStart = strText.indexOf(strOpen);
    if (nStart < 0)
        return QString();
    const qsizetype nEnd = strText.indexOf(QStringLiteral("</%1>").arg(QLatin1String(name)), nStart);
    return nEnd < 0 ? QString() : strText.mid(nStart + strOpen.size(), nEnd - nStart - strOpen.size());
}

// The main page. In "idle" it opens two frames and a pop-up through the
// program; in "session" it connects the program to the push server and
// answers the benchmark's packets. Without the Zintar object (the floor) it
// only reports its load.
const char kMainPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>bench</title>
<link rel="stylesheet" href="/style.css"></head>
<body><p>bench main</p><script>
var mode = "@MODE@";
var pushPort = @PUSHPORT@;
var socketPort = @SOCKETPORT@;
var socket = null;  // a reference's way to the server: a WebSocket of the page's own
var frames = @FRAMES@;
var streamCount = 0;
var streamNext = 0;
var streamGaps = [];  // "first:length" of every run of stream packets that never came
function now() { return performance.timeOrigin + performance.now(); }
function report(query) { fetch("/report?" + query, {cache: "no-store"}); }
function send(text) {
  if (socket)
    socket.send(text);
  else
    Zintar.jsPacket(text, "");
}
function reportClock() {
  var ta = now();
  fetch("/clock", {cache: "no-store"}).then(function (r) { return r.text(); }).then(function (ts) {
    report("page=clock&ta=" + ta.toFixed(3) + "&ts=" + ts + "&tb=" + now().toFixed(3));
  });
}
function tag(text, name) {
  var m = new RegExp("<" + name + ">([^<]*)</" + name + ">").exec(text);
  return m ? m[1] : "";
}
function JSRecv(text) {
  var t = now();
  var kind = tag(text, "GBN");
  if (kind === "9101")
    send("<PKT><GBN>9101</GBN><N>" + tag(text, "N") + "</N><T>" + t.toFixed(3) + "</T></PKT>");
  else if (kind === "9102") {
    var n = +tag(text, "N");
    if (n > streamNext)
      streamGaps.push(streamNext + ":" + (n - streamNext));
    streamNext = n + 1;
    ++streamCount;
  } else if (kind === "9103")
    send("<PKT><GBN>9104</GBN><C>" + streamCount + "</C><GAPS>" + streamGaps.slice(0, 20).join(" ") +
         "</GAPS></PKT>");
  else if (kind === "9105") {
    var n = +tag(text, "COUNT");
    for (var i = 0; i < n; ++i)
      send("<PKT><GBN>9106</GBN><N>" + i + "</N></PKT>");
  }
}
addEventListener("load", function () {
  report("page=main");
  if (mode === "websocket") {
    socket = new WebSocket("ws://127.0.0.1:" + socketPort + "/");
    socket.onmessage = function (e) { JSRecv(e.data); };
    socket.onopen = reportClock;
    return;
  }
  if (mode === "startup" || !window.Zintar)
    return;
  if (mode === "frames" || mode === "hidden") {
    // The client's frames are never smaller than 1200 x 770: asked for at
    // that size, as the floor's windows are. In "hidden" each frame's page
    // hides its frame once it has loaded.
    for (var f = 1; f <= frames; ++f)
      send("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>bench " + f + "</DLGTIT><URL>frame.html?n=" + f +
           (mode === "hidden" ? "&hide=1" : "") + "</URL><XX>" + 20 * f + "</XX><YY>" + 20 * f + "</YY><WW>1200</WW><HH>770</HH></PKT>");
    return;
  }
  send("<PKT><GBN>9000</GBN><CMD>40</CMD><SVR>127.0.0.1</SVR><PORT>" + pushPort + "</PORT></PKT>");
  if (mode === "idle") {
    send("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>bench 1</DLGTIT><URL>frame.html?n=1</URL>" +
         "<XX>40</XX><YY>40</YY><WW>800</WW><HH>600</HH></PKT>");
    send("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>bench 2</DLGTIT><URL>frame.html?n=2</URL>" +
         "<XX>80</XX><YY>80</YY><WW>800</WW><HH>600</HH></PKT>");
    send("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>popup.html</URL><CLOSESEC>0</CLOSESEC>" +
         "<WW>300</WW><HH>200</HH></PKT>");
  }
  if (mode === "session")
    reportClock();
});
</script></body></html>)";

const char kOtherPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>bench</title></head>
<body><p>bench @NAME@</p><script>
function report(page) { fetch("/report?page=" + page + location.search.replace("?", "&"), {cache: "no-store"}); }
addEventListener("load", function () {
  report("@NAME@");
  if (!/[?&]hide=1/.test(location.search))
    return;
  // Told once the engine knows that the page is out of sight.
  document.addEventListener("visibilitychange", function () { if (document.hidden) report("hidden"); });
  Zintar.jsPacket("<PKT><GBN>9000</GBN><CMD>1</CMD><HIDE>1</HIDE></PKT>", "");
});
</script></body></html>)";

// The pages and the report listener, on one loopback origin: the program
// trusts its start page's origin only.
class BenchServer : public BenchPages
{
public:
    struct Report
    {
        double dAt = 0;
        QUrlQuery query;
    };

    BenchServer()
    {
        if (!m_socket.Listen())
            qFatal("no loopback port for the WebSocket");
    }

    // The references' way to the server, which their pages open themselves.
    WebSocketPushServer& Socket() { return m_socket; }
    void SetMode(const QString& strMode, int nFrames = 0)
    {
        m_mode = strMode;
        m_frames = nFrames;
        m_reports.clear();
    }
    // When the page named reported its load (0: not yet).
    const Report* Find(const QString& strPage, const QString& strN = QString()) const
    {
        for (const Report& report : m_reports) {
            if (report.query.queryItemValue(QStringLiteral("page")) == strPage
                && (strN.isEmpty() || report.query.queryItemValue(QStringLiteral("n")) == strN))
                return &report;
        }
        return nullptr;
    }

private:
    bool Answer(const HttpServer::Request& request, HttpServer::Response& response) override
    {
        response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
        if (request.path == QLatin1String("/report")) {
            m_reports.append(Report{NowMs(), QUrlQuery(request.query)});
            response.body = "ok";
        } else if (request.path == QLatin1String("/clock")) {
            response.body = QByteArray::number(NowMs(), 'f', 3);
        } else if (request.path == QLatin1String("/")) {
            response.contentType = "text/html; charset=utf-8";
            // What a returning user's profile keeps: a cookie, and a style sheet in the cache.
            response.headers.append(qMakePair(QByteArray("Set-Cookie"),
                                              QByteArray("visitor=bench; Max-Age=31536000; Path=/")));
            response.body = WithPushPort(kMainPage)
                                .replace("@MODE@", m_mode.toUtf8())
                                .replace("@FRAMES@", QByteArray::number(m_frames))
                                .replace("@SOCKETPORT@", QByteArray::number(m_socket.Port()));
        } else if (request.path == QLatin1String("/style.css")) {
            response.headers.clear();
            response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("max-age=31536000")));
            response.contentType = "text/css";
            response.body = QByteArray("body { font: 16px sans-serif; margin: 8px; }\n").repeated(200);
        } else if (request.path == QLatin1String("/frame.html") || request.path == QLatin1String("/popup.html")) {
            response.contentType = "text/html; charset=utf-8";
            const QByteArray name = request.path.mid(1).chopped(5).toUtf8();
            response.body = QByteArray(kOtherPage).replace("@NAME@", name);
        } else {
            response.status = 404;
            response.body = "not here";
        }
        return true;
    }

    WebSocketPushServer m_socket;
    QString m_mode;
    int m_frames = 0;
    QList<Report> m_reports;
};

struct Programs
{
    QString strZintar;
    QString strBaseline;
};

struct StartFigures
{
    QList<double> startMs;
    QList<double> returningMs;
    QList<double> pssMb;
    QList<double> ussMb;
};

// One start showing the main page alone, in the XDG folders of home: the
// time to the page's load, and the memory 2 s later. The program is then
// ended as a user ends it, so that it leaves its cookies and cache behind.
struct StartRun
{
    double dStartMs = 0;
    double dPssMb = 0;
    double dUssMb = 0;
};

// The program started on the main page alone, in the XDG folders of
// strHome (empty: fresh ones), once that page has loaded.
std::unique_ptr<BenchRun> StartMainPage(BenchServer& server, const QString& strProgram, const QStringList& arguments,
                                        const QString& strHome)
{
    server.SetMode(QStringLiteral("startup"));
    BenchRun::Options options;
    options.strHome = strHome;
    auto pRun = std::make_unique<BenchRun>(strProgram, arguments, options);
    if (!WaitFor([&] { return server.Find(QStringLiteral("main")); }, kLoadTimeoutMs))
        qFatal("%s: the main page did not load", qPrintable(strProgram));
    CheckPageSandbox(*pRun, strProgram);
    return pRun;
}

StartRun StartOnce(BenchServer& server, const QString& strProgram, const QStringList& arguments,
                   const QString& strHome)
{
    const std::unique_ptr<BenchRun> pRun = StartMainPage(server, strProgram, arguments, strHome);
    BenchRun& run = *pRun;
    StartRun figures;
    figures.dStartMs = server.Find(QStringLiteral("main"))->dAt - run.StartedAt();
    Pause(kSettleMs);
    const qint64 nPss = ProcessTreePssKb(run.Pid());
    if (nPss < 0)
        qFatal("the memory of %s's processes cannot be read", qPrintable(strProgram));
    figures.dPssMb = double(nPss) / 1024.0;
    figures.dUssMb = double(ProcessTreeUssKb(run.Pid())) / 1024.0;
    return figures;
}

// A first start in fresh folders, then a returning user's start in the same
// folders.
void MeasureStart(BenchServer& server, const QString& strProgram, const QStringList& arguments,
                  StartFigures& figures)
{
    QTemporaryDir home;
    const StartRun first = StartOnce(server, strProgram, arguments, home.path());
    figures.startMs.append(first.dStartMs);
    figures.pssMb.append(first.dPssMb);
    figures.ussMb.append(first.dUssMb);
    figures.returningMs.append(StartOnce(server, strProgram, arguments, home.path()).dStartMs);
}

// The time each thread ran between two readings, summed. A thread that
// ended in between is not in the second, and subtracting the sums would take
// all its time since it started off the window's; a thread that started in
// between ran all its time in the window.
qint64 TimeBetween(const QHash<QString, qint64>& before, const QHash<QString, qint64>& after)
{
    qint64 nTotal = 0;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        nTotal += it.value() - before.value(it.key(), 0);
    return nTotal;
}

// Where idle time goes: the threads that ran most in between, on stderr.
void NoteBusiestThreads(const QString& strLabel, const QHash<QString, qint64>& before,
                        const QHash<QString, qint64>& after)
{
    QList<QPair<qint64, QString>> used;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const qint64 nNs = it.value() - before.value(it.key(), 0);
        if (nNs > 0)
            used.append(qMakePair(nNs, it.key()));
    }
    std::sort(used.begin(), used.end(), std::greater<>());
    for (qsizetype i = 0; i < std::min<qsizetype>(used.size(), 12); ++i) {
        Note(QStringLiteral("%1 thread: %2 ms %3")
                 .arg(strLabel)
                 .arg(double(used[i].first) / 1e6, 0, 'f', 2)
                 .arg(used[i].second));
    }
}

// CPU time of the process tree over the next kIdleMs, in ms, with the
// threads that used most of it on stderr.
double MeasureCpuWindow(const BenchRun& run, const QString& strLabel, int nMs = kIdleMs)
{
    const qint64 nTicksBefore = ProcessTreeCpuMs(run.Pid());
    const QHash<QString, qint64> before = ProcessTreeThreadCpuNs(run.Pid());
    Pause(nMs);
    const QHash<QString, qint64> after = ProcessTreeThreadCpuNs(run.Pid());
    const double dMs = double(TimeBetween(before, after)) / 1e6;
    NoteBusiestThreads(strLabel, before, after);
    Note(QStringLiteral("%1: %2 ms on the CPU by thread, %3 ms by process clock ticks, %4 processes")
             .arg(strLabel)
             .arg(dMs, 0, 'f', 1)
             .arg(ProcessTreeCpuMs(run.Pid()) - nTicksBefore)
             .arg(ProcessTreePids(run.Pid()).size()));
    return dMs;
}

struct IdleFigures
{
    double dAfterLoadMs = 0;  // kSettleMs after the pages came up
    double dSettledMs = 0;    // kSettledMs after they came up
};

// CPU time of the process tree over kIdleMs once the four pages are up: just
// after the load, while the engine still tidies up after it, and once it has
// settled, as a program left open all day is.
IdleFigures MeasureIdle(BenchServer& server, const QString& strProgram, const QStringList& arguments, bool bZintar)
{
    server.SetMode(QStringLiteral("idle"));
    BenchRun run(strProgram, arguments);
    auto loaded = [&] {
        return server.Find(QStringLiteral("main")) && server.Find(QStringLiteral("frame"), QStringLiteral("1"))
            && server.Find(QStringLiteral("frame"), QStringLiteral("2")) && server.Find(QStringLiteral("popup"))
            && (!bZintar || server.Push().ClientCount() > 0);
    };
    if (!WaitFor(loaded, kLoadTimeoutMs)) {
        Note(QStringLiteral("%1: not every page came up (main %2, frame 1 %3, frame 2 %4, pop-up %5, push %6)")
                 .arg(strProgram)
                 .arg(bool(server.Find(QStringLiteral("main"))))
                 .arg(bool(server.Find(QStringLiteral("frame"), QStringLiteral("1"))))
                 .arg(bool(server.Find(QStringLiteral("frame"), QStringLiteral("2"))))
                 .arg(bool(server.Find(QStringLiteral("popup"))))
                 .arg(server.Push().ClientCount()));
    }
    CheckPageSandbox(run, strProgram);
    const QString strName = QFileInfo(strProgram).fileName();
    IdleFigures figures;
    Pause(kSettleMs);
    figures.dAfterLoadMs = MeasureCpuWindow(run, strName + QStringLiteral(" idle after load"));
    Pause(kSettledMs - kSettleMs - kIdleMs);
    figures.dSettledMs = MeasureCpuWindow(run, strName + QStringLiteral(" idle settled"));
    return figures;
}

// What the page's answers tell, whichever way they came: the client's
// through its bridge and push connection, a reference's through its page
// WebSocket.
struct PageAnswers
{
    QHash<int, double> echoPageAt;    // N -> page time at JSRecv()
    QHash<int, double> echoServerAt;  // N -> arrival here
    int count = -1;
    QString gaps;
    int burst = 0;
    double burstLastAt = 0;

    void Take(const QString& strText)
    {
        const double dAt = NowMs();
        const int nKind = TagOf(strText, "GBN").toInt();
        if (nKind == kEcho) {
            const int n = TagOf(strText, "N").toInt();
            echoPageAt.insert(n, TagOf(strText, "T").toDouble());
            echoServerAt.insert(n, dAt);
        } else if (nKind == kCountAnswer) {
            count = TagOf(strText, "C").toInt();
            gaps = TagOf(strText, "GAPS");
        } else if (nKind == kBurstPacket) {
            ++burst;
            burstLastAt = dAt;
        }
    }
};

using PushText = std::function<void(const QString&)>;

// The page's clock against this one: the server's reading must lie between
// the page's two, or the one-way figures mean nothing.
void NoteClockCheck(BenchServer& server, const QString& strLabel)
{
    if (!WaitFor([&] { return server.Find(QStringLiteral("clock")); }, 5000)) {
        Note(QStringLiteral("%1: the page did not report its clock").arg(strLabel));
        return;
    }
    const QUrlQuery& q = server.Find(QStringLiteral("clock"))->query;
    const double ta = q.queryItemValue(QStringLiteral("ta")).toDouble();
    const double ts = q.queryItemValue(QStringLiteral("ts")).toDouble();
    const double tb = q.queryItemValue(QStringLiteral("tb")).toDouble();
    Note(QStringLiteral("%1 clock check: page %2 ms before the server's reading, %3 ms after it%4")
             .arg(strLabel)
             .arg(ts - ta, 0, 'f', 3)
             .arg(tb - ts, 0, 'f', 3)
             .arg(ta <= ts + 0.2 && ts <= tb + 0.2 ? QString() : QStringLiteral(" -- CLOCKS DISAGREE")));
}

struct SessionFigures
{
    QList<double> toPage;
    QList<double> toServer;
    QList<double> roundTrip;
    double sendRate = 0;  // the page's sends reaching the server, per second
};

// One packet at a time, the next once the answer is in.
void MeasureEchoes(const PushText& push, PageAnswers& answers, const QString& strLabel, SessionFigures& figures)
{
    int nLost = 0;
    for (int i = 0; i < kWarmUpPackets + kLatencyPackets; ++i) {
        const double dSentAt = NowMs();
        push(QStringLiteral("<PKT><GBN>%1</GBN><N>%2</N></PKT>").arg(kEcho).arg(i));
        if (!WaitFor([&] { return answers.echoServerAt.contains(i); }, kReplyTimeoutMs)) {
            ++nLost;
            continue;
        }
        if (i >= kWarmUpPackets) {
            figures.toPage.append(answers.echoPageAt.value(i) - dSentAt);
            figures.toServer.append(answers.echoServerAt.value(i) - answers.echoPageAt.value(i));
            figures.roundTrip.append(answers.echoServerAt.value(i) - dSentAt);
        }
        Pause(1);
    }
    if (!figures.toPage.isEmpty()) {
        // Neither leg can be negative, so the smallest of each bounds how far
        // the page's clock may be off this one.
        Note(QStringLiteral("%1: the page's clock lies within %2 .. %3 ms of this one (the smallest time of each leg)")
                 .arg(strLabel)
                 .arg(-*std::min_element(figures.toServer.cbegin(), figures.toServer.cend()), 0, 'f', 3)
                 .arg(*std::min_element(figures.toPage.cbegin(), figures.toPage.cend()), 0, 'f', 3));
    }
    if (nLost)
        Note(QStringLiteral("%1: %2 of %3 echo packets got no answer").arg(strLabel).arg(nLost).arg(kWarmUpPackets + kLatencyPackets));
}

// The page sends as fast as it can; the time runs from the request to the
// last packet at the server.
void MeasureSendRate(const PushText& push, PageAnswers& answers, const QString& strLabel, SessionFigures& figures)
{
    Pause(500);
    const double dAskedAt = NowMs();
    push(QStringLiteral("<PKT><GBN>%1</GBN><COUNT>%2</COUNT></PKT>").arg(kBurstQuery).arg(kBurstCalls));
    WaitFor([&] { return answers.burst == kBurstCalls; }, kBurstTimeoutMs);
    if (answers.burst != kBurstCalls)
        Note(QStringLiteral("%1: only %2 of %3 burst packets reached the server").arg(strLabel).arg(answers.burst).arg(kBurstCalls));
    figures.sendRate = answers.burst > 0 ? answers.burst / ((answers.burstLastAt - dAskedAt) / 1000.0) : 0.0;
}

// A steady stream, each packet when it is due: the share that reached the page.
double MeasureStream(const PushText& push, PageAnswers& answers)
{
    Pause(500);
    const int nStreamPackets = kStreamRate * kStreamMs / 1000;
    int nSent = 0;
    int nLargestBatch = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pacer, &QTimer::timeout, [&] {
        const qint64 nDue = std::min<qint64>(nStreamPackets, clock.elapsed() * kStreamRate / 1000 + 1);
        nLargestBatch = std::max<int>(nLargestBatch, int(nDue - nSent));
        for (; nSent < nDue; ++nSent)
            push(QStringLiteral("<PKT><GBN>%1</GBN><N>%2</N></PKT>").arg(kStream).arg(nSent));
        if (nSent == nStreamPackets)
            pacer.stop();
    });
    pacer.start(1);
    WaitFor([&] { return nSent == nStreamPackets; }, kStreamMs + 5000);
    pacer.stop();
    const double dStreamMs = double(clock.elapsed());
    Pause(2000);  // what is still queued reaches the page
    for (int nAsk = 0; nAsk < 3 && answers.count < 0; ++nAsk) {
        push(QStringLiteral("<PKT><GBN>%1</GBN></PKT>").arg(kCountQuery));
        WaitFor([&] { return answers.count >= 0; }, 3000);
    }
    if (dStreamMs > kStreamMs * 1.05)
        Note(QStringLiteral("the stream took %1 ms instead of %2").arg(dStreamMs).arg(kStreamMs));
    if (!answers.gaps.isEmpty())
        Note(QStringLiteral("stream packets missing (first:count): %1; largest send batch %2").arg(answers.gaps).arg(nLargestBatch));
    return answers.count < 0 ? 0.0 : 100.0 * answers.count / nSent;
}

// The client: its main page through the bridge and the push connection.
SessionFigures MeasureClientSession(BenchServer& server, const Programs& programs, double& dStreamShare)
{
    server.SetMode(QStringLiteral("session"));
    PushServer& push = server.Push();
    PageAnswers answers;
    const QMetaObject::Connection connection =
        QObject::connect(&push, &PushServer::PacketReceived, [&](const QString& strText) { answers.Take(strText); });
    const PushText pushText = [&](const QString& strText) { push.Push(strText); };

    BenchRun run(programs.strZintar, {QStringLiteral("--start-url"), server.BaseUrl()});
    if (!WaitFor([&] { return server.Find(QStringLiteral("main")) && push.ClientCount() > 0; }, kLoadTimeoutMs))
        qFatal("the program did not connect to the push server");
    CheckPageSandbox(run, programs.strZintar);
    NoteClockCheck(server, QStringLiteral("zintar"));
    SessionFigures figures;
    MeasureEchoes(pushText, answers, QStringLiteral("zintar"), figures);
    dStreamShare = MeasureStream(pushText, answers);
    MeasureSendRate(pushText, answers, QStringLiteral("zintar"), figures);
    QObject::disconnect(connection);
    return figures;
}

// A reference already started on the WebSocket page: the same packets over
// the page's own WebSocket.
SessionFigures MeasureSocketPage(BenchServer& server, const QString& strLabel)
{
    WebSocketPushServer& socket = server.Socket();
    PageAnswers answers;
    const QMetaObject::Connection connection = QObject::connect(
        &socket, &WebSocketPushServer::PacketReceived, [&](const QString& strText) { answers.Take(strText); });
    const PushText pushText = [&](const QString& strText) { socket.Push(strText); };
    if (!WaitFor([&] { return server.Find(QStringLiteral("main")) && socket.ClientCount() > 0; }, kLoadTimeoutMs))
        qFatal("%s: the page did not open its WebSocket", qPrintable(strLabel));
    NoteClockCheck(server, strLabel);
    SessionFigures figures;
    MeasureEchoes(pushText, answers, strLabel, figures);
    MeasureSendRate(pushText, answers, strLabel, figures);
    QObject::disconnect(connection);
    return figures;
}

// The client's figure, then the references' beside it: NAME_baseline_websocket
// and NAME_chromium_websocket, each with its ratio to the bare engine's.
void PrintWithReferences(const char* name, double dValue, const char* unit, const char* goal, double dFloor,
                         std::optional<double> chromium)
{
    Print(name, dValue, unit, dFloor > 0 ? dValue / dFloor : 0.0, goal);
    Print(qPrintable(QStringLiteral("%1_baseline_websocket").arg(QLatin1String(name))), dFloor, unit, 1.0);
    if (chromium)
        Print(qPrintable(QStringLiteral("%1_chromium_websocket").arg(QLatin1String(name))), *chromium, unit,
              dFloor > 0 ? *chromium / dFloor : 0.0);
}

// Latency both ways and throughput: the client, then the bare engine and
// Chromium (when there is a display for it) on a page that talks to the
// same server through a WebSocket.
void MeasureSession(BenchServer& server, const Programs& programs, const XServer* pDisplay)
{
    double dStreamShare = 0;
    const SessionFigures zintar = MeasureClientSession(server, programs, dStreamShare);
    SessionFigures floor;
    {
        server.SetMode(QStringLiteral("websocket"));
        BenchRun run(programs.strBaseline, {server.BaseUrl()});
        floor = MeasureSocketPage(server, QStringLiteral("baseline"));
        CheckPageSandbox(run, programs.strBaseline);
    }
    std::optional<SessionFigures> chromium;
    if (pDisplay) {
        server.SetMode(QStringLiteral("websocket"));
        ChromiumApp app(*pDisplay, server.BaseUrl());
        chromium = MeasureSocketPage(server, QStringLiteral("chromium"));
        CheckPageSandbox(app.Run(), ChromiumApp::Program());
    }
    using Figure = std::function<double(const SessionFigures&)>;
    const auto print = [&](const char* name, const char* unit, const char* goal, const Figure& figure) {
        PrintWithReferences(name, figure(zintar), unit, goal, figure(floor),
                            chromium ? std::optional<double>(figure(*chromium)) : std::nullopt);
    };
    // A packet for a page that is ready is handed over at once, not at a tick.
    print("push_to_jsrecv_median", "ms", "<=0.3", [](const SessionFigures& f) { return Median(f.toPage); });
    print("push_to_jsrecv_p99", "ms", "<=0.6", [](const SessionFigures& f) { return Percentile(f.toPage, 0.99); });
    print("jspacket_to_server_median", "ms", nullptr, [](const SessionFigures& f) { return Median(f.toServer); });
    Print("jspacket_to_server_median_over_websocket", Median(zintar.toServer) - Median(floor.toServer), "ms",
          std::nullopt, "<=0.05");
    print("jspacket_to_server_p99", "ms", "<=2", [](const SessionFigures& f) { return Percentile(f.toServer, 0.99); });
    print("push_roundtrip_median", "ms", nullptr, [](const SessionFigures& f) { return Median(f.roundTrip); });
    print("push_roundtrip_p99", "ms", nullptr, [](const SessionFigures& f) { return Percentile(f.roundTrip, 0.99); });
    Print("stream_delivered", dStreamShare, "%", std::nullopt, "100");
    print("jspacket_to_server_rate", "calls/s", ">=75000", [](const SessionFigures& f) { return f.sendRate; });
}

QString Runs(const QList<double>& values)
{
    QStringList shown;
    for (double dValue : values)
        shown.append(QString::number(dValue, 'f', 1));
    return shown.join(QLatin1Char(' '));
}

// What the client asks of the engine beyond a plain window, for the floor
// to ask too: the scripts it gives its frames, in the same script worlds,
// and spell checking in its languages. The engine throws its stored spell
// checking settings away at every start; set again, they are written back to
// the profile's preferences about ten seconds later, on every start.
class EngineUse
{
public:
    EngineUse()
    {
        m_arguments = {QStringLiteral("--inject"), Write(QStringLiteral("object.js"), WebProfile::ObjectScript()),
                       QStringLiteral("--inject-isolated"), Write(QStringLiteral("bridge.js"), WebProfile::BridgeScript()),
                       QStringLiteral("--spell-check"),
                       AppSettings::DefaultSpellCheckLanguages().join(QLatin1Char(','))};
    }
    // The floor's options before its size and address.
    const QStringList& Arguments() const { return m_arguments; }

private:
    QString Write(const QString& strName, const QString& strText)
    {
        const QString strScript = m_folder.filePath(strName);
        QFile file(strScript);
        if (!file.open(QIODevice::WriteOnly) || file.write(strText.toUtf8()) < 0)
            qFatal("cannot write %s", qPrintable(strScript));
        return strScript;
    }

    QTemporaryDir m_folder;
    QStringList m_arguments;
};

void MeasureStarts(BenchServer& server, const Programs& programs, const QStringList& zintarArgs)
{
    // The floor keeps its profile on disk, as the client must (the engine's
    // default profile keeps nothing there and starts with less to open), and
    // its window has the client's main window's size: the memory of a
    // window's pictures grows with its area.
    // The same floor asking of the engine what the client asks (EngineUse)
    // tells on stderr that share of the client's start and memory.
    const QStringList floorArgs{QStringLiteral("--named-profile"), QStringLiteral("1200x770"), server.BaseUrl()};
    const EngineUse engineUse;
    const QStringList usingArgs = engineUse.Arguments() + floorArgs;
    StartFigures zintar, baseline, using_;
    for (int i = 0; i < kStartRuns; ++i) {
        MeasureStart(server, programs.strZintar, zintarArgs, zintar);
        MeasureStart(server, programs.strBaseline, floorArgs, baseline);
        MeasureStart(server, programs.strBaseline, usingArgs, using_);
    }
    Note(QStringLiteral("first start runs (ms): zintar %1; baseline %2; baseline with the client's scripts and spell check %3")
             .arg(Runs(zintar.startMs), Runs(baseline.startMs), Runs(using_.startMs)));
    Note(QStringLiteral("returning start runs (ms): zintar %1; baseline %2; baseline with the client's scripts and spell check %3")
             .arg(Runs(zintar.returningMs), Runs(baseline.returningMs), Runs(using_.returningMs)));
    Note(QStringLiteral("zintar against the baseline with the client's scripts and spell check: first start %1, "
                        "returning %2, PSS %3 MB over it")
             .arg(Median(zintar.startMs) / Median(using_.startMs), 0, 'f', 3)
             .arg(Median(zintar.returningMs) / Median(using_.returningMs), 0, 'f', 3)
             .arg(Median(zintar.pssMb) - Median(using_.pssMb), 0, 'f', 1));
    const double dStart = Median(zintar.startMs), dStartFloor = Median(baseline.startMs);
    Print("startup_zintar", dStart, "ms", dStart / dStartFloor, "<=1.0");
    Print("startup_baseline", dStartFloor, "ms", 1.0);
    const double dReturning = Median(zintar.returningMs), dReturningFloor = Median(baseline.returningMs);
    Print("startup_returning_zintar", dReturning, "ms", dReturning / dReturningFloor, "<=1.0");
    Print("startup_returning_baseline", dReturningFloor, "ms", 1.0);
    const double dPss = Median(zintar.pssMb), dPssFloor = Median(baseline.pssMb);
    Print("pss_zintar", dPss, "MB", dPss / dPssFloor);
    Print("pss_baseline", dPssFloor, "MB", 1.0);
    Print("pss_over_baseline", dPss - dPssFloor, "MB", std::nullopt, "<=0");
    // PSS shrinks when other programs on the machine map the same libraries;
    // the private part does not.
    const double dUss = Median(zintar.ussMb), dUssFloor = Median(baseline.ussMb);
    Print("uss_zintar", dUss, "MB", dUss / dUssFloor);
    Print("uss_baseline", dUssFloor, "MB", 1.0);
}

struct WindowsFigures
{
    double pssMb = 0;
    double idleMs = 0;  // CPU of the tree over kWindowsIdleMs
};

// Once every window is up: the tree's PSS kSettleMs later, with where it is
// on stderr, then its CPU over the next kWindowsIdleMs.
WindowsFigures MeasureWindowsOf(BenchRun& run, const QString& strName, int nWindows)
{
    Pause(kSettleMs);
    const qint64 nPss = ProcessTreePssKb(run.Pid());
    if (nPss < 0)
        qFatal("the memory of %s's processes cannot be read", qPrintable(strName));
    // Where the memory is: the program's own process, the renderers, the rest.
    QStringList kinds;
    const QMap<QString, qint64> byKind = ProcessTreePssByKindKb(run.Pid());
    for (auto it = byKind.cbegin(); it != byKind.cend(); ++it)
        kinds.append(QStringLiteral("%1 %2").arg(it.key()).arg(double(it.value()) / 1024.0, 0, 'f', 1));
    // The program's own private memory too: its windows' buffers are
    // private, and PSS moves with the other programs that share the libraries.
    Note(QStringLiteral("%1 with %2 windows: %3 processes, %4 MB PSS (%5; main's private %6 MB)")
             .arg(strName)
             .arg(nWindows)
             .arg(ProcessTreePids(run.Pid()).size())
             .arg(double(nPss) / 1024.0, 0, 'f', 1)
             .arg(kinds.join(QStringLiteral(", ")))
             .arg(double(ProcessUssKb(run.Pid())) / 1024.0, 0, 'f', 1));
    WindowsFigures figures;
    figures.pssMb = double(nPss) / 1024.0;
    figures.idleMs = MeasureCpuWindow(run, QStringLiteral("%1 idle with %2 windows").arg(strName).arg(nWindows), kWindowsIdleMs);
    return figures;
}

// Whether the main page and frames 1 .. nWindows - 1 have reported their load.
bool WindowsLoaded(const BenchServer& server, int nWindows)
{
    if (!server.Find(QStringLiteral("main")))
        return false;
    for (int n = 1; n < nWindows; ++n) {
        if (!server.Find(QStringLiteral("frame"), QString::number(n)))
            return false;
    }
    return true;
}

// nWindows of the service's pages: the client's main window opens
// nWindows - 1 frames, the floor opens as many windows.
WindowsFigures MeasureWindows(BenchServer& server, const QString& strProgram, const QStringList& arguments, int nWindows)
{
    server.SetMode(QStringLiteral("frames"), nWindows - 1);
    BenchRun run(strProgram, arguments);
    if (!WaitFor([&] { return WindowsLoaded(server, nWindows); }, kLoadTimeoutMs))
        qFatal("%s: not every one of %d windows came up", qPrintable(strProgram), nWindows);
    CheckPageSandbox(run, strProgram);
    return MeasureWindowsOf(run, QFileInfo(strProgram).fileName(), nWindows);
}

// The same in Chromium: an --app window on the main page, then one on
// each frame's page, as a user opens them one after another.
WindowsFigures MeasureChromiumWindows(BenchServer& server, const XServer& display, int nWindows)
{
    server.SetMode(QStringLiteral("frames"), nWindows - 1);
    const QString strBase = server.BaseUrl();
    ChromiumApp app(display, strBase);
    if (!WaitFor([&] { return server.Find(QStringLiteral("main")); }, kLoadTimeoutMs))
        qFatal("chromium: the main page did not load");
    for (int n = 1; n < nWindows; ++n) {
        if (!app.OpenWindow(strBase + QStringLiteral("frame.html?n=%1").arg(n)))
            qFatal("chromium: the start for window %d did not hand over to the running browser", n + 1);
    }
    if (!WaitFor([&] { return WindowsLoaded(server, nWindows); }, kLoadTimeoutMs))
        qFatal("chromium: not every one of %d windows came up", nWindows);
    CheckPageSandbox(app.Run(), ChromiumApp::Program());
    return MeasureWindowsOf(app.Run(), QStringLiteral("chromium"), nWindows);
}

double MedianOf(const QList<WindowsFigures>& runs, double WindowsFigures::*figure)
{
    QList<double> values;
    for (const WindowsFigures& run : runs)
        values.append(run.*figure);
    return Median(values);
}

// 1 to 32 windows of the service's pages in the client, the floor and
// Chromium (when there is a display for it), alternately: the tree's memory
// and idle CPU at each count, and what each window past the first adds.
void MeasureFrames(BenchServer& server, const Programs& programs, const QStringList& zintarArgs, const XServer* pDisplay)
{
    const QString strBase = server.BaseUrl();
    QMap<int, QList<WindowsFigures>> zintar, baseline, chromium;
    for (int i = 0; i < kFrameRuns; ++i) {
        for (int nWindows : kFrameCounts) {
            // Every window as large as the client's (its frames' minimum size):
            // a window's buffers in the program's own process grow with its
            // pixels, and the figure compares windows, not sizes.
            QStringList floorArgs{QStringLiteral("1200x770"), strBase};
            for (int n = 1; n < nWindows; ++n)
                floorArgs.append(strBase + QStringLiteral("frame.html?n=%1").arg(n));
            zintar[nWindows].append(MeasureWindows(server, programs.strZintar, zintarArgs, nWindows));
            baseline[nWindows].append(MeasureWindows(server, programs.strBaseline, floorArgs, nWindows));
            if (pDisplay)
                chromium[nWindows].append(MeasureChromiumWindows(server, *pDisplay, nWindows));
        }
    }
    const auto print = [&](const QString& strName, double WindowsFigures::*figure, const char* unit, int nWindows,
                           const char* goal) {
        const double dValue = MedianOf(zintar[nWindows], figure), dFloor = MedianOf(baseline[nWindows], figure);
        Print(qPrintable(strName.arg(QStringLiteral("zintar"))), dValue, unit, dFloor > 0 ? dValue / dFloor : 0.0, goal);
        Print(qPrintable(strName.arg(QStringLiteral("baseline"))), dFloor, unit, 1.0);
        if (pDisplay) {
            const double dChromium = MedianOf(chromium[nWindows], figure);
            Print(qPrintable(strName.arg(QStringLiteral("chromium"))), dChromium, unit, dFloor > 0 ? dChromium / dFloor : 0.0);
        }
    };
    for (int nWindows : kFrameCounts) {
        print(QStringLiteral("pss_frames_%1_%2").arg(nWindows), &WindowsFigures::pssMb, "MB", nWindows, nullptr);
        print(QStringLiteral("idle_cpu_frames_%1_%2").arg(nWindows), &WindowsFigures::idleMs, "ms/5s", nWindows,
              nWindows == kIdleGoalWindows ? "<=1.1" : nullptr);
    }
    const int nFirst = kFrameCounts[0], nLast = kFrameCounts[std::size(kFrameCounts) - 1];
    const auto perWindow = [&](const QMap<int, QList<WindowsFigures>>& runs) {
        return (MedianOf(runs[nLast], &WindowsFigures::pssMb) - MedianOf(runs[nFirst], &WindowsFigures::pssMb))
            / (nLast - nFirst);
    };
    const double dPerWindow = perWindow(zintar), dPerWindowFloor = perWindow(baseline);
    Print("pss_per_frame_zintar", dPerWindow, "MB", dPerWindowFloor > 0 ? dPerWindow / dPerWindowFloor : 0.0);
    Print("pss_per_frame_baseline", dPerWindowFloor, "MB", 1.0);
    Print("pss_per_frame_over_baseline", dPerWindow - dPerWindowFloor, "MB", std::nullopt, "<=3");
    if (pDisplay) {
        const double dPerWindowChromium = perWindow(chromium);
        Print("pss_per_frame_chromium", dPerWindowChromium, "MB",
              dPerWindowFloor > 0 ? dPerWindowChromium / dPerWindowFloor : 0.0);
        Print("pss_per_frame_over_chromium", dPerWindow - dPerWindowChromium, "MB", std::nullopt, "<=0");
    }
}

// The program's own process, without its page processes, once the main
// window and nFrames frames of the service's pages are up (the floor:
// nFrames + 1 windows), every window 1200 x 770. With bHidden each frame's
// page has hidden its frame, and the engine has told the page so.
struct OwnMemory
{
    double dPssMb = 0;
    double dUssMb = 0;
};

OwnMemory MeasureOwnMemory(BenchServer& server, const QString& strProgram, const QStringList& arguments, int nFrames,
                           bool bHidden)
{
    server.SetMode(bHidden ? QStringLiteral("hidden") : QStringLiteral("frames"), nFrames);
    BenchRun run(strProgram, arguments);
    auto up = [&] {
        if (!server.Find(QStringLiteral("main")))
            return false;
        for (int n = 1; n <= nFrames; ++n) {
            if (!server.Find(bHidden ? QStringLiteral("hidden") : QStringLiteral("frame"), QString::number(n)))
                return false;
        }
        return true;
    };
    if (!WaitFor(up, kLoadTimeoutMs))
        qFatal("%s: not every one of %d frames came up%s", qPrintable(strProgram), nFrames, bHidden ? " and hid" : "");
    CheckPageSandbox(run, strProgram);
    Pause(kSettleMs);
    const qint64 nPss = ProcessTreePssByKindKb(run.Pid()).value(QStringLiteral("main"), -1);
    const qint64 nUss = ProcessUssKb(run.Pid());
    if (nPss < 0 || nUss < 0)
        qFatal("the memory of %s's own process cannot be read", qPrintable(strProgram));
    const OwnMemory memory{double(nPss) / 1024.0, double(nUss) / 1024.0};
    Note(QStringLiteral("%1 with %2 windows, %3: own process %4 MB PSS, %5 MB private")
             .arg(QFileInfo(strProgram).fileName())
             .arg(nFrames + 1)
             .arg(bHidden ? QStringLiteral("the frames hidden") : QStringLiteral("all shown"))
             .arg(memory.dPssMb, 0, 'f', 1)
             .arg(memory.dUssMb, 0, 'f', 1));
    return memory;
}

// What a window past the first adds to the program's own process, shown
// and hidden, against what a shown window adds to the floor's.
void MeasureHidden(BenchServer& server, const Programs& programs, const QStringList& zintarArgs)
{
    constexpr int kFrames = 5;
    const QString strBase = server.BaseUrl();
    QStringList floorArgs{QStringLiteral("1200x770"), strBase};
    const QStringList oneFloorArgs = floorArgs;
    for (int n = 1; n <= kFrames; ++n)
        floorArgs.append(strBase + QStringLiteral("frame.html?n=%1").arg(n));
    QList<double> shown, hidden, floor, shownUss, hiddenUss, floorUss;
    for (int i = 0; i < kFrameRuns; ++i) {
        const OwnMemory one = MeasureOwnMemory(server, programs.strZintar, zintarArgs, 0, false);
        const OwnMemory allShown = MeasureOwnMemory(server, programs.strZintar, zintarArgs, kFrames, false);
        const OwnMemory framesHidden = MeasureOwnMemory(server, programs.strZintar, zintarArgs, kFrames, true);
        const OwnMemory floorOne = MeasureOwnMemory(server, programs.strBaseline, oneFloorArgs, 0, false);
        const OwnMemory floorAll = MeasureOwnMemory(server, programs.strBaseline, floorArgs, kFrames, false);
        shown.append((allShown.dPssMb - one.dPssMb) / kFrames);
        hidden.append((framesHidden.dPssMb - one.dPssMb) / kFrames);
        floor.append((floorAll.dPssMb - floorOne.dPssMb) / kFrames);
        shownUss.append((allShown.dUssMb - one.dUssMb) / kFrames);
        hiddenUss.append((framesHidden.dUssMb - one.dUssMb) / kFrames);
        floorUss.append((floorAll.dUssMb - floorOne.dUssMb) / kFrames);
    }
    Note(QStringLiteral("own process per window runs (MB PSS): shown %1; hidden %2; baseline %3")
             .arg(Runs(shown), Runs(hidden), Runs(floor)));
    const double dShown = Median(shown), dHidden = Median(hidden), dFloor = Median(floor);
    Print("pss_own_per_shown_window_zintar", dShown, "MB", dFloor > 0 ? dShown / dFloor : 0.0, "<=1");
    Print("pss_own_per_hidden_window_zintar", dHidden, "MB", dFloor > 0 ? dHidden / dFloor : 0.0, "<=2");
    Print("pss_own_per_window_baseline", dFloor, "MB", 1.0);
    // Private memory moves less with what else maps the engine's libraries.
    const double dFloorUss = Median(floorUss);
    Print("uss_own_per_shown_window_zintar", Median(shownUss), "MB", dFloorUss > 0 ? Median(shownUss) / dFloorUss : 0.0);
    Print("uss_own_per_hidden_window_zintar", Median(hiddenUss), "MB", dFloorUss > 0 ? Median(hiddenUss) / dFloorUss : 0.0);
    Print("uss_own_per_window_baseline", dFloorUss, "MB", 1.0);
}

// The medians of the client's and the floor's idle runs, and their ratio.
void PrintIdle(const char* name, const char* floorName, const QList<double>& values, const QList<double>& floorValues,
               const char* goal = "<=1.2")
{
    const double dValue = Median(values), dFloor = Median(floorValues);
    Print(name, dValue, "ms/10s", dFloor > 0 ? dValue / dFloor : 0.0, goal);
    Print(floorName, dFloor, "ms/10s", 1.0);
}

// CPU time of the tree over kIdleMs, kSettleMs after the main page alone
// has loaded, in the XDG folders of strHome (empty: fresh ones).
double MeasureIdleMain(BenchServer& server, const QString& strProgram, const QStringList& arguments,
                       const QString& strHome, const QString& strLabel)
{
    const std::unique_ptr<BenchRun> pRun = StartMainPage(server, strProgram, arguments, strHome);
    Pause(kSettleMs);
    return MeasureCpuWindow(*pRun, QStringLiteral("%1 idle, main window alone, %2").arg(QFileInfo(strProgram).fileName(), strLabel));
}

// A first start's runs, and those of the returning start in its folders.
struct IdleMainRuns
{
    QList<double> first;
    QList<double> returning;

    QList<double>& Of(bool bReturning) { return bReturning ? returning : first; }
};

void MeasureIdleMains(BenchServer& server, const Programs& programs, const QStringList& zintarArgs)
{
    // The floor is what the client must at least be: one window of the main
    // window's size on a profile kept on disk (the engine writes such a
    // profile's first stores about ten seconds after its start, inside the
    // window; a returning user's start has them already). The same floor
    // asking of the engine what the client asks tells on stderr that share
    // from the rest of the client.
    const QStringList floorArgs{QStringLiteral("--named-profile"), QStringLiteral("1200x770"), server.BaseUrl()};
    const EngineUse engineUse;
    const QStringList scriptedArgs = engineUse.Arguments() + floorArgs;
    IdleMainRuns zintar, floor, scripted;
    for (int i = 0; i < kIdleRuns; ++i) {
        QTemporaryDir zintarHome, floorHome, scriptedHome;
        for (const bool bReturning : {false, true}) {
            const QString strLabel = bReturning ? QStringLiteral("returning") : QStringLiteral("first start");
            zintar.Of(bReturning).append(MeasureIdleMain(server, programs.strZintar, zintarArgs, zintarHome.path(), strLabel));
            floor.Of(bReturning).append(MeasureIdleMain(server, programs.strBaseline, floorArgs, floorHome.path(), strLabel));
            scripted.Of(bReturning).append(MeasureIdleMain(server, programs.strBaseline, scriptedArgs, scriptedHome.path(),
                                                           QStringLiteral("with the client's scripts and spell check, ") + strLabel));
        }
    }
    Note(QStringLiteral("idle runs, main window alone, first start (ms/10s): zintar %1; baseline %2; "
                        "baseline with the client's scripts and spell check %3")
             .arg(Runs(zintar.first), Runs(floor.first), Runs(scripted.first)));
    Note(QStringLiteral("idle runs, main window alone, returning (ms/10s): zintar %1; baseline %2; "
                        "baseline with the client's scripts and spell check %3")
             .arg(Runs(zintar.returning), Runs(floor.returning), Runs(scripted.returning)));
    Note(QStringLiteral("zintar against the baseline with the client's scripts and spell check: first start %1, returning %2")
             .arg(Median(zintar.first) / Median(scripted.first), 0, 'f', 3)
             .arg(Median(zintar.returning) / Median(scripted.returning), 0, 'f', 3));
    PrintIdle("idle_cpu_main_zintar", "idle_cpu_main_baseline", zintar.first, floor.first, "<=1.1");
    PrintIdle("idle_cpu_main_returning_zintar", "idle_cpu_main_returning_baseline", zintar.returning, floor.returning,
              "<=1.1");
}

void MeasureIdles(BenchServer& server, const Programs& programs, const QStringList& zintarArgs)
{
    const QString strBase = server.BaseUrl();
    const QStringList floorArgs{strBase, strBase + QStringLiteral("frame.html?n=1"),
                                strBase + QStringLiteral("frame.html?n=2"), strBase + QStringLiteral("popup.html")};
    // A few milliseconds in ten seconds vary from run to run by a third:
    // the median of a few runs, alternately.
    QList<double> afterLoad, afterLoadFloor, settled, settledFloor;
    for (int i = 0; i < kIdleRuns; ++i) {
        const IdleFigures idle = MeasureIdle(server, programs.strZintar, zintarArgs, true);
        const IdleFigures floor = MeasureIdle(server, programs.strBaseline, floorArgs, false);
        afterLoad.append(idle.dAfterLoadMs);
        afterLoadFloor.append(floor.dAfterLoadMs);
        settled.append(idle.dSettledMs);
        settledFloor.append(floor.dSettledMs);
    }
    PrintIdle("idle_cpu_zintar", "idle_cpu_baseline", afterLoad, afterLoadFloor);
    PrintIdle("idle_cpu_settled_zintar", "idle_cpu_settled_baseline", settled, settledFloor);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Programs programs{QDir(app.applicationDirPath()).filePath(QStringLiteral("zintar")),
                      QDir(app.applicationDirPath()).filePath(QStringLiteral("zintar-baseline"))};
    const QStringList args = app.arguments();
    QString strOnly;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--zintar"))
            programs.strZintar = args[i + 1];
        else if (args[i] == QLatin1String("--baseline"))
            programs.strBaseline = args[i + 1];
        else if (args[i] == QLatin1String("--only"))
            strOnly = args[i + 1];
    }
    auto wanted = [&](const char* part) { return strOnly.isEmpty() || strOnly == QLatin1String(part); };

    BenchServer server;
    const QStringList zintarArgs{QStringLiteral("--start-url"), server.BaseUrl()};

    if (wanted("start"))
        MeasureStarts(server, programs, zintarArgs);
    if (wanted("idle-main"))
        MeasureIdleMains(server, programs, zintarArgs);
    if (wanted("idle"))
        MeasureIdles(server, programs, zintarArgs);
    // Chromium, the second reference, opens its windows on a private X
    // server; without either its lines are left out, and the output says so.
    XServer display;
    const XServer* pDisplay = nullptr;
    if (wanted("frames") || wanted("session")) {
        if (ChromiumApp::Program().isEmpty())
            Remark(QStringLiteral("chromium is not installed (apt-get install chromium): the Chromium lines are left out"));
        else if (!display.Start())
            Remark(QStringLiteral("no X server for Chromium (Xvfb, package xvfb): the Chromium lines are left out"));
        else
            pDisplay = &display;
    }
    if (wanted("frames"))
        MeasureFrames(server, programs, zintarArgs, pDisplay);
    if (wanted("session"))
        MeasureSession(server, programs, pDisplay);
    if (wanted("hidden"))
        MeasureHidden(server, programs, zintarArgs);
    return 0;
}

