// The keys of an application window with a real page: each acts only when
// the page left the key alone (the page has it first and may call
// preventDefault), the find bar counts and walks the matches, and the zoom
// goes in steps and is remembered for the next window of the same kind.

#include "FixtureServer.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "browser/PageWindowView.h"
#include "web/AppKeys.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/FindBar.h"
#include "web/PageZoom.h"

#include <QLineEdit>
#include <QWheelEvent>

class AppKeysTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<QWidget> m_window;
    PageWindowView* m_pView = nullptr;

    BrowserView* Browser() const { return m_pView->Browser(); }

    bool Open(const QString& strPage)
    {
        return m_pView->CreateBrowser(m_server.BaseUrl() + strPage, QSize(700, 500)) && WaitFor([&] { return Browser() && !Browser()->IsLoading(); }, 15000);
    }

    QVariant Js(const QString& strScript) { return RunAndWait(Browser()->page(), strScript); }

    // A key as the user presses it, into the page; whether the page saw it.
    // A page that a reload replaced meanwhile saw it too: the program acts
    // on a key only once the page has let it go by.
    bool Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int nTimeoutMs = 5000)
    {
        const int nKeysBefore = Js(QStringLiteral("window.keys.length")).toInt();
        const int nLoadsBefore = Loads();
        QTest::keyClick(Browser()->focusProxy(), key, modifiers);
        // The page has seen it before the program may act on it.
        return WaitFor([&] {
            return Js(QStringLiteral("window.keys.length")).toInt() > nKeysBefore || Loads() != nLoadsBefore;
        }, nTimeoutMs);
    }

    int Loads() { return Js(QStringLiteral("window.loads")).toInt(); }

    // Right after a load the engine can still hand a key back unhandled
    // without the page having seen it (seen on a loaded machine), and the
    // program then acts on it whatever the page would have said. A key that
    // no program action takes, pressed until the page sees one, tells that
    // the page gets its keys.
    bool KeysReachThePage()
    {
        return WaitFor([&] { return Press(Qt::Key_A, Qt::NoModifier, 500); }, 10000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(700, 500);
        m_pView = new PageWindowView(theApp().Context(), m_window.get());
        m_pView->setGeometry(0, 0, 700, 500);
        m_window->show();
    }

    void cleanup() { m_window.reset(); }

    void actionOf_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        using A = AppKeys::Action;
        QTest::newRow("F5") << int(Qt::Key_F5) << 0 << int(A::Reload);
        QTest::newRow("Ctrl+F5 is not ours") << int(Qt::Key_F5) << int(Qt::ControlModifier) << int(A::None);
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << int(Qt::ControlModifier) << int(A::Reload);
        QTest::newRow("R alone") << int(Qt::Key_R) << 0 << int(A::None);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier) << int(A::Back);
        QTest::newRow("Left alone") << int(Qt::Key_Left) << 0 << int(A::None);
        QTest::newRow("Alt+Right") << int(Qt::Key_Right) << int(Qt::AltModifier) << int(A::Forward);
        QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << int(A::Find);
        QTest::newRow("Ctrl+Alt+F") << int(Qt::Key_F) << int(Qt::ControlModifier | Qt::AltModifier) << int(A::None);
        QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << int(A::Print);
        QTest::newRow("P alone") << int(Qt::Key_P) << 0 << int(A::None);
        QTest::newRow("Ctrl+Shift+=") << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::ShiftModifier)
                                       << int(A::ZoomIn);
        QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << int(Qt::ControlModifier) << int(A::ZoomIn);
        QTest::newRow("Ctrl+keypad +") << int(Qt::Key_Plus) << int(Qt::ControlModifier | Qt::KeypadModifier)
                                        << int(A::ZoomIn);
        QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << int(Qt::ControlModifier) << int(A::ZoomOut);
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << int(Qt::ControlModifier) << int(A::ZoomReset);
    }

    void actionOf()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QTEST(int(AppKeys::ActionOf(event)), "action");
    }

    // F5 and Ctrl+R reload; with the page keeping its keys, neither does.
    void reloadKeys()
    {
        QVERIFY(Open(QStringLiteral("keys.html")));
        const int nFirst = Loads();
        Press(Qt::Key_F5);
        ZTRY_COMPARE_WITH_TIMEOUT(Loads(), nFirst + 1, 10000);
        Press(Qt::Key_R, Qt::ControlModifier);
        ZTRY_COMPARE_WITH_TIMEOUT(Loads(), nFirst + 2, 10000);

        QVERIFY(KeysReachThePage());
        Js(QStringLiteral("window.block = true"));
        Press(Qt::Key_F5);
        Press(Qt::Key_R, Qt::ControlModifier);
        Pause(500);
        QCOMPARE(Loads(), nFirst + 2);
        QCOMPARE(Js(QStringLiteral("window.keys.slice(-3).join()")).toString(), QStringLiteral("F5,Control,r"));
    }

    void backAndForward()
    {
        QVERIFY(Open(QStringLiteral("keys.html?first")));
        Browser()->LoadUrl(QUrl(m_server.BaseUrl() + QStringLiteral("keys.html?second")));
        QVERIFY(WaitFor([&] { return !Browser()->IsLoading(); }, 10000));
        Press(Qt::Key_Left, Qt::AltModifier);
        ZTRY_COMPARE(Js(QStringLiteral("location.search")).toString(), QStringLiteral("?first"));
        // The key goes to the page that is there once it has loaded.
        QVERIFY(WaitFor([&] { return !Browser()->IsLoading(); }, 10000));
        Press(Qt::Key_Right, Qt::AltModifier);
        ZTRY_COMPARE(Js(QStringLiteral("location.search")).toString(), QStringLiteral("?second"));
        QVERIFY(WaitFor([&] { return !Browser()->IsLoading(); }, 10000));
        QVERIFY(KeysReachThePage());
        Js(QStringLiteral("window.block = true"));
        Press(Qt::Key_Left, Qt::AltModifier);
        Pause(500);
        QCOMPARE(Js(QStringLiteral("location.search")).toString(), QStringLiteral("?second"));
    }

    // "apple" three times: the count, Enter and Shift+Enter, Esc. The bar
    // is made on the first Ctrl+F, above the page, and made once.
    void findBar()
    {
        QVERIFY(Open(QStringLiteral("keys.html")));
        QVERIFY(!Browser()->Keys()->findBar());
        QVERIFY(!Browser()->findChild<FindBar*>());
        Press(Qt::Key_F, Qt::ControlModifier);
        // The program acts once the page has let the key go by.
        ZTRY_VERIFY(Browser()->Keys()->findBar());
        FindBar* pBar = Browser()->Keys()->findBar();
        ZTRY_VERIFY(pBar->isVisible());
        // Over the page, not under the engine's own widget.
        QWidget* pAt = Browser()->childAt(pBar->geometry().center());
        QVERIFY(pAt == pBar || pBar->isAncestorOf(pAt));
        auto* pEdit = pBar->findChild<QLineEdit*>();
        QCOMPARE(pEdit->placeholderText(), QStringLiteral("찾을 내용"));
        QTest::keyClicks(pEdit, QStringLiteral("apple"));
        ZTRY_COMPARE(pBar->CountText(), QStringLiteral("1/3개"));
        QTest::keyClick(pEdit, Qt::Key_Return);
        ZTRY_COMPARE(pBar->CountText(), QStringLiteral("2/3개"));
        QTest::keyClick(pEdit, Qt::Key_Return);
        ZTRY_COMPARE(pBar->CountText(), QStringLiteral("3/3개"));
        QTest::keyClick(pEdit, Qt::Key_Return, Qt::ShiftModifier);
        ZTRY_COMPARE(pBar->CountText(), QStringLiteral("2/3개"));
        pEdit->setText(QStringLiteral("durian"));
        ZTRY_COMPARE(pBar->CountText(), QStringLiteral("없음"));
        QTest::keyClick(pEdit, Qt::Key_Escape);
        QVERIFY(!pBar->isVisible());
        // Opened again: the same bar, with the last text still there.
        Press(Qt::Key_F, Qt::ControlModifier);
        ZTRY_VERIFY(pBar->isVisible());
        QCOMPARE(Browser()->findChildren<FindBar*>().size(), 1);
        QCOMPARE(pEdit->text(), QStringLiteral("durian"));
        QTest::keyClick(pEdit, Qt::Key_Escape);
        QVERIFY(!pBar->isVisible());

        Js(QStringLiteral("window.block = true"));
        Press(Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!pBar->isVisible());
    }

    // The pages draw their window buttons along their top edge: the bar sits
    // in the bottom-right corner, clear of them, and stays there as the
    // window changes size.
    void findBarKeepsClearOfTheWindowButtons()
    {
        QVERIFY(Open(QStringLiteral("keys.html")));
        Press(Qt::Key_F, Qt::ControlModifier);
        ZTRY_VERIFY(Browser()->Keys()->findBar() && Browser()->Keys()->findBar()->isVisible());
        FindBar* pBar = Browser()->Keys()->findBar();
        const auto inCorner = [&] {
            const QRect bar = pBar->geometry();
            const QRect page = Browser()->rect();
            // Its own corner, not just its own half.
            return page.contains(bar) && bar.top() > page.height() / 2
                && page.right() - bar.right() <= 24 && page.bottom() - bar.bottom() <= 24;
        };
        QVERIFY2(inCorner(), qPrintable(QStringLiteral("bar at %1,%2 %3x%4")
                                            .arg(pBar->x()).arg(pBar->y()).arg(pBar->width()).arg(pBar->height())));
        m_pView->setGeometry(0, 0, 900, 650);
        QVERIFY2(WaitFor(inCorner, 5000), qPrintable(QStringLiteral("bar at %1,%2 in %3x%4")
                                                        .arg(pBar->x()).arg(pBar->y()).arg(Browser()->width()).arg(Browser()->height())));
    }

    // Keys and Ctrl+wheel step the zoom; the next window of the kind starts
    // at the zoom the last one had.
    void zoomStepsAndIsRemembered()
    {
        QVERIFY(Open(QStringLiteral("keys.html")));
        Press(Qt::Key_Equal, Qt::ControlModifier);
        ZTRY_COMPARE(Browser()->zoomFactor(), 1.1);
        Press(Qt::Key_Minus, Qt::ControlModifier);
        Press(Qt::Key_Minus, Qt::ControlModifier);
        ZTRY_COMPARE(Browser()->zoomFactor(), 0.9);
        QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(Browser()->focusProxy(), &wheel);
        QCOMPARE(Browser()->zoomFactor(), 1.0);
        Press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        Press(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
        ZTRY_COMPARE(Browser()->zoomFactor(), 1.25);
        QCOMPARE(theApp().Profile().ReadString(QStringLiteral("Zoom"), QStringLiteral("Frame"), QString()),
                 QStringLiteral("1.25"));

        cleanup();
        init();
        QVERIFY(Open(QStringLiteral("keys.html")));
        ZTRY_COMPARE(Browser()->zoomFactor(), 1.25);
        ZTRY_COMPARE(Js(QStringLiteral("window.devicePixelRatio")).toDouble(), 1.25);
        Press(Qt::Key_0, Qt::ControlModifier);
        ZTRY_COMPARE(Browser()->zoomFactor(), 1.0);
        QCOMPARE(theApp().Profile().ReadString(QStringLiteral("Zoom"), QStringLiteral("Frame"), QString()),
                 QStringLiteral("1"));
    }

    void stepped_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("to");
        QTest::newRow("in") << 1.0 << 1 << 1.1;
        QTest::newRow("out") << 1.0 << -1 << 0.9;
        QTest::newRow("between steps") << 1.17 << 1 << 1.25;
        QTest::newRow("largest stays") << 5.0 << 1 << 5.0;
        QTest::newRow("smallest stays") << 0.25 << -3 << 0.25;
    }

    void stepped()
    {
        QFETCH(double, from);
        QFETCH(int, steps);
        QTEST(PageZoom::Stepped(from, steps), "to");
    }
};

ZINTAR_TEST_MAIN(AppKeysTest)
#include "AppKeysTest.moc"
