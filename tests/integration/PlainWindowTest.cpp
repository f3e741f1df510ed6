// Windows that pages open with window.open, with real pages in the real
// engine (offscreen, a 2560 × 1440 screen without window frames): the size
// and place the page asks for, kept on the screen; the program's icon; the
// page's title as it changes; Ctrl+W and window.close() close them; and a
// page that opens windows in a loop gets a bounded number of them.

#include "FixtureServer.h"
#include "HostWindow.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "app/AppContext.h"
#include "app/AppHelpers.h"
#include "app/WindowRegistry.h"
#include "app/ZintarApp.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PlainWindow.h"

#include <QApplication>
#include <QUrlQuery>

namespace {

WebProfile* Web()
{
    return theApp().Web();
}

QImage IconImage(const QIcon& icon)
{
    return icon.pixmap(QSize(32, 32)).toImage();
}

} // namespace

class PlainWindowTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<HostWindow> m_host;
    QPointer<BrowserView> m_opener;

    // A page of the service in a window of the test's, which opens
    // plain.html with these features.
    QPointer<BrowserView> OpenFrom(const QString& strFeatures, const QString& strTitle = {})
    {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("features"), strFeatures);
        if (!strTitle.isEmpty())
            query.addQueryItem(QStringLiteral("title"), strTitle);
        const QString strUrl = m_server.BaseUrl() + QStringLiteral("opener.html?") + query.toString(QUrl::FullyEncoded);
        if (!m_host->Open(*Web(), strUrl, QRect(0, 0, 400, 300)))
            return nullptr;
        if (!WaitFor([&] { return PlainWindows().size() == 1; }, 15000))
            return nullptr;
        QPointer<BrowserView> pWindow = PlainWindows().front();
        if (!WaitFor([&] { return pWindow && !pWindow->IsLoading() && PlainReport().has_value(); }, 15000))
            return nullptr;
        return pWindow;
    }

    // The size of its area that plain.html reported, once it did.
    std::optional<QSize> PlainReport() const
    {
        for (const auto& request : m_server.RequestsFor(QStringLiteral("/report/loaded"))) {
            const QUrlQuery query(request.query);
            if (query.queryItemValue(QStringLiteral("tag")) == QLatin1String("plain"))
                return QSize(query.queryItemValue(QStringLiteral("w")).toInt(),
                             query.queryItemValue(QStringLiteral("h")).toInt());
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void initTestCase() { m_server.ServeTheProgram(); }

    void init()
    {
        m_server.Clear();
        m_host = std::make_unique<HostWindow>();
        m_host->show();
    }

    void cleanup()
    {
        m_host.reset();
        qDeleteAll(PlainWindows());
        QVERIFY(WaitFor([] { return PageOpenedCount() == 0; }, 5000));
    }

    void placeAndSize_data()
    {
        QTest::addColumn<QString>("features");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("as asked") << QStringLiteral("left=100,top=50,width=400,height=300") << QRect(100, 50, 400, 300);
        QTest::newRow("another place") << QStringLiteral("left=700,top=420,width=640,height=480") << QRect(700, 420, 640, 480);
        QTest::newRow("too small") << QStringLiteral("left=10,top=10,width=20,height=10") << QRect(10, 10, 100, 100);
        QTest::newRow("past the right and bottom") << QStringLiteral("left=2400,top=1300,width=600,height=400")
                                                   << QRect(1960, 1040, 600, 400);
        QTest::newRow("past the left and top") << QStringLiteral("left=-500,top=-300,width=400,height=300")
                                               << QRect(0, 0, 400, 300);
        QTest::newRow("larger than the screen") << QStringLiteral("left=0,top=0,width=5000,height=3000")
                                                << QRect(0, 0, 2560, 1440);
    }
    // The page's width and height are the size of the page's own area, its
    // left and top the window's corner; all of it on the screen.
    void placeAndSize()
    {
        QFETCH(QString, features);
        QFETCH(QRect, expected);
        QPointer<BrowserView> pWindow = OpenFrom(features);
        QVERIFY(pWindow);
        QCOMPARE(pWindow->geometry(), expected);
        QCOMPARE(pWindow->frameGeometry().topLeft(), expected.topLeft());
        // What the page itself sees of its area.
        QCOMPARE(*PlainReport(), expected.size());
    }

    // A page that names no size gets the usual one.
    void noFeaturesTheUsualSize()
    {
        QPointer<BrowserView> pWindow = OpenFrom(QString());
        QVERIFY(pWindow);
        QCOMPARE(pWindow->size(), PlainWindow::kDefaultSize);
    }

    // window.moveTo and window.resizeTo keep the window on the screen too.
    void pageMovesItsWindow()
    {
        QPointer<BrowserView> pWindow = OpenFrom(QStringLiteral("left=100,top=100,width=400,height=300"));
        QVERIFY(pWindow);
        RunAndWait(pWindow->page(), QStringLiteral("moveTo(300, 200); true"));
        ZTRY_COMPARE(pWindow->pos(), QPoint(300, 200));
        RunAndWait(pWindow->page(), QStringLiteral("moveTo(5000, -50); true"));
        ZTRY_COMPARE(pWindow->pos(), QPoint(2560 - pWindow->width(), 0));
    }

    // The window carries the program's icon of its own, not only through the
    // application's, and the page's title as it changes.
    void iconAndTitle()
    {
        const QIcon appIcon = QApplication::windowIcon();
        QApplication::setWindowIcon(QIcon());
        QPointer<BrowserView> pWindow = OpenFrom(QStringLiteral("width=400,height=300"), QStringLiteral("첫 제목"));
        QApplication::setWindowIcon(appIcon);
        QVERIFY(pWindow);
        QVERIFY(!pWindow->windowIcon().isNull());
        QCOMPARE(IconImage(pWindow->windowIcon()), IconImage(ProgramIcon()));
        ZTRY_COMPARE(pWindow->windowTitle(), QStringLiteral("첫 제목"));
        RunAndWait(pWindow->page(), QStringLiteral("document.title = '두 번째 제목'; true"));
        ZTRY_COMPARE(pWindow->windowTitle(), QStringLiteral("두 번째 제목"));
        // Still so once the page is another after its process ended.
        pWindow->RenewPage();
        pWindow->load(QUrl(m_server.BaseUrl() + QStringLiteral("plain.html?title=%EC%84%B8%20%EB%B2%88%EC%A7%B8")));
        ZTRY_COMPARE_WITH_TIMEOUT(pWindow->windowTitle(), QStringLiteral("세 번째"), 15000);
    }

    void closes_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Ctrl+W") << true;
        QTest::newRow("window.close()") << false;
    }
    // Ctrl+W closes the window although its page keeps every key; so does
    // the page's own window.close(). The opener stays.
    void closes()
    {
        QFETCH(bool, byKey);
        QPointer<BrowserView> pWindow = OpenFrom(QStringLiteral("width=400,height=300"));
        QVERIFY(pWindow);
        if (byKey) {
            pWindow->activateWindow();
            pWindow->setFocus();
            QWidget* pTarget = pWindow->focusProxy() ? pWindow->focusProxy() : pWindow.data();
            // A key the page keeps first, to show that keys do reach it.
            QTest::keyClick(pTarget, Qt::Key_A);
            QVERIFY(pWindow);
            QTest::keyClick(pTarget, Qt::Key_W, Qt::ControlModifier);
        } else {
            RunAndWait(pWindow->page(), QStringLiteral("window.close(); true"));
        }
        ZTRY_VERIFY(!pWindow);
        QCOMPARE(PageOpenedCount(), 0);
        QCOMPARE(m_host->m_created.size(), 1);
        QVERIFY(m_host->m_created.front().pBrowser);
    }

    // A page that opens windows in a loop gets kMaxOpen of them; once one is
    // closed, the next may open.
    void boundedNumber()
    {
        BrowserView* pOpener = m_host->Open(*Web(), m_server.BaseUrl() + QStringLiteral("frame.html"), QRect(0, 0, 400, 300));
        QVERIFY(pOpener);
        ZTRY_VERIFY_WITH_TIMEOUT(!pOpener->IsLoading(), 15000);
        const QString strLoop = QStringLiteral(
            "let opened = 0;"
            "for (let i = 0; i < 40; ++i) if (window.open('plain.html?n=' + i, '', 'width=200,height=200')) ++opened;"
            "opened");
        RunAndWait(pOpener->page(), strLoop, 30000);
        ZTRY_COMPARE_WITH_TIMEOUT(PlainWindows().size(), WindowRegistry::kMaxOpen, 30000);
        QCOMPARE(PageOpenedCount(), WindowRegistry::kMaxOpen);
        Pause(300);
        QCOMPARE(PlainWindows().size(), WindowRegistry::kMaxOpen);
        // Closed from the event loop, as the window manager's close button does.
        QMetaObject::invokeMethod(PlainWindows().front(), &QWidget::close, Qt::QueuedConnection);
        ZTRY_COMPARE(PageOpenedCount(), WindowRegistry::kMaxOpen - 1);
        RunAndWait(pOpener->page(), QStringLiteral("window.open('plain.html?n=last', '', 'width=200,height=200'); true"));
        ZTRY_COMPARE(PageOpenedCount(), WindowRegistry::kMaxOpen);
    }
};

ZINTAR_TEST_MAIN(PlainWindowTest)
#include "PlainWindowTest.moc"
