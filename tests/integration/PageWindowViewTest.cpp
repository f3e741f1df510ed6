// The browser view with a real page: packets handed to JSRecv one at a time,
// never while the page loads; the border, the fit, drops, the edit keys, and
// the opacity helper.

#include "Wait.h"
#include "FixtureServer.h"
#include "LogRecorder.h"
#include "PageLoad.h"
#include "PageScript.h"
#include "TestMain.h"

#include "app/AppContext.h"
#include "app/AppSettings.h"
#include "browser/PageWindowView.h"
#include "browser/WindowOpacity.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>

#include <optional>

namespace {

constexpr QRgb kPageColour = qRgb(31, 122, 140);

std::unique_ptr<Packet> MakePacket(const QString& strText)
{
    return std::make_unique<Packet>(strText);
}

} // namespace

class PageWindowViewTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<QWidget> m_window;
    PageWindowView* m_pView = nullptr;

    bool OpenPage(const QString& strPage = QStringLiteral("recv.html"))
    {
        return m_pView->CreateBrowser(m_server.BaseUrl() + strPage, m_pView->size());
    }

    bool WaitLoaded()
    {
        return ::WaitLoaded(m_pView);
    }

    QStringList Received()
    {
        return RunAndWait(m_pView->Browser()->page(), QStringLiteral("window.received")).toStringList();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        m_pView = new PageWindowView(theApp().Context(), m_window.get());
        m_pView->setGeometry(0, 0, 600, 400);
        m_window->show();
    }

    void cleanup() { m_window.reset(); }

    // The text arrives as one string, as it is, but for line ends: CR LF and
    // LF become LF, a lone CR goes.
    void jsRecvGetsThePacketText()
    {
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        const QString strText = QStringLiteral("<PKT><A>say \"hi\"\r\nnext\nlast\rend \\ 'q' 가</A></PKT>");
        m_pView->QueuePacket(MakePacket(strText));
        ZTRY_COMPARE(Received().size(), 1);
        QCOMPARE(Received().front(), QStringLiteral("<PKT><A>say \"hi\"\nnext\nlastend \\ 'q' 가</A></PKT>"));
    }

    // A packet for a ready page that has had none for a tick is handed over
    // as soon as the call that queued it has returned, before a zero timer
    // queued after it: the page has run JSRecv() before the timer's script
    // runs. What comes in the same pass, or within a tick of the last
    // hand-over, waits for the tick (a minute here, so that it cannot come
    // first); and a packet the same call takes out of the queue again never
    // reaches the page.
    void readyPageGetsAPacketAtOnce_data()
    {
        QTest::addColumn<QStringList>("earlier");  // queued and handed over before
        QTest::addColumn<QStringList>("pushed");   // queued in one call
        QTest::addColumn<bool>("cleared");         // and the queue emptied in it
        QTest::addColumn<QStringList>("pageHas");  // when the zero timer's script runs
        QTest::addColumn<int>("waiting");          // when the zero timer runs
        const QString a = QStringLiteral("<PKT>a</PKT>");
        const QString b = QStringLiteral("<PKT>b</PKT>");
        const QString e = QStringLiteral("<PKT>earlier</PKT>");
        QTest::newRow("one packet") << QStringList{} << QStringList{a} << false << QStringList{a} << 0;
        QTest::newRow("a second in the same call waits for the tick")
            << QStringList{} << QStringList{a, b} << false << QStringList{a} << 1;
        QTest::newRow("one within a tick of the last waits for the tick")
            << QStringList{e} << QStringList{a} << false << QStringList{e} << 1;
        QTest::newRow("emptied in the same call") << QStringList{} << QStringList{a} << true << QStringList{} << 0;
    }

    void readyPageGetsAPacketAtOnce()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QStringList, pushed);
        QFETCH(bool, cleared);
        QFETCH(QStringList, pageHas);
        QFETCH(int, waiting);
        const Intervals saved = theApp().Context().Timings();
        const auto restore = qScopeGuard([&] { theApp().Context().SetTimings(saved); });
        Intervals timings = saved;
        timings.deliveryTickMs = 60000;
        theApp().Context().SetTimings(timings);
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        for (const QString& strText : earlier)
            m_pView->QueuePacket(MakePacket(strText));
        ZTRY_COMPARE(Received(), earlier);

        for (const QString& strText : pushed)
            m_pView->QueuePacket(MakePacket(strText));
        if (cleared)
            m_pView->ClearQueue();
        std::optional<QStringList> seen;
        int nWaiting = -1;
        QTimer::singleShot(0, m_pView, [&] {
            nWaiting = int(m_pView->WaitingCount());
            m_pView->Browser()->page()->runJavaScript(
                QStringLiteral("window.received"), [&](const QVariant& result) { seen = result.toStringList(); });
        });
        ZTRY_VERIFY(seen.has_value());
        QCOMPARE(*seen, pageHas);
        QCOMPARE(nWaiting, waiting);
    }

    // 25 packets while the page loads: the 22nd finds 21 waiting and drops
    // them, so the page gets 22 to 25, in order.
    void queueWhileLoadingKeepsTheNewest()
    {
        QVERIFY(OpenPage());
        QVERIFY(m_pView->Browser()->IsLoading());
        for (int i = 1; i <= 25; ++i)
            m_pView->QueuePacket(MakePacket(QStringLiteral("<PKT><N>%1</N></PKT>").arg(i)));
        QCOMPARE(m_pView->WaitingCount(), size_t(4));
        QVERIFY(WaitLoaded());
        ZTRY_COMPARE(m_pView->WaitingCount(), size_t(0));
        ZTRY_COMPARE(Received(), (QStringList{"<PKT><N>22</N></PKT>", "<PKT><N>23</N></PKT>",
                                               "<PKT><N>24</N></PKT>", "<PKT><N>25</N></PKT>"}));
    }

    // What a full queue drops is told once a burst is over, with the count
    // of the whole burst: 2,000 packets at once clear the queue 95 times,
    // 21 packets each, and one line says 1,995.
    void droppedPacketsAreToldOncePerBurst()
    {
        LogRecorder log("zintar.packet");
        QVERIFY(OpenPage());
        for (int nBurst = 1; nBurst <= 2; ++nBurst) {
            for (int i = 1; i <= 2000; ++i)
                m_pView->QueuePacket(MakePacket(QStringLiteral("<PKT><N>%1</N></PKT>").arg(i)));
            ZTRY_COMPARE_WITH_TIMEOUT(log.m_warnings.size(), nBurst, 10000);
            QVERIFY2(log.m_warnings.last().startsWith(QStringLiteral("1995 packets for the page ")),
                     qPrintable(log.m_warnings.last()));
        }
        QVERIFY(WaitLoaded());
        ZTRY_COMPARE(m_pView->WaitingCount(), size_t(0));
        QCOMPARE(log.m_warnings.size(), 2);
    }

    // Packets broadcast before the browser exists wait for its first page.
    void packetsBeforeTheBrowserWaitForItsPage()
    {
        m_pView->QueuePacket(MakePacket(QStringLiteral("<PKT>1</PKT>")));
        m_pView->QueuePacket(MakePacket(QStringLiteral("<PKT>2</PKT>")));
        QVERIFY(!m_pView->IsDelivering());
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        ZTRY_COMPARE(Received(), (QStringList{"<PKT>1</PKT>", "<PKT>2</PKT>"}));
        // With nothing left to deliver, the tick stops, a tick after the
        // last hand-over.
        ZTRY_VERIFY(!m_pView->IsDelivering());
    }

    // A thread held up (drawing windows, on a slow machine) misses ticks;
    // the next tick hands over everything that became due meanwhile, in
    // order, instead of one packet while the server keeps sending.
    void lateTickCatchesUp()
    {
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        QStringList expected;
        for (int i = 1; i <= 15; ++i) {
            expected.append(QStringLiteral("<PKT><N>%1</N></PKT>").arg(i));
            m_pView->QueuePacket(MakePacket(expected.back()));
        }
        // The hold-up itself, not a wait: 30 ticks' time without the loop.
        QThread::msleep(30);
        QCoreApplication::processEvents();
        QCOMPARE(m_pView->WaitingCount(), size_t(0));
        ZTRY_COMPARE(Received(), expected);
        ZTRY_VERIFY(!m_pView->IsDelivering());
    }

    void clearQueueDropsEverything()
    {
        for (int i = 0; i < 5; ++i)
            m_pView->QueuePacket(MakePacket(QStringLiteral("<PKT>%1</PKT>").arg(i)));
        m_pView->ClearQueue();
        QCOMPARE(m_pView->WaitingCount(), size_t(0));
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        m_pView->QueuePacket(MakePacket(QStringLiteral("<PKT>after</PKT>")));
        ZTRY_COMPARE(Received(), QStringList{"<PKT>after</PKT>"});
    }

    // Inside a grey line while restored; edge to edge when maximised.
    void borderAndFit()
    {
        QVERIFY(OpenPage(QStringLiteral("colour.html")));
        QVERIFY(WaitLoaded());
        QCOMPARE(m_pView->Browser()->geometry(), QRect(1, 1, 598, 398));
        const QList<QPoint> edges{QPoint(0, 200), QPoint(599, 200), QPoint(300, 0), QPoint(300, 399)};
        const QColor grey(153, 153, 153);
        QImage shot;
        // The page paints a moment after it has loaded: wait for the final picture.
        const auto restored = [&] {
            shot = m_pView->grab().toImage();
            return shot.pixel(300, 200) == kPageColour && shot.pixel(2, 2) == kPageColour
                && std::all_of(edges.begin(), edges.end(), [&](QPoint p) { return QColor(shot.pixel(p)) == grey; });
        };
        QVERIFY(WaitFor(restored, 10000));

        m_pView->SetMaximized(true);
        QCOMPARE(m_pView->Browser()->geometry(), QRect(0, 0, 600, 400));
        const auto maximised = [&] {
            shot = m_pView->grab().toImage();
            return std::all_of(edges.begin(), edges.end(), [&](QPoint p) { return shot.pixel(p) == kPageColour; });
        };
        QVERIFY(WaitFor(maximised, 10000));
    }

    void navigateCompletesPageNames_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("loaded");  // relative to the server
        QTest::newRow("page name") << "colour.html" << "colour.html";
        QTest::newRow("full address") << "%1index.html" << "index.html";
    }

    void navigateCompletesPageNames()
    {
        QFETCH(QString, address);
        QFETCH(QString, loaded);
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        m_pView->Navigate(address.contains(QLatin1String("%1")) ? address.arg(m_server.BaseUrl()) : address);
        ZTRY_COMPARE(m_pView->Browser()->url().toString(), m_server.BaseUrl() + loaded);
        QVERIFY(WaitLoaded());
        m_pView->RunScript(QStringLiteral("document.title = 'ran'"));
        ZTRY_COMPARE(m_pView->Browser()->title(), QStringLiteral("ran"));
    }

    // Dropping a file onto the page does not open it. The drag is routed as
    // the window routes a real one: to the nearest widget under the pointer
    // that takes drops.
    void dropsAreRefused()
    {
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        ZTRY_VERIFY(m_pView->Browser()->focusProxy());
        QMimeData mime;
        mime.setUrls({QUrl(m_server.BaseUrl() + QStringLiteral("colour.html"))});
        QSignalSpy loads(m_pView->Browser(), &QWebEngineView::loadStarted);
        const qsizetype nAsked = m_server.RequestsFor(QStringLiteral("/colour.html")).size();
        const QPoint at(200, 200);
        QWidget* pTarget = m_window->childAt(at);
        while (pTarget && !pTarget->acceptDrops())
            pTarget = pTarget->parentWidget();
        if (pTarget) {
            const QPoint local = pTarget->mapFrom(m_window.get(), at);
            QDragEnterEvent enter(local, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(pTarget, &enter);
            QDragMoveEvent move(local, Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(pTarget, &move);
            QDropEvent drop(QPointF(local), Qt::CopyAction, &mime, Qt::LeftButton, {});
            QApplication::sendEvent(pTarget, &drop);
            QVERIFY(!drop.isAccepted());
        }
        // A page that took the drop would be on its way to the dropped
        // address at once.
        Pause(300);
        QCOMPARE(loads.count(), 0);
        QCOMPARE(m_server.RequestsFor(QStringLiteral("/colour.html")).size(), nAsked);
        QCOMPARE(m_pView->Browser()->url().toString(), m_server.BaseUrl() + QStringLiteral("recv.html"));
    }

    void editKeys()
    {
        QVERIFY(OpenPage());
        QVERIFY(WaitLoaded());
        ZTRY_VERIFY(m_pView->Browser()->focusProxy());
        QWidget* pInner = m_pView->Browser()->focusProxy();
        QClipboard* pClipboard = QGuiApplication::clipboard();
        BrowserView* pBrowser = m_pView->Browser();

        pClipboard->setText(QStringLiteral("before"));
        RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('area').focus(); "
                                                    "document.getElementById('area').select()"));
        QTest::keyClick(pInner, Qt::Key_C, Qt::ControlModifier);
        ZTRY_COMPARE(pClipboard->text(), QStringLiteral("copy me"));

        RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('field').focus()"));
        QTest::keyClick(pInner, Qt::Key_V, Qt::ControlModifier);
        ZTRY_COMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('field').value")),
                     QVariant(QStringLiteral("copy me")));  // pasted once, not twice

        pClipboard->setText(QStringLiteral("other"));
        RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('field').select()"));
        QTest::keyClick(pInner, Qt::Key_X, Qt::ControlModifier);

        ZTRY_COMPARE(pClipboard->text(), QStringLiteral("copy me"));
        ZTRY_COMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('field').value")),
                     QVariant(QString()));

        // Other keys still reach the page.
        QTest::keyClicks(pInner, QStringLiteral("ok"));
        ZTRY_COMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('field').value")),
                     QVariant(QStringLiteral("ok")));
    }

    void opacityPercent_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("alpha");
        QTest::newRow("0") << 0 << 51;
        QTest::newRow("1") << 1 << 51;
        QTest::newRow("19") << 19 << 51;
        QTest::newRow("negative") << -40 << 51;
        QTest::newRow("20") << 20 << 51;
        QTest::newRow("50 truncates") << 50 << 127;
        QTest::newRow("75") << 75 << 191;
        QTest::newRow("100") << 100 << 255;
        QTest::newRow("101") << 101 << 255;
    }

    void opacityPercent()
    {
        QFETCH(int, percent);
        QFETCH(int, alpha);
        WindowOpacity helper;
        QVERIFY(helper.SetOpacityPercent(m_window.get(), percent));
        QCOMPARE(qRound(m_window->windowOpacity() * 255), alpha);
    }
};

ZINTAR_TEST_MAIN(PageWindowViewTest)
#include "PageWindowViewTest.moc"
