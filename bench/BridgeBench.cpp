// bridgebench: the page bridge's figures.
//   jspacket_calls       page -> program Zintar.jsPacket() calls delivered per second
//   jsrecv_deliveries    program -> page JSRecv() deliveries per second, queue kept full
//   idle_cpu_view        CPU of the whole process tree over 10 s with one view showing a page
//   idle_cpu_plain       the same with a plain QWebEngineView
//   idle_ratio           view / plain
// One figure a line: name value unit.

#include "BenchOutput.h"
#include "EventLoopWait.h"
#include "PageLoad.h"
#include "ProcessFigures.h"

#include "HttpServer.h"
#include "app/AppSettings.h"
#include "app/ZintarApp.h"
#include "browser/PageWindowView.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <cstdio>

namespace {

constexpr int kCalls = 50000;
constexpr int kIdleMs = 10000;

const QByteArray kPage = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>bench</title></head>
<body><p>bench</p><script>
window.received = 0;
function JSRecv(text) { window.received++; }
function burst(n) { for (let i = 0; i < n; ++i) Zintar.jsPacket("<PKT><GBN>9000</GBN><N>" + i + "</N></PKT>", ""); }
</script></body></html>)";

// A view whose page requests are only counted.
class BenchView : public PageWindowView
{
public:
    using PageWindowView::PageWindowView;
    int m_packets = 0;

protected:
    void OnPacket(std::unique_ptr<Packet>) override { ++m_packets; }
};

QVariant Run(QWebEnginePage* pPage, const QString& strScript)
{
    QVariant result;
    bool bDone = false;
    pPage->runJavaScript(strScript, [&](const QVariant& v) { result = v; bDone = true; });
    WaitFor([&] { return bDone; }, 10000);
    return result;
}

BenchView* OpenView(QWidget* pWindow, const QString& strUrl)
{
    auto* pView = new BenchView(theApp().Context(), pWindow);
    pView->setGeometry(0, 0, 800, 600);
    pWindow->show();
    pView->CreateBrowser(strUrl, QSize(800, 600));
    if (!WaitLoaded(pView, 20000))
        qFatal("page did not load");
    return pView;
}

void MeasureJsPacket(const QString& strUrl)
{
    QWidget window;
    BenchView* pView = OpenView(&window, strUrl);
    Run(pView->Browser()->page(), QStringLiteral("burst(100)"));  // warm up
    WaitFor([&] { return pView->m_packets == 100; }, 10000);
    pView->m_packets = 0;
    QElapsedTimer timer;
    timer.start();
    pView->Browser()->page()->runJavaScript(QStringLiteral("burst(%1)").arg(kCalls));
    WaitFor([&] { return pView->m_packets == kCalls; }, 60000);
    const double dSeconds = timer.nsecsElapsed() / 1e9;
    if (pView->m_packets != kCalls)
        qFatal("only %d of %d packets arrived", pView->m_packets, kCalls);
    Print("jspacket_calls", kCalls / dSeconds, "calls/s", std::nullopt, ">=25000");
}

void MeasureJsRecv(const QString& strUrl)
{
    QWidget window;
    BenchView* pView = OpenView(&window, strUrl);
    // Keep the queue full for two seconds and count what the page receives.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2000) {
        while (pView->WaitingCount() < PageWindowView::kMaxWaiting)
            pView->QueuePacket(std::make_unique<Packet>(QStringLiteral("<PKT><GBN>1</GBN></PKT>")));
        Pause(5);
    }
    const double dSeconds = timer.nsecsElapsed() / 1e9;
    pView->ClearQueue();
    Pause(50);
    const int nReceived = Run(pView->Browser()->page(), QStringLiteral("window.received")).toInt();
    Print("jsrecv_deliveries", nReceived / dSeconds, "deliveries/s");
}

// Runs in a process of its own: one window idling on the page.
int IdleChild(const QString& strKind, const QString& strUrl)
{
    QWidget window;
    window.resize(800, 600);
    if (strKind == QLatin1String("view")) {
        OpenView(&window, strUrl);
    } else {
        auto* pPlain = new QWebEngineView(theApp().Web()->Profile(), &window);
        pPlain->setGeometry(0, 0, 800, 600);
        window.show();
        bool bLoaded = false;
        QObject::connect(pPlain, &QWebEngineView::loadFinished, [&] { bLoaded = true; });
        pPlain->load(QUrl(strUrl));
        WaitFor([&] { return bLoaded; }, 20000);
    }
    Pause(2000);  // let start-up work settle
    // By thread, in ns: ten idle seconds are a few clock ticks at most.
    const qint64 nBefore = ProcessTreeCpuNs(QCoreApplication::applicationPid());
    Pause(kIdleMs);
    const qint64 nAfter = ProcessTreeCpuNs(QCoreApplication::applicationPid());
    std::printf("%.3f\n", double(nAfter - nBefore) / 1e6);
    return 0;
}

// The child serves its own page: this process waits without an event loop.
double IdleOf(const QString& strKind)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--idle"), strKind});
    if (!child.waitForFinished(kIdleMs + 60000)) {
        child.kill();
        child.waitForFinished();
        qFatal("idle child did not finish");
    }
    return child.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toLocal8Bit());
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ZintarApp app(argc, argv, ZintarApp::PrepareProcess());
    const QStringList args = app.arguments();

    HttpServer server{QString()};
    server.SetHandler([](const HttpServer::Request&, HttpServer::Response& response) {
        response.contentType = "text/html; charset=utf-8";
        response.body = kPage;
        return true;
    });
    if (!server.Listen())
        qFatal("no loopback port");
    const QString strUrl = server.BaseUrl() + QStringLiteral("bench.html");
    app.SetWebProfile(std::make_unique<WebProfile>(QStringList{AppSettings::OriginOf(strUrl)}, &app.Profile(),
                                                 &app.Context().Windows(), app.Context().Timings()));

    if (args.size() >= 3 && args[1] == QLatin1String("--idle"))
        return IdleChild(args[2], strUrl);

    MeasureJsPacket(strUrl);
    MeasureJsRecv(strUrl);
    const double dView = IdleOf(QStringLiteral("view"));
    const double dPlain = IdleOf(QStringLiteral("plain"));
    Print("idle_cpu_view", dView, "ms/10s");
    Print("idle_cpu_plain", dPlain, "ms/10s");
    Print("idle_ratio", dPlain > 0 ? dView / dPlain : 0.0, "x");
    return 0;
}
