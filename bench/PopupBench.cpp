// popupbench: alarm pop-ups opened and closed in waves, and the memory the
// process tree keeps once they are gone; the client against the bare engine
// (plain web view windows on the same pages and a named profile, as the
// client's). Offscreen, loopback only.
//
// The client gets each wave as command-22 packets from the push server, all
// at once; each pop-up fades in for a second, stays a second and closes
// itself. The floor opens as many 220 x 180 web view windows on the same page
// and closes each after the same time. After every wave: the pop-ups' pages
// have loaded, the pop-ups have closed, then a quiet while, then a reading.
//   popups_pss_before_P        whole-tree PSS before the first pop-up, MB
//   popups_pss_after_K_P       the same after K pop-ups (each wave), MB
//   popups_kept_P              after the last wave minus before, MB (the client's goal: <40)
//   popups_last60_P            after the last wave minus 60 pop-ups earlier, MB (the client's goal: <5)
//   popups_uss_kept_P, popups_uss_last60_P  the same of the tree's private memory (USS), which
//                              does not move when other programs map the same libraries
//   popups_kept_per_popup_P    popups_kept_P per pop-up, kB
//   popups_main_uss_kept_P     the program's own process (USS) after the last wave minus before, MB
//   popups_processes_kept_P    processes in the tree after the last wave minus before
// P is "zintar" or "baseline"; the client's lines carry the ratio to the floor
// and the goal (the fifth column).
//
// popupbench [--zintar PATH] [--baseline PATH] [--popups N] [--wave N] [--quiet-ms N]
//            [--only zintar|baseline] [--platform offscreen|xcb]
// With --platform xcb it runs inside a desktop session, where the windows are
// really drawn: tests/fixtures/desktop-session.sh PopupBench --platform xcb

#include "BenchOutput.h"
#include "BenchPages.h"
#include "BenchRun.h"
#include "PageSandbox.h"
#include "EventLoopWait.h"
#include "ProcessFigures.h"

#include "HttpServer.h"
#include "PushServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrlQuery>

#include <algorithm>
#include <optional>

namespace {

constexpr int kLoadTimeoutMs = 60000;
constexpr int kSettleMs = 10000;
// A pop-up's life with the packet's defaults: opened 100 ms after the packet,
// ten appearance steps of 100 ms, then CLOSESEC 1.
constexpr int kPopupLifeMs = 100 + 1000 + 1000;
// Time for the close itself to be done (the event loop may be busy then).
constexpr int kCloseSlackMs = 1000;
constexpr int kLastCount = 60;

// The main page; the client's connects the program to the push server.
const char kMainPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>popups</title></head>
<body><p>popup bench main</p><script>
addEventListener("load", function () {
  fetch("/report?page=main", {cache: "no-store"});
  if (window.Zintar)
    Zintar.jsPacket("<PKT><GBN>9000</GBN><CMD>40</CMD><SVR>127.0.0.1</SVR><PORT>@PUSHPORT@</PORT></PKT>", "");
});
</script></body></html>)";

// An alarm of the service: a title, a few lines, a little style.
const char kPopupPage[] = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>alarm</title>
<style>body { margin: 0; font: 13px sans-serif; background: #f4f7fb; }
h1 { font-size: 14px; margin: 0; padding: 6px 8px; background: #2a5d9f; color: #fff; }
p { margin: 6px 8px; } .time { color: #777; font-size: 11px; }</style></head>
<body><h1>새 알림</h1><p>알림 내용이 여기에 보입니다. 잠시 후 이 창은 저절로 닫힙니다.</p>
<p class="time" id="t"></p><script>
document.getElementById("t").textContent = new Date().toLocaleTimeString();
addEventListener("load", function () {
  fetch("/report?page=popup&n=" + new URLSearchParams(location.search).get("n"), {cache: "no-store"});
});
</script></body></html>)";

class BenchServer : public BenchPages
{
public:
    void Clear()
    {
        m_mainLoaded = false;
        m_popupsLoaded = 0;
    }
    bool MainLoaded() const { return m_mainLoaded; }
    int PopupsLoaded() const { return m_popupsLoaded; }

private:
    bool Answer(const HttpServer::Request& request, HttpServer::Response& response) override
    {
        response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-store")));
        response.contentType = "text/html; charset=utf-8";
        if (request.path == QLatin1String("/report")) {
            const QString strPage = QUrlQuery(request.query).queryItemValue(QStringLiteral("page"));
            m_mainLoaded = m_mainLoaded || strPage == QLatin1String("main");
            m_popupsLoaded += strPage == QLatin1String("popup");
            response.body = "ok";
        } else if (request.path == QLatin1String("/")) {
            response.body = WithPushPort(kMainPage);
        } else if (request.path == QLatin1String("/popup.html")) {
            response.body = kPopupPage;
        } else {
            response.status = 404;
            response.body = "not here";
        }
        return true;
    }

    bool m_mainLoaded = false;
    int m_popupsLoaded = 0;
};

struct Options
{
    QString strZintar;
    QString strBaseline;
    int nPopups = 100;
    int nWave = 20;
    int nQuietMs = 8000;
    QString strOnly;
    // QT_QPA_PLATFORM of both programs.
    QString strPlatform = QStringLiteral("offscreen");
};

struct Reading
{
    int nPopups = 0;  // opened so far
    double dPssMb = 0;
    double dUssMb = 0;
    double dMainUssMb = 0;
    int nProcesses = 0;
};

Reading Read(const BenchRun& run, int nPopups)
{
    const qint64 nPss = ProcessTreePssKb(run.Pid());
    if (nPss < 0)
        qFatal("the memory of the program's processes cannot be read");
    return Reading{nPopups, double(nPss) / 1024.0, double(ProcessTreeUssKb(run.Pid())) / 1024.0,
                   double(ProcessUssKb(run.Pid())) / 1024.0, int(ProcessTreePids(run.Pid()).size())};
}

// One program through every wave; a reading before the first and after each.
QList<Reading> RunWaves(BenchServer& server, const Options& options, bool bZintar)
{
    server.Clear();
    const QString strBase = server.BaseUrl();
    const QString strProgram = bZintar ? options.strZintar : options.strBaseline;
    const QStringList arguments = bZintar ? QStringList{QStringLiteral("--start-url"), strBase}
                                          : QStringList{QStringLiteral("--named-profile"),
                                                        QStringLiteral("--popups-from-stdin"),
                                                        QStringLiteral("1200x770"), strBase};
    BenchRun::Options runOptions;
    runOptions.strPlatform = options.strPlatform;
    BenchRun run(strProgram, arguments, runOptions);
    const auto ready = [&] { return server.MainLoaded() && (!bZintar || server.Push().ClientCount() > 0); };
    if (!WaitFor(ready, kLoadTimeoutMs))
        qFatal("%s: the main page did not come up", qPrintable(strProgram));
    CheckPageSandbox(run, strProgram);
    Pause(kSettleMs);
    QList<Reading> readings{Read(run, 0)};
    Note(QStringLiteral("%1 before: %2").arg(bZintar ? "zintar" : "baseline", ProcessTreePssByProcessText(run.Pid())));
    for (int nOpened = 0; nOpened < options.nPopups;) {
        const int nCount = std::min(options.nWave, options.nPopups - nOpened);
        for (int i = 0; i < nCount; ++i, ++nOpened) {
            const QString strUrl = QStringLiteral("popup.html?n=%1").arg(nOpened);
            if (bZintar)
                server.Push().Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>%1</URL>"
                                                  "<CLOSESEC>1</CLOSESEC></PKT>").arg(strUrl));
            else
                run.Write(QStringLiteral("%1%2 %3\n").arg(strBase, strUrl).arg(kPopupLifeMs).toUtf8());
        }
        // A pop-up closes at its time whether or not its page has come: by
        // then every one of the wave has gone.
        Pause(kPopupLifeMs + kCloseSlackMs);
        if (server.PopupsLoaded() < nOpened)
            Note(QStringLiteral("%1: %2 of %3 pop-up pages loaded before their pop-ups closed")
                     .arg(strProgram).arg(server.PopupsLoaded()).arg(nOpened));
        Pause(options.nQuietMs);
        readings.append(Read(run, nOpened));
        Note(QStringLiteral("%1 after %2 pop-ups: PSS %3 MB, USS %4 MB, main USS %5 MB, %6 processes")
                 .arg(bZintar ? "zintar" : "baseline")
                 .arg(nOpened)
                 .arg(readings.last().dPssMb, 0, 'f', 1)
                 .arg(readings.last().dUssMb, 0, 'f', 1)
                 .arg(readings.last().dMainUssMb, 0, 'f', 1)
                 .arg(readings.last().nProcesses));
        Note(QStringLiteral("  by process: %1").arg(ProcessTreePssByProcessText(run.Pid())));
    }
    return readings;
}

struct Figures
{
    double dKeptMb = 0;
    std::optional<double> lastMb;  // none when no reading lies kLastCount pop-ups before the end
    double dUssKeptMb = 0;
    std::optional<double> ussLastMb;
    double dMainUssKeptMb = 0;
    int nProcessesKept = 0;
};

Figures Summarise(const QList<Reading>& readings)
{
    const Reading& first = readings.first();
    const Reading& last = readings.last();
    Figures figures{last.dPssMb - first.dPssMb, std::nullopt, last.dUssMb - first.dUssMb, std::nullopt,
                    last.dMainUssMb - first.dMainUssMb, last.nProcesses - first.nProcesses};
    for (const Reading& reading : readings) {
        if (reading.nPopups == last.nPopups - kLastCount) {
            figures.lastMb = last.dPssMb - reading.dPssMb;
            figures.ussLastMb = last.dUssMb - reading.dUssMb;
        }
    }
    return figures;
}

std::optional<double> RatioOf(double dValue, const std::optional<Figures>& floor, double Figures::*member)
{
    if (!floor || (*floor).*member == 0)
        return std::nullopt;
    return dValue / ((*floor).*member);
}

void PrintRun(const char* program, const QList<Reading>& readings, const std::optional<Figures>& floor)
{
    const Figures figures = Summarise(readings);
    auto name = [&](const QString& strFigure) { return (strFigure + QLatin1Char('_') + QLatin1String(program)).toUtf8(); };
    Print(name(QStringLiteral("popups_pss_before")).constData(), readings.first().dPssMb, "MB");
    for (const Reading& reading : readings.mid(1))
        Print(name(QStringLiteral("popups_pss_after_%1").arg(reading.nPopups)).constData(), reading.dPssMb, "MB");
    // The goals are the client's; the floor's lines show what the engine keeps.
    const bool bClient = qstrcmp(program, "zintar") == 0;
    Print(name(QStringLiteral("popups_kept")).constData(), figures.dKeptMb, "MB", RatioOf(figures.dKeptMb, floor, &Figures::dKeptMb),
          bClient ? "<40" : nullptr);
    if (figures.lastMb)
        Print(name(QStringLiteral("popups_last%1").arg(kLastCount)).constData(), *figures.lastMb, "MB", std::nullopt,
              bClient ? "<5" : nullptr);
    Print(name(QStringLiteral("popups_uss_kept")).constData(), figures.dUssKeptMb, "MB",
          RatioOf(figures.dUssKeptMb, floor, &Figures::dUssKeptMb), bClient ? "<40" : nullptr);
    if (figures.ussLastMb)
        Print(name(QStringLiteral("popups_uss_last%1").arg(kLastCount)).constData(), *figures.ussLastMb, "MB",
              std::nullopt, bClient ? "<5" : nullptr);
    const int nPopups = readings.last().nPopups;
    Print(name(QStringLiteral("popups_kept_per_popup")).constData(), nPopups ? figures.dKeptMb * 1024 / nPopups : 0, "kB");
    Print(name(QStringLiteral("popups_main_uss_kept")).constData(), figures.dMainUssKeptMb, "MB");
    Print(name(QStringLiteral("popups_processes_kept")).constData(), figures.nProcessesKept, "processes");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    Options options{QDir(app.applicationDirPath()).filePath(QStringLiteral("zintar")),
                    QDir(app.applicationDirPath()).filePath(QStringLiteral("zintar-baseline"))};
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--zintar"))
            options.strZintar = args[i + 1];
        else if (args[i] == QLatin1String("--baseline"))
            options.strBaseline = args[i + 1];
        else if (args[i] == QLatin1String("--popups"))
            options.nPopups = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--wave"))
            options.nWave = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--quiet-ms"))
            options.nQuietMs = std::max(0, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--only"))
            options.strOnly = args[i + 1];
        else if (args[i] == QLatin1String("--platform"))
            options.strPlatform = args[i + 1];
    }

    BenchServer server;
    std::optional<Figures> floor;
    if (options.strOnly != QLatin1String("zintar")) {
        const QList<Reading> readings = RunWaves(server, options, false);
        PrintRun("baseline", readings, std::nullopt);
        floor = Summarise(readings);
    }
    if (options.strOnly != QLatin1String("baseline")) {
        PrintRun("zintar", RunWaves(server, options, true), floor);
    }
    return 0;
}
