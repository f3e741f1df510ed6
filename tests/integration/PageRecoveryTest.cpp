// A window whose page cannot be shown, with real pages and real loopback
// servers: the program's own notice instead of the engine's page, the
// automatic attempts until the service is there, and the page brought back
// after its process was killed; packets wait meanwhile and arrive after.

#include "FixtureServer.h"
#include "PageScript.h"
#include "TestMain.h"
#include "TestTimings.h"
#include "Wait.h"

#include "app/AppSettings.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"
#include "web/LoadFailureNotice.h"
#include "web/PageRecovery.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

namespace {

// A loopback port on which nobody listens (for now).
quint16 FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

} // namespace

class PageRecoveryTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<QWidget> m_window;
    PageWindowView* m_pView = nullptr;

    BrowserView* Browser() const { return m_pView->Browser(); }
    LoadFailureNotice* Notice() const { return Browser() ? Browser()->Recovery()->Notice() : nullptr; }

    bool Open(const QString& strUrl)
    {
        return m_pView->CreateBrowser(strUrl, m_pView->size());
    }

    bool WaitPage()
    {
        return WaitFor([&] { return Browser() && !Browser()->IsLoading(); }, 20000);
    }

    // What the page of pBrowser (the test's window's when null) was handed.
    QStringList Received(BrowserView* pBrowser = nullptr)
    {
        return RunAndWait((pBrowser ? pBrowser : Browser())->page(), QStringLiteral("window.received")).toStringList();
    }

    // The page's bridge answers: a query of the window's state comes back.
    bool BridgeWorks(BrowserView* pBrowser = nullptr)
    {
        if (!pBrowser)
            pBrowser = Browser();
        RunAndWait(pBrowser->page(), QStringLiteral("send('<PKT><GBN>7503</GBN></PKT>')"));
        return WaitFor([&] {
            const QStringList received = Received(pBrowser);
            return !received.isEmpty() && received.last().contains(QStringLiteral("<MAXSTATE>0</MAXSTATE>"));
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
    }

    void init()
    {
        theApp().Context().SetTimings(TestTimings::QuickStart());
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 500);
        m_pView = new PageWindowView(theApp().Context(), m_window.get());
        m_pView->setGeometry(0, 0, 700, 500);
        m_window->show();
    }

    void cleanup() { m_window.reset(); }

    // With the program's own waits, the notice says which host failed and
    // how, and that the page is tried again in 2 s.
    void noticeTellsTheWait()
    {
        QVERIFY(Open(QStringLiteral("http://127.0.0.1:%1/requests.html").arg(FreePort())));
        ZTRY_VERIFY_WITH_TIMEOUT(Notice(), 10000);
        QVERIFY(Notice()->isVisible());
        QCOMPARE(Notice()->Reason(), QStringLiteral("127.0.0.1 서버가 연결을 받지 않습니다. "
                                                    "서비스가 아직 시작되지 않았거나 잠시 멈춘 것 같습니다."));
        QCOMPARE(Notice()->Status(), QStringLiteral("2초 뒤에 저절로 다시 시도합니다."));
        QCOMPARE(Browser()->Recovery()->PlannedRetryMs(), 2000);
    }

    // Nothing listens at first: the notice covers the page and tries again
    // after the first wait (here 300 ms, told as a whole second), then after
    // twice that; a packet waits. Once the service is there the page comes
    // by itself, with its bridge, and gets the packet.
    void pageComesOnceTheServiceIsThere()
    {
        Intervals timings = theApp().Context().Timings();
        timings.recovery.firstRetryMs = 300;
        theApp().Context().SetTimings(timings);
        const quint16 nPort = FreePort();
        const QString strOrigin = QStringLiteral("http://127.0.0.1:%1").arg(nPort);
        theApp().Web()->Handler()->SetTrustedOrigins({strOrigin});
        const QRect geometry = m_window->geometry();

        QVERIFY(Open(strOrigin + QStringLiteral("/requests.html")));
        ZTRY_VERIFY_WITH_TIMEOUT(Notice(), 10000);
        QVERIFY(Notice()->isVisible());
        QCOMPARE(Notice()->geometry(), Browser()->rect());
        QCOMPARE(Notice()->Reason(), QStringLiteral("127.0.0.1 서버가 연결을 받지 않습니다. "
                                                    "서비스가 아직 시작되지 않았거나 잠시 멈춘 것 같습니다."));
        QCOMPARE(Notice()->Status(), QStringLiteral("1초 뒤에 저절로 다시 시도합니다."));
        QCOMPARE(Browser()->Recovery()->PlannedRetryMs(), 300);

        m_pView->QueuePacket(std::make_unique<Packet>(QStringLiteral("<PKT><N>waited</N></PKT>")));
        // The first attempt fails as well, and the next waits twice as long.
        ZTRY_COMPARE_WITH_TIMEOUT(Browser()->Recovery()->PlannedRetryMs(), 600, 5000);
        QCOMPARE(Notice()->Status(), QStringLiteral("1초 뒤에 저절로 다시 시도합니다."));
        QCOMPARE(m_pView->WaitingCount(), size_t(1));

        FixtureServer late(nPort);
        ZTRY_VERIFY_WITH_TIMEOUT(!Notice(), 6000);
        QVERIFY(WaitPage());
        ZTRY_COMPARE(Received(), QStringList{QStringLiteral("<PKT><N>waited</N></PKT>")});
        QVERIFY(BridgeWorks());
        QCOMPARE(m_window->geometry(), geometry);
        QCOMPARE(Browser()->Recovery()->PlannedRetryMs(), 0);
        theApp().Web()->Handler()->SetTrustedOrigins({AppSettings::OriginOf(m_server.BaseUrl())});
    }

    void failureIsToldInWords_data()
    {
        QTest::addColumn<QString>("url");  // CLOSED: a closed port, PLAIN: a server that speaks no TLS
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << "http://127.0.0.1:CLOSED/" << "127.0.0.1 서버가 연결을 받지 않습니다";
        // A TLS greeting to a plain HTTP server.
        QTest::newRow("tls") << "https://127.0.0.1:PLAIN/" << "127.0.0.1 서버와 안전한 연결(TLS)을 맺을 수 없습니다";
    }

    void failureIsToldInWords()
    {
        QFETCH(QString, url);
        QFETCH(QString, reason);
        url.replace(QStringLiteral("CLOSED"), QString::number(FreePort()));
        // Answers a TLS greeting with plain text and hangs up.
        QTcpServer plain;
        QVERIFY(plain.listen(QHostAddress::LocalHost));
        connect(&plain, &QTcpServer::newConnection, &plain, [&plain] {
            while (QTcpSocket* pSocket = plain.nextPendingConnection()) {
                pSocket->write("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
                pSocket->disconnectFromHost();
            }
        });
        url.replace(QStringLiteral("PLAIN"), QString::number(plain.serverPort()));
        QVERIFY(Open(url));
        ZTRY_VERIFY_WITH_TIMEOUT(Notice(), 10000);
        QVERIFY2(Notice()->Reason().startsWith(reason), qPrintable(Notice()->Reason()));
    }

    // 다시 시도 loads at once; 닫기 closes the window; without a tray there
    // is nothing to hide to, so no 숨기기.
    void noticeButtons()
    {
        const quint16 nPort = FreePort();
        QVERIFY(Open(QStringLiteral("http://127.0.0.1:%1/recv.html").arg(nPort)));
        ZTRY_VERIFY_WITH_TIMEOUT(Notice(), 10000);
        QVERIFY(!Notice()->findChild<QPushButton*>(QStringLiteral("hide")));
        auto* pRetry = Notice()->findChild<QPushButton*>(QStringLiteral("retry"));
        QCOMPARE(pRetry->text(), QStringLiteral("다시 시도"));

        FixtureServer late(nPort);
        pRetry->click();
        // Well before the automatic attempt 2 s later.
        ZTRY_VERIFY_WITH_TIMEOUT(!late.Requests().isEmpty(), 1500);
        ZTRY_VERIFY(!Notice());

        QVERIFY(Open(QStringLiteral("http://127.0.0.1:%1/recv.html").arg(FreePort())));
        ZTRY_VERIFY_WITH_TIMEOUT(Notice(), 10000);
        auto* pClose = Notice()->findChild<QPushButton*>(QStringLiteral("close"));
        QCOMPARE(pClose->text(), QStringLiteral("닫기"));
        pClose->click();
        ZTRY_VERIFY(!m_window->isVisible());
    }

    // The notice's 닫기 on the main browser window hides it, as the tray's
    // menu does: the program and its window live on.
    void closeOnTheMainWindowOnlyHides()
    {
        AppSettings settings = theApp().Settings();
        settings.startUrl = QStringLiteral("http://127.0.0.1:%1/").arg(FreePort());
        theApp().SetSettings(settings);
        theApp().CreateMainFrame();
        QPointer<PageWindow> pFrame;
        ZTRY_VERIFY(pFrame = theApp().GetMainFrame()->Frames().empty() ? nullptr
                                                                        : theApp().GetMainFrame()->Frames()[0].frame);
        ZTRY_VERIFY_WITH_TIMEOUT(pFrame->View()->Browser() && pFrame->View()->Browser()->Recovery()->Notice(),
                                 10000);
        QCOMPARE(pFrame->Kind(), WindowKind::Main);
        QVERIFY(pFrame->isVisible());
        pFrame->View()->Browser()->Recovery()->Notice()->findChild<QPushButton*>(QStringLiteral("close"))->click();
        ZTRY_VERIFY(!pFrame->isVisible());
        Pause(100);
        QVERIFY(pFrame);
        QCOMPARE(theApp().GetMainFrame()->GetMainBrowserFrame(), pFrame.data());
        pFrame->close();
        ZTRY_VERIFY(!pFrame);
        m_server.ServeTheProgram();
    }

    // kill -9 of the page's process: the page comes back by itself, and a
    // packet pushed meanwhile reaches it. A second end soon after is not
    // reloaded in a loop: the notice says so and offers 다시 시도.
    void killedRendererComesBack()
    {
        QVERIFY(Open(m_server.BaseUrl() + QStringLiteral("requests.html")));
        QVERIFY(WaitPage());
        const qint64 nPid = Browser()->page()->renderProcessPid();
        QVERIFY(nPid > 0);
        QCOMPARE(::kill(pid_t(nPid), SIGKILL), 0);
        ZTRY_VERIFY(Browser()->IsLoading());
        m_pView->QueuePacket(std::make_unique<Packet>(QStringLiteral("<PKT><N>pushed</N></PKT>")));
        QVERIFY(WaitPage());
        QVERIFY(!Notice());
        QVERIFY(Browser()->page()->renderProcessPid() != nPid);
        ZTRY_COMPARE_WITH_TIMEOUT(Received(), QStringList{QStringLiteral("<PKT><N>pushed</N></PKT>")}, 10000);
        QVERIFY(BridgeWorks());

        QCOMPARE(::kill(pid_t(Browser()->page()->renderProcessPid()), SIGKILL), 0);
        ZTRY_VERIFY_WITH_TIMEOUT(Notice(), 10000);
        QCOMPARE(Notice()->Reason(), QStringLiteral("127.0.0.1 페이지를 보여 주는 프로세스가 연달아 멈췄습니다."));
        Notice()->findChild<QPushButton*>(QStringLiteral("retry"))->click();
        ZTRY_VERIFY_WITH_TIMEOUT(!Notice(), 10000);
        QVERIFY(WaitPage());
        QVERIFY(BridgeWorks());
    }

    // A page that loads without its bridge (the engine lost both copies of
    // its scripts: here they are taken from the profile and the page) is
    // made anew and loaded again, with its bridge; what was pushed meanwhile
    // waits for it. A page that has its bridge is never made anew.
    void pageWithoutItsBridgeIsMadeAnew()
    {
        const QString strPage = m_server.BaseUrl() + QStringLiteral("requests.html");
        QVERIFY(Open(strPage));
        int nRenewed = 0;
        connect(Browser(), &BrowserView::PageRenewed, m_window.get(), [&] { ++nRenewed; });
        QVERIFY(WaitPage());
        QVERIFY(BridgeWorks());
        QCOMPARE(nRenewed, 0);

        QWebEngineScriptCollection* pProfileScripts = theApp().Web()->Profile()->scripts();
        const auto restore = qScopeGuard([&] { pProfileScripts->insert(WebProfile::BridgeInjection()); });
        for (const QString& strName : {QStringLiteral("zintar-object"), QStringLiteral("zintar-bridge")}) {
            for (const QWebEngineScript& script : pProfileScripts->find(strName))
                pProfileScripts->remove(script);
        }
        Browser()->page()->scripts().clear();
        QWebEnginePage* pLost = Browser()->page();
        Browser()->LoadUrl(QUrl(strPage));
        m_pView->QueuePacket(std::make_unique<Packet>(QStringLiteral("<PKT><N>pushed</N></PKT>")));
        QVERIFY(WaitFor([&] { return nRenewed > 0 && !Browser()->IsLoading(); }, 20000));
        QCOMPARE(nRenewed, 1);
        QVERIFY(Browser()->page() != pLost);
        ZTRY_COMPARE_WITH_TIMEOUT(Received(), QStringList{QStringLiteral("<PKT><N>pushed</N></PKT>")}, 10000);
        QVERIFY(BridgeWorks());
    }

    // Windows of the service's site share one page process, and each has its
    // bridge. When that process is killed, every one of them comes back by
    // itself with its bridge, again in one process; a window opened then
    // joins it with its bridge too.
    void windowsOfOneSiteComeBackTogether()
    {
        constexpr int kWindows = 3;
        const QString strPage = m_server.BaseUrl() + QStringLiteral("requests.html");
        std::vector<std::unique_ptr<QWidget>> windows;
        QList<QPointer<PageWindowView>> views;
        const auto openWindow = [&] {
            windows.push_back(std::make_unique<QWidget>());
            windows.back()->resize(400, 300);
            auto* pView = new PageWindowView(theApp().Context(), windows.back().get());
            pView->setGeometry(0, 0, 400, 300);
            windows.back()->show();
            pView->CreateBrowser(strPage, QSize(400, 300));
            views.append(pView);
            return WaitFor([&] { return pView->Browser() && !pView->Browser()->IsLoading(); }, 20000);
        };
        const auto pidOf = [](PageWindowView* pView) { return pView->Browser()->page()->renderProcessPid(); };
        for (int i = 0; i < kWindows; ++i)
            QVERIFY(openWindow());
        const qint64 nShared = pidOf(views[0]);
        QVERIFY(nShared > 0);
        for (PageWindowView* pView : views) {
            QCOMPARE(pidOf(pView), nShared);
            QVERIFY(BridgeWorks(pView->Browser()));
        }

        QCOMPARE(::kill(pid_t(nShared), SIGKILL), 0);
        ZTRY_VERIFY_WITH_TIMEOUT(std::all_of(views.cbegin(), views.cend(), [&](PageWindowView* pView) {
            return pView->Browser() && !pView->Browser()->IsLoading() && pidOf(pView) > 0 && pidOf(pView) != nShared;
        }), 20000);
        const qint64 nAgain = pidOf(views[0]);
        for (PageWindowView* pView : views) {
            QVERIFY(!pView->Browser()->Recovery()->Notice());
            QCOMPARE(pidOf(pView), nAgain);
            QVERIFY(BridgeWorks(pView->Browser()));
        }
        QVERIFY(openWindow());
        QCOMPARE(pidOf(views.last()), nAgain);
        QVERIFY(BridgeWorks(views.last()->Browser()));

        // The process started anew holds the bridge as a first one does: a
        // page in it keeps its bridge when a frame of its goes to a foreign
        // page (in a process of that site's) and then goes, and the page
        // loads the service's page again in the same frame.
        BrowserView* pBrowser = views[0]->Browser();
        const QString strForeign = QStringLiteral("http://localhost:%1/").arg(m_server.Port());
        m_server.Clear();
        RunAndWait(pBrowser->page(), QStringLiteral("window.gone = document.createElement('iframe');"
                                                    "gone.src = '%1frame.html?tag=gone'; document.body.appendChild(gone)")
                                         .arg(strForeign));
        QVERIFY(WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/ispc")).isEmpty(); }, 15000));
        RunAndWait(pBrowser->page(), QStringLiteral("gone.src = '%1index.html'").arg(strForeign));
        QVERIFY(WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); }, 15000));
        RunAndWait(pBrowser->page(), QStringLiteral("gone.remove()"));
        pBrowser->LoadUrl(QUrl(strPage));
        QVERIFY(WaitFor([&] { return !pBrowser->IsLoading(); }, 20000));
        QCOMPARE(pidOf(views[0]), nAgain);
        QVERIFY(BridgeWorks(pBrowser));
    }
};

ZINTAR_TEST_MAIN(PageRecoveryTest)
#include "PageRecoveryTest.moc"
