// Where the pages of the service's windows may go, with real pages in the
// real engine and two origins of one loopback server: 127.0.0.1 is the
// service, "localhost" another site. A window of the service keeps its page
// (and its bridge) whatever would take it to another site, and the address
// goes to the user's browser instead (caught here); its own navigation within
// the service goes on as ever. Of the windows a page opens, links the user
// clicks that lead to another site go to the browser, and a script's
// window.open of another site opens a window of the program whose title
// names the site and which offers to open it in the browser.

#include "FixtureServer.h"
#include "HostWindow.h"
#include "LogRecorder.h"
#include "PageScript.h"
#include "TestMain.h"
#include "UrlCatcher.h"
#include "Wait.h"

#include "app/AppContext.h"
#include "app/WindowRegistry.h"
#include "app/ZintarApp.h"
#include "web/BrowserView.h"
#include "web/WebProfile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QToolButton>
#include <QUrlQuery>

namespace {

const QStringList kCaughtSchemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto")};

} // namespace

class PageNavigationTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<HostWindow> m_host;
    QPointer<BrowserView> m_service;
    UrlCatcher m_browser;  // the user's browser
    std::unique_ptr<LogRecorder> m_log;

    QString Service(const QString& strPath = {}) const { return m_server.BaseUrl() + strPath; }
    QString Foreign(const QString& strPath = {}) const
    {
        return QStringLiteral("http://localhost:%1/").arg(m_server.Port()) + strPath;
    }
    // A table's text with the two sites' addresses put in.
    QString Filled(QString strText) const
    {
        return strText.replace(QStringLiteral("%S"), Service()).replace(QStringLiteral("%F"), Foreign());
    }

    // A page of the service in a window of the service, loaded.
    bool OpenService()
    {
        m_service = m_host->Open(*theApp().Web(), Service(QStringLiteral("index.html")), QRect(0, 0, 600, 400));
        return m_service
            && WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/loaded")).isEmpty() && !m_service->IsLoading(); },
                       15000);
    }

    // Clicks the page until it has seen a click: right after a load the
    // engine can drop one, as it would a user's that quick. A click into the
    // top document counts there; a frame of its own reports it.
    bool Click(BrowserView* pBrowser, const QPoint& at)
    {
        RunAndWait(pBrowser->page(), QStringLiteral(
            "window.clicks = 0; addEventListener('click', () => ++window.clicks, true); true"));
        for (int nTry = 0; nTry < 8; ++nTry) {
            QTest::mouseClick(pBrowser->focusProxy(), Qt::LeftButton, {}, at);
            if (WaitFor([&] {
                    return RunAndWait(pBrowser->page(), QStringLiteral("window.clicks")).toInt() > 0
                        || !m_server.RequestsFor(QStringLiteral("/report/clicked")).isEmpty();
                }, 2000))
                return true;
        }
        return false;
    }

    // Puts an element over the whole page of the service and clicks it.
    bool ClickOver(const QString& strElement)
    {
        RunAndWait(m_service->page(), QStringLiteral(
            "document.body.innerHTML = `%1`;"
            " document.body.firstElementChild.style = 'position: fixed; left: 0; top: 0; width: 100%; height: 100%;"
            " display: block; border: 0'; true").arg(Filled(strElement)));
        const auto frameLoaded = [&] {
            for (const auto& request : m_server.RequestsFor(QStringLiteral("/report/loaded"))) {
                if (request.query == QLatin1String("tag=navigate-top"))
                    return true;
            }
            return false;
        };
        if (!strElement.startsWith(QLatin1String("<iframe")))
            return Click(m_service, QPoint(100, 100));
        if (!WaitFor(frameLoaded, 15000))
            return false;
        // A frame of another site is drawn by a page process of its own: a
        // click reaches it only once its picture is part of the page's, which
        // may be after it has loaded. Clicked again until the frame says so.
        const auto frameClicked = [&] { return !m_server.RequestsFor(QStringLiteral("/report/clicked")).isEmpty(); };
        for (int nTry = 0; nTry < 30; ++nTry) {
            if (!Click(m_service, QPoint(100, 100)))
                return false;
            if (WaitFor(frameClicked, 500))
                return true;
        }
        return false;
    }

    // True when the service's page is the one it was, and its bridge still
    // carries packets.
    bool ServiceKeptItsPage(const QString& strUrl)
    {
        if (m_service->url() != QUrl(strUrl) || RunAndWait(m_service->page(), QStringLiteral("window.mark")).toString() != QLatin1String("kept"))
            return false;
        const qsizetype nBefore = m_host->m_packets.size();
        RunAndWait(m_service->page(), QStringLiteral("Zintar.jsPacket('<PKT><GBN>9000</GBN><CMD>99</CMD></PKT>', ''); true"));
        return WaitFor([&] { return m_host->m_packets.size() > nBefore; }, 5000);
    }

    bool NoForeignPageLoaded() const { return m_server.RequestsFor(QStringLiteral("/evil.html")).isEmpty(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
        // A trusted address that sends the browser on to ?to=.
        m_server.SetHandler([](const HttpServer::Request& request, HttpServer::Response& response) {
            if (request.path != QLatin1String("/redirect"))
                return false;
            response.status = 302;
            response.headers.append({"Location", QUrlQuery(request.query).queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded).toUtf8()});
            return true;
        });
        for (const QString& strScheme : kCaughtSchemes)
            QDesktopServices::setUrlHandler(strScheme, &m_browser, "Open");
        m_log = std::make_unique<LogRecorder>("zintar.web");
    }

    void cleanupTestCase()
    {
        for (const QString& strScheme : kCaughtSchemes)
            QDesktopServices::unsetUrlHandler(strScheme);
    }

    void init()
    {
        m_server.Clear();
        m_browser.m_urls.clear();
        m_log->Clear();
        m_host = std::make_unique<HostWindow>();
        m_host->show();
        QVERIFY(OpenService());
        RunAndWait(m_service->page(), QStringLiteral("window.mark = 'kept'"));
    }

    void cleanup()
    {
        m_host.reset();
        qDeleteAll(PlainWindows());
        QVERIFY(WaitFor([] { return PageOpenedCount() == 0; }, 5000));
    }

    void topFrame_data()
    {
        QTest::addColumn<QString>("element");  // fills the page; the test clicks it
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("opened");  // in the user's browser
        QTest::addColumn<QString>("arrives");  // where the service's window goes, if anywhere
        QTest::newRow("a script") << "" << "location.href = '%Fevil.html?script'" << "%Fevil.html?script" << "";
        QTest::newRow("a link of a script")
            << "" << "const a = document.createElement('a'); a.href = '%Fevil.html?link'; document.body.append(a); a.click()"
            << "%Fevil.html?link" << "";
        QTest::newRow("a link, clicked") << "<a href='%Fevil.html?clicked'>other</a>" << "" << "%Fevil.html?clicked" << "";
        QTest::newRow("a form")
            << "" << "const f = document.createElement('form'); f.action = '%Fevil.html';"
                     " f.innerHTML = '<input name=q value=1>'; document.body.append(f); f.submit()"
            << "%Fevil.html?q=1" << "";
        QTest::newRow("a redirect") << "" << "location.href = '%Sredirect?to=' + encodeURIComponent('%Fevil.html?redirect')"
                                    << "%Fevil.html?redirect" << "";
        QTest::newRow("a foreign window navigates its opener")
            << "" << "window.open('%Fnavigate-opener.html?to=' + encodeURIComponent('%Fevil.html?opener'), '', 'width=300,height=200')"
            << "%Fevil.html?opener" << "";
        QTest::newRow("a link in a foreign frame to the top, clicked")
            << "<iframe src='%Fnavigate-top.html?to=%Fevil.html%3Fframe'></iframe>" << "" << "%Fevil.html?frame" << "";
        QTest::newRow("a link to another scheme, clicked") << "<a href='mailto:someone@example.com'>mail</a>" << ""
                                                            << "" << "";
        QTest::newRow("within the service") << "" << "location.href = '%Sindex.html?next'" << "" << "%Sindex.html?next";
        QTest::newRow("a redirect within the service")
            << "" << "location.href = '%Sredirect?to=' + encodeURIComponent('%Sindex.html?redirected')" << ""
            << "%Sindex.html?redirected";
    }
    // What would take the window of the service to another site leaves it
    // where it is and reaches the user's browser; other schemes reach
    // nothing and are logged; the service's own navigation goes ahead.
    void topFrame()
    {
        QFETCH(QString, element);
        QFETCH(QString, script);
        QFETCH(QString, opened);
        QFETCH(QString, arrives);
        const QString strStart = m_service->url().toString();
        if (!element.isEmpty())
            QVERIFY(ClickOver(element));
        if (!script.isEmpty())
            RunAndWait(m_service->page(), Filled(script) + QStringLiteral("; true"));
        if (!opened.isEmpty()) {
            ZTRY_COMPARE_WITH_TIMEOUT(m_browser.m_urls, QList<QUrl>{QUrl(Filled(opened))}, 15000);
        } else if (!arrives.isEmpty()) {
            ZTRY_VERIFY_WITH_TIMEOUT(m_service->url() == QUrl(Filled(arrives)) && !m_service->IsLoading(), 15000);
            QVERIFY(m_browser.m_urls.isEmpty());
        } else {
            ZTRY_VERIFY_WITH_TIMEOUT(!m_log->m_warnings.isEmpty(), 15000);
            QVERIFY2(m_log->m_warnings.front().contains(QLatin1String("mailto")), qPrintable(m_log->m_warnings.front()));
            QVERIFY(m_browser.m_urls.isEmpty());
        }
        if (arrives.isEmpty())
            QVERIFY(ServiceKeptItsPage(strStart));
        QVERIFY(NoForeignPageLoaded());
    }

    void programLoad_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");   // in the user's browser
        QTest::addColumn<QString>("arrives");  // where the service's window goes, if anywhere
        QTest::newRow("another site, redirected within it")
            << "%Fredirect?to=%Findex.html%3Felsewhere" << "" << "%Findex.html?elsewhere";
        QTest::newRow("the service, redirected to another site")
            << "%Sredirect?to=%Fevil.html%3Fredirected" << "%Fevil.html?redirected" << "";
    }
    // What the program itself loads into a window of the service (a frame
    // the service opens on another site) loads there, redirects and all,
    // unless it leaves the service on the way.
    void programLoad()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QFETCH(QString, arrives);
        const QString strStart = m_service->url().toString();
        m_service->LoadUrl(QUrl(Filled(address)));
        if (!opened.isEmpty()) {
            ZTRY_COMPARE_WITH_TIMEOUT(m_browser.m_urls, QList<QUrl>{QUrl(Filled(opened))}, 15000);
            ZTRY_VERIFY(!m_service->IsLoading());
            QVERIFY(ServiceKeptItsPage(strStart));
        } else {
            ZTRY_VERIFY_WITH_TIMEOUT(m_service->url() == QUrl(Filled(arrives)) && !m_service->IsLoading(), 15000);
            QVERIFY(m_browser.m_urls.isEmpty());
        }
        QVERIFY(NoForeignPageLoaded());
    }

    void newWindow_data()
    {
        QTest::addColumn<QString>("element");  // fills the page; the test clicks it
        QTest::addColumn<bool>("clicked");     // or the script runs without a click
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("opened");  // in the user's browser
        QTest::addColumn<QString>("title");   // of a window of the program, if one opens
        QTest::newRow("a link to another site, target=_blank")
            << "<a href='%Fevil.html?blank' target='_blank'>other</a>" << true << "" << "%Fevil.html?blank" << "";
        QTest::newRow("a link to the service, target=_blank")
            << "<a href='%Splain.html?title=service-link' target='_blank'>service</a>" << true << ""
            << "" << "service-link";
        QTest::newRow("window.open of another site at a click")
            << "<button onclick=\"window.open('%Fplain.html?title=signin', '', 'width=400,height=300')\">sign in</button>"
            << true << "" << "" << "localhost — signin";
        QTest::newRow("window.open of another site by a script")
            << "" << false << "window.open('%Fplain.html?title=verify', '', 'width=400,height=300')" << ""
            << "localhost — verify";
    }
    void newWindow()
    {
        QFETCH(QString, element);
        QFETCH(bool, clicked);
        QFETCH(QString, script);
        QFETCH(QString, opened);
        QFETCH(QString, title);
        if (clicked)
            QVERIFY(ClickOver(element));
        if (!script.isEmpty())
            RunAndWait(m_service->page(), Filled(script) + QStringLiteral("; true"));
        if (!opened.isEmpty()) {
            ZTRY_COMPARE_WITH_TIMEOUT(m_browser.m_urls, QList<QUrl>{QUrl(Filled(opened))}, 15000);
            QCOMPARE(PageOpenedCount(), 0);
            QVERIFY(NoForeignPageLoaded());
            return;
        }
        ZTRY_VERIFY_WITH_TIMEOUT(PlainWindows().size() == 1 && PlainWindows().front()->windowTitle() == title, 15000);
        BrowserView* pWindow = PlainWindows().front();
        const bool bForeign = pWindow->url().host() == QLatin1String("localhost");
        auto* pOpen = pWindow->findChild<QToolButton*>(QStringLiteral("openInBrowser"));
        QVERIFY(pOpen);
        QCOMPARE(pOpen->isVisible(), bForeign);
        // The bar lies above the page, not over it, and the page keeps the
        // size it asked for.
        const int nBar = bForeign ? pOpen->parentWidget()->height() : 0;
        ZTRY_COMPARE(RunAndWait(pWindow->page(), QStringLiteral("innerHeight")).toInt(), pWindow->height() - nBar);
        if (bForeign)
            QCOMPARE(RunAndWait(pWindow->page(), QStringLiteral("innerHeight")).toInt(), 300);
        // Ctrl+Shift+O hands the window's address to the browser.
        QTest::keyClick(pWindow->focusProxy() ? pWindow->focusProxy() : pWindow, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
        ZTRY_COMPARE(m_browser.m_urls, QList<QUrl>{pWindow->url()});
        QVERIFY(m_service->url().toString().endsWith(QLatin1String("index.html")));
    }
};

ZINTAR_TEST_MAIN(PageNavigationTest)
#include "PageNavigationTest.moc"
