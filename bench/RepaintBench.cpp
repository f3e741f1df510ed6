// repaintbench: pages that change, the client against the floor with as many
// windows on the same pages, on a real X session (run it through
// bench/run-repaint.sh, which starts one). For each load and rendering path,
// three runs of each program, alternately:
//   repaint_LOAD_PATH_cpu_zintar / _baseline   CPU of the process tree over the window, in s
//   repaint_LOAD_PATH_ui_zintar / _baseline    CPU of the program's UI thread alone over the window, in s
//   repaint_LOAD_PATH_pss_zintar / _baseline   whole-tree PSS at the end of the window, in MB
//   repaint_LOAD_PATH_growth_zintar / _baseline PSS at the end minus PSS 20 s in, in MB
//   repaint_LOAD_PATH_main_uss_zintar          the client's own process (USS) at the end, in MB
//   repaint_LOAD_PATH_delivered                share of the pushed packets that reached JSRecv() in every window
// The figure is the median of the runs; the ratio is to the floor's median.
// With --soak SECONDS, one long run of the client alone on the first load and
// path: its PSS every 10 s, and how far it strays from its value at 60 s.
//
// Every window is 1200 x 770, for both programs: the client's frames are
// never smaller (asked for 800 x 600, they were 1200 x 770 beside the
// floor's 800 x 600, and the client drew 1.47 times the pixels). The client gets its packets from the push server; the floor has
// no push connection, so its pages make the same packets themselves at the
// same rate and treat them alike.
//
// repaintbench [--zintar PATH] [--baseline PATH] [--loads a,b] [--paths a,b]
//              [--cpus 0,1] [--seconds N] [--runs N] [--soak SECONDS [--soak-of baseline]]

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
#include <QFile>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr int kLoadTimeoutMs = 60000;
constexpr int kWarmUpMs = 2000;
constexpr int kSampleMs = 10000;
constexpr int kGrowthFromMs = 20000;
constexpr int kSoakReferenceMs = 60000;
constexpr int kCountQuery = 9103;

struct Load
{
    const char* name;
    int nWindows;      // 1 (the main window) or 3 (and two frames)
    int nRate;         // packets a second pushed to every window
    const char* action;  // what a page does with a packet: append, keep (the newest 200 lines), none
    int nTextMs;       // >0: the page changes a line of text this often
};

const Load kLoads[] = {
    {"append20", 3, 20, "append", 0},
    {"keep200", 3, 20, "keep", 0},
    {"append200", 3, 200, "append", 0},
    {"still200", 3, 200, "none", 0},
    {"text5", 3, 0, "none", 5},
    {"text50", 3, 0, "none", 50},
    {"text250", 3, 0, "none", 250},
    {"single200", 1, 200, "append", 0},
    {"single250", 1, 0, "none", 250},
};

// Every window shows this page; the query says its part and its load.
const char kPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>repaint</title></head>
<body><p id="line">-</p><div id="log"></div><script>
var q = new URLSearchParams(location.search);
var role = q.get("role"), action = q.get("action"), rate = +q.get("rate"), textMs = +q.get("text");
var received = 0, ticks = 0;
var log = document.getElementById("log"), line = document.getElementById("line");
function show(text) {
  if (action === "none")
    return;
  var item = document.createElement("div");
  item.textContent = text;
  log.appendChild(item);
  if (action === "keep")
    while (log.children.length > 200)
      log.removeChild(log.firstChild);
}
function JSRecv(text) {
  if (text.indexOf("<GBN>@COUNT@</GBN>") >= 0) {
    fetch("/report?page=count&role=" + role + "&n=" + received, {cache: "no-store"});
    return;
  }
  ++received;
  show(text);
}
function JSVerCheck(version) {}
function packet(n) {
  return "<PKT><GBN>1</GBN><N>" + n + "</N><MSG>packet number " + n + " with a line of text for the page</MSG></PKT>";
}
addEventListener("load", function () {
  fetch("/report?page=loaded&role=" + role, {cache: "no-store"});
  if (textMs)
    setInterval(function () { line.textContent = "tick " + (++ticks) + " at " + performance.now().toFixed(1); }, textMs);
  if (!window.Zintar) {
    // The floor: the same packets, made here.
    var n = 0;
    if (rate)
      setTimeout(function () { setInterval(function () { JSRecv(packet(n++)); }, 1000 / rate); }, @WARMUP@);
    return;
  }
  if (role !== "main")
    return;
  Zintar.jsPacket("<PKT><GBN>9000</GBN><CMD>40</CMD><SVR>127.0.0.1</SVR><PORT>@PUSHPORT@</PORT></PKT>", "");
  if (+q.get("windows") === 3)
    for (var i = 1; i <= 2; ++i)
      Zintar.jsPacket("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>frame " + i + "</DLGTIT><URL>" + location.origin +
                      location.pathname + location.search.replace("role=main", "role=f" + i) +
                      "</URL><XX>" + (40 * i) + "</XX><YY>" + (40 * i) + "</YY><WW>1200</WW><HH>770</HH></PKT>", "");
});
</script></body></html>)";

class Server : public BenchPages
{
public:
    QString PageUrl(const Load& load, const QString& strRole) const
    {
        return BaseUrl() + QStringLiteral("page.html?role=%1&windows=%2&action=%3&rate=%4&text=%5")
                                      .arg(strRole)
                                      .arg(load.nWindows)
                                      .arg(QLatin1String(load.action))
                                      .arg(load.nRate)
                                      .arg(load.nTextMs);
    }
    void Clear() { m_reports.clear(); }
    // How many reports of this kind came, and the sum of their n.
    int Count(const QString& strPage) const
    {
        return int(std::count_if(m_reports.cbegin(), m_reports.cend(), [&](const QUrlQuery& q) {
            return q.queryItemValue(QStringLiteral("page")) == strPage;
        }));
    }
    qint64 SumOf(const QString& strPage) const
    {
        qint64 nSum = 0;
        for (const QUrlQuery& q : m_reports) {
            if (q.queryItemValue(QStringLiteral("page")) == strPage)
                nSum += q.queryItemValue(QStringLiteral("n")).toLongLong();
        }
        return nSum;
    }

private:
    bool Answer(const HttpServer::Request& request, HttpServer::Response& response) override
    {
        response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
        if (request.path == QLatin1String("/report")) {
            m_reports.append(QUrlQuery(request.query));
            response.body = "ok";
        } else {
            response.contentType = "text/html; charset=utf-8";
            response.body = WithPushPort(kPage)
                                .replace("@COUNT@", QByteArray::number(kCountQuery))
                                .replace("@WARMUP@", QByteArray::number(kWarmUpMs));
        }
        return true;
    }

    QList<QUrlQuery> m_reports;
};

struct Options
{
    QString strZintar;
    QString strBaseline;
    QString strCpus;
    QStringList loads;
    QStringList paths{QStringLiteral("software"), QStringLiteral("disable-gpu"), QStringLiteral("opengl")};
    int nSeconds = 56;
    int nRuns = 3;
    int nSoakSeconds = 0;
    bool bSoakBaseline = false;  // the soak runs the floor instead of the client
};

struct Figures
{
    double dCpuS = 0;
    double dUiCpuS = 0;
    double dPssMb = 0;
    double dGrowthMb = 0;
    double dMainUssMb = 0;
    double dDeliveredPercent = -1;
    QList<double> pssMb;  // every 10 s
};

// The same path for the floor: what the client's setting does, by hand.
QProcessEnvironment BaselineEnvironment(const QString& strPath)
{
    QProcessEnvironment env;
    if (strPath != QLatin1String("opengl"))
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    if (strPath == QLatin1String("software"))
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    return env;
}

// The UI thread of the program itself (its first thread, whose id is the
// process's): where the windows are painted.
qint64 UiThreadCpuNs(qint64 nPid)
{
    const QString strKey = QStringLiteral("main %1/%1 ").arg(nPid);
    const QHash<QString, qint64> threads = ProcessTreeThreadCpuNs(nPid);
    for (auto it = threads.begin(); it != threads.end(); ++it) {
        if (it.key().startsWith(strKey))
            return it.value();
    }
    return 0;
}

double PssMb(qint64 nPid)
{
    return double(ProcessTreePssKb(nPid)) / 1024.0;
}

// One run: the windows come up, the load runs for nSeconds, PSS every 10 s.
// Nothing when the windows did not come up.
std::optional<Figures> MeasureRun(Server& server, const Options& options, const Load& load, const QString& strPath, bool bZintar,
                   int nSeconds)
{
    server.Clear();
    BenchRun::Options runOptions;
    runOptions.strPlatform.clear();
    runOptions.strCpus = options.strCpus;
    QStringList arguments;
    if (bZintar) {
        runOptions.settings.insert(QStringLiteral("Settings/Rendering"), strPath);
        // The main window opens the start URL itself: the page's query is
        // part of it.
        arguments = QStringList{QStringLiteral("--start-url"), server.PageUrl(load, QStringLiteral("main"))};
    } else {
        runOptions.extraEnvironment = BaselineEnvironment(strPath);
        arguments = QStringList{QStringLiteral("1200x770"), server.PageUrl(load, QStringLiteral("main"))};
        if (load.nWindows == 3) {
            arguments << server.PageUrl(load, QStringLiteral("f1"))
                      << server.PageUrl(load, QStringLiteral("f2"));
        }
    }
    BenchRun run(bZintar ? options.strZintar : options.strBaseline, arguments, runOptions);
    PushServer& push = server.Push();
    if (!WaitFor([&] { return server.Count(QStringLiteral("loaded")) >= load.nWindows
                                && (!bZintar || push.ClientCount() > 0); }, kLoadTimeoutMs))
    {
        Note(QStringLiteral("%1 %2 %3: the pages did not come up in %4 s (%5 of %6 loaded, %7 push connections); run left out")
                 .arg(bZintar ? QStringLiteral("zintar") : QStringLiteral("baseline"), QLatin1String(load.name), strPath)
                 .arg(kLoadTimeoutMs / 1000)
                 .arg(server.Count(QStringLiteral("loaded")))
                 .arg(load.nWindows)
                 .arg(push.ClientCount()));
        return std::nullopt;
    }
    Pause(kWarmUpMs);

    // Each packet when it is due, to the one connection.
    int nSent = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer pacer;
    pacer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&pacer, &QTimer::timeout, [&] {
        const qint64 nDue = clock.elapsed() * load.nRate / 1000 + 1;
        for (; nSent < nDue; ++nSent)
            push.Push(QStringLiteral("<PKT><GBN>1</GBN><N>%1</N><MSG>packet number %1 with a line of text for the page</MSG></PKT>").arg(nSent));
    });
    if (bZintar && load.nRate > 0)
        pacer.start(1);

    const qint64 nCpuBefore = ProcessTreeCpuNs(run.Pid());
    const qint64 nUiCpuBefore = UiThreadCpuNs(run.Pid());
    double dPssAtGrowthStart = 0;
    double dPss = 0;
    QStringList samples;
    QList<double> pssSamples;
    for (int nMs = kSampleMs; nMs <= nSeconds * 1000; nMs += kSampleMs) {
        Pause(kSampleMs);
        dPss = PssMb(run.Pid());
        if (nMs == kGrowthFromMs)
            dPssAtGrowthStart = dPss;
        samples.append(QString::number(dPss, 'f', 0));
        pssSamples.append(dPss);
    }
    Figures figures;
    figures.dCpuS = double(ProcessTreeCpuNs(run.Pid()) - nCpuBefore) / 1e9;
    figures.dUiCpuS = double(UiThreadCpuNs(run.Pid()) - nUiCpuBefore) / 1e9;
    figures.dPssMb = dPss;
    figures.dGrowthMb = dPssAtGrowthStart > 0 ? dPss - dPssAtGrowthStart : 0;
    figures.dMainUssMb = double(ProcessUssKb(run.Pid())) / 1024.0;
    figures.pssMb = pssSamples;
    pacer.stop();
    if (bZintar && load.nRate > 0) {
        // What is still queued reaches the pages, then each says how many came.
        Pause(3000);
        for (int nAsk = 0; nAsk < 3 && server.Count(QStringLiteral("count")) < load.nWindows; ++nAsk) {
            push.Push(QStringLiteral("<PKT><GBN>%1</GBN></PKT>").arg(kCountQuery));
            WaitFor([&] { return server.Count(QStringLiteral("count")) >= load.nWindows; }, 10000);
        }
        figures.dDeliveredPercent = 100.0 * double(server.SumOf(QStringLiteral("count"))) / (double(nSent) * load.nWindows);
    }
    Note(QStringLiteral("%1 %2 %3%4: cpu %5 s (UI thread %9 s), pss every 10 s: %6 MB, own process %7 MB%8")
             .arg(bZintar ? QStringLiteral("zintar") : QStringLiteral("baseline"), QLatin1String(load.name), strPath,
                  options.strCpus.isEmpty() ? QString() : QStringLiteral(" on CPUs ") + options.strCpus)
             .arg(figures.dCpuS, 0, 'f', 1)
             .arg(samples.join(QLatin1Char(' ')))
             .arg(figures.dMainUssMb, 0, 'f', 0)
             .arg(figures.dDeliveredPercent >= 0 ? QStringLiteral(", %1 % delivered of %2 sent")
                                                      .arg(figures.dDeliveredPercent, 0, 'f', 1).arg(nSent)
                                                 : QString())
             .arg(figures.dUiCpuS, 0, 'f', 2));
    return figures;
}

void MeasureLoad(Server& server, const Options& options, const Load& load, const QString& strPath)
{
    QList<Figures> zintar, baseline;
    for (int i = 0; i < options.nRuns; ++i) {
        if (const std::optional<Figures> figures = MeasureRun(server, options, load, strPath, true, options.nSeconds))
            zintar.append(*figures);
        if (const std::optional<Figures> figures = MeasureRun(server, options, load, strPath, false, options.nSeconds))
            baseline.append(*figures);
    }
    if (zintar.isEmpty() || baseline.isEmpty())
        return;
    auto median = [](const QList<Figures>& runs, double Figures::*member) {
        QList<double> values;
        for (const Figures& f : runs)
            values.append(f.*member);
        return Median(values);
    };
    const QString strPrefix = QStringLiteral("repaint_%1_%2").arg(QLatin1String(load.name), strPath);
    auto print = [&](const char* what, const char* unit, double Figures::*member, const char* goal = nullptr) {
        const double dValue = median(zintar, member), dFloor = median(baseline, member);
        Print(qPrintable(strPrefix + QStringLiteral("_%1_zintar").arg(QLatin1String(what))), dValue, unit,
              dFloor > 0 ? std::optional<double>(dValue / dFloor) : std::nullopt, goal);
        Print(qPrintable(strPrefix + QStringLiteral("_%1_baseline").arg(QLatin1String(what))), dFloor, unit, 1.0);
    };
    // The goal is set for three windows at 20 repaints a second on the
    // cheapest path; the other loads show how the cost moves with the load.
    const bool bGoalLoad = QLatin1String(load.name) == QLatin1String("append20") && strPath == QLatin1String("software");
    print("cpu", "s", &Figures::dCpuS, bGoalLoad ? "<=1.1" : nullptr);
    print("ui", "s", &Figures::dUiCpuS);
    print("pss", "MB", &Figures::dPssMb);
    print("growth", "MB", &Figures::dGrowthMb);
    Print(qPrintable(strPrefix + QStringLiteral("_main_uss_zintar")), median(zintar, &Figures::dMainUssMb), "MB");
    if (load.nRate > 0)
        Print(qPrintable(strPrefix + QStringLiteral("_delivered")), median(zintar, &Figures::dDeliveredPercent), "%");
}

// The client alone (or the floor alone, with --soak-of baseline) for a long
// time: its PSS every 10 s against its value after the first minute.
void Soak(Server& server, const Options& options, const Load& load, const QString& strPath)
{
    Note(QStringLiteral("soak: %1 s of %2 on %3").arg(options.nSoakSeconds).arg(QLatin1String(load.name), strPath));
    const std::optional<Figures> run = MeasureRun(server, options, load, strPath, !options.bSoakBaseline,
                                                  options.nSoakSeconds);
    if (!run)
        return;
    const Figures& figures = *run;
    auto strWho = [&](const QString& strName) {
        return strName + (options.bSoakBaseline ? QStringLiteral("_baseline") : QStringLiteral("_zintar"));
    };
    const qsizetype nReference = kSoakReferenceMs / kSampleMs - 1;
    if (figures.pssMb.size() > nReference) {
        const double dReference = figures.pssMb[nReference];
        double dFarthest = 0;
        for (qsizetype i = nReference; i < figures.pssMb.size(); ++i)
            dFarthest = std::max(dFarthest, std::abs(figures.pssMb[i] - dReference));
        Print(qPrintable(strWho(QStringLiteral("soak_pss_at_60s"))), dReference, "MB");
        Print(qPrintable(strWho(QStringLiteral("soak_pss_farthest_from_60s"))), dFarthest, "MB");
    }
    Print(qPrintable(strWho(QStringLiteral("soak_cpu"))), figures.dCpuS, "s");
    Print(qPrintable(strWho(QStringLiteral("soak_pss_end"))), figures.dPssMb, "MB");
    Print(qPrintable(strWho(QStringLiteral("soak_main_uss_end"))), figures.dMainUssMb, "MB");
    if (figures.dDeliveredPercent >= 0)
        Print("soak_delivered", figures.dDeliveredPercent, "%");
}

const Load* FindLoad(const QString& strName)
{
    for (const Load& load : kLoads) {
        if (strName == QLatin1String(load.name))
            return &load;
    }
    qFatal("no load named %s", qPrintable(strName));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Options options;
    options.strZintar = QDir(app.applicationDirPath()).filePath(QStringLiteral("zintar"));
    options.strBaseline = QDir(app.applicationDirPath()).filePath(QStringLiteral("zintar-baseline"));
    for (const Load& load : kLoads)
        options.loads.append(QLatin1String(load.name));
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& strValue = args[i + 1];
        if (args[i] == QLatin1String("--zintar"))
            options.strZintar = strValue;
        else if (args[i] == QLatin1String("--baseline"))
            options.strBaseline = strValue;
        else if (args[i] == QLatin1String("--loads"))
            options.loads = strValue.split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--paths"))
            options.paths = strValue.split(QLatin1Char(','));
        else if (args[i] == QLatin1String("--cpus"))
            options.strCpus = strValue;
        else if (args[i] == QLatin1String("--seconds"))
            options.nSeconds = strValue.toInt();
        else if (args[i] == QLatin1String("--runs"))
            options.nRuns = strValue.toInt();
        else if (args[i] == QLatin1String("--soak"))
            options.nSoakSeconds = strValue.toInt();
        else if (args[i] == QLatin1String("--soak-of"))
            options.bSoakBaseline = strValue == QLatin1String("baseline");
    }
    if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb"))
        Note(QStringLiteral("not on an X session (QT_QPA_PLATFORM=%1): run bench/run-repaint.sh")
                 .arg(qEnvironmentVariable("QT_QPA_PLATFORM")));

    Server server;
    if (options.nSoakSeconds > 0) {
        Soak(server, options, *FindLoad(options.loads.value(0)), options.paths.value(0));
        return 0;
    }
    for (const QString& strLoad : options.loads) {
        for (const QString& strPath : options.paths)
            MeasureLoad(server, options, *FindLoad(strLoad), strPath);
    }
    return 0;
}
