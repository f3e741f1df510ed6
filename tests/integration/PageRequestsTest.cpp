// What a page asks of its own window, sent from a real page in a real frame:
// the window's answer, or the packet passed on to the main frame.

#include "Wait.h"
#include "FixtureServer.h"
#include "PacketRecorder.h"
#include "PageScript.h"
#include "TestMain.h"
#include "TestTimings.h"
#include "UrlCatcher.h"

#include "app/AppSettings.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "packet/Packet.h"
#include "platform/WorkArea.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <algorithm>

#include <QApplication>
#include <QMenu>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSettings>

namespace {

// Gives the text as a one-element JSON array, which is also a valid script literal: a"b becomes
// ["a\"b"]. The quotes and backslashes of a packet are thus escaped by the JSON writer, and the
// caller takes the string out again with [0].
QString Js(const QString& strText)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{strText}).toJson(QJsonDocument::Compact));
}

} // namespace

// Each test opens its own windows in init's surroundings, speaks to them through the page's send()
// and reads the outcome in one of three places: the window itself, the page's window.received, or
// the packets that m_recorder caught. Windows are made with plain new; those that a test leaves
// open are deleted in cleanup.
class PageRequestsTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    // Made anew for each test, so the packets of one test don't count in the next.
    std::unique_ptr<PacketRecorder> m_recorder;
    // Types of the events that reached the main frame since init, in order; filled by eventFilter,
    // read by hide() to see a close being asked for.
    QList<QEvent::Type> m_mainEvents;

    // Returns null when the page has not finished loading within 15 s; the window then still
    // exists and is left to cleanup. Callers whose window may close keep the result in a QPointer,
    // as the window is deleted on closing.
    PageWindow* Open(const QString& strPacket)
    {
        auto* pFrame = new PageWindow(theApp().Context());
        pFrame->CreateFromPacket(Packet(strPacket));
        pFrame->show();
        // The browser is tested for null first, since the wait may begin before the view has one.
        if (!WaitFor([&] { return pFrame->View()->Browser() && !pFrame->View()->Browser()->IsLoading(); },
                             15000))
            return nullptr;
        return pFrame;
    }

    // nType becomes the packet's TP and strTitle its DLGTIT. The tests rely on the type: 1 is
    // treated as a main window, 2 keeps its geometry and opens linked children, 3 is the ordinary
    // case.
    PageWindow* OpenRequests(int nType = 3, const QString& strTitle = QStringLiteral("win"))
    {
        return Open(QStringLiteral("<PKT><TP>%1</TP><DLGTIT>%2</DLGTIT><URL>requests.html</URL></PKT>")
                        .arg(nType).arg(strTitle));
    }

    static QWebEnginePage* Page(PageWindow* pFrame) { return pFrame->View()->Browser()->page(); }

    // Returns when the script has run, which does not mean that the window has handled the packet.
    // Follow it with a ZTRY check on the expected effect, or with Settle where the request gives
    // no answer.
    static void Send(PageWindow* pFrame, const QString& strText)
    {
        RunAndWait(Page(pFrame), QStringLiteral("send(%1[0])").arg(Js(strText)));
    }

    // Read afresh from the current document at each call, so the list starts empty again after a
    // navigation.
    static QStringList Received(PageWindow* pFrame)
    {
        return RunAndWait(Page(pFrame), QStringLiteral("window.received")).toStringList();
    }

    // Sends a marker that is passed to the server route and waits for it, so
    // everything sent before it has been handled.
    bool Settle(PageWindow* pFrame)
    {
        const QString strMarker = m_recorder->NextMarker();
        Send(pFrame, strMarker);
        return m_recorder->WaitForMarker(strMarker);
    }

    // The forwarded packets, without the markers.
    QList<PacketRecorder::Entry> Forwarded() const
    {
        return m_recorder->WithoutMarkers();
    }

    // Only listens: returning false lets the event go on to the main frame, which behaves as it
    // would without the filter.
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        m_mainEvents.append(pEvent->type());
        return false;
    }

private Q_SLOTS:
    // The short timings are set once here and hold for all tests of the class.
    void initTestCase()
    {
        m_server.ServeTheProgram();
        theApp().Context().SetTimings(TestTimings::QuickStart());
    }

    void init()
    {
        theApp().CreateMainFrame();
        // The main window opens on a timer; the counts of open windows below
        // must not see it come in the middle.
        QVERIFY(WaitFor([] {
            const auto& frames = theApp().GetMainFrame()->Frames();
            // An entry may hold no frame, so that is checked before its kind is asked for.
            return std::any_of(frames.begin(), frames.end(), [](const auto& e) { return e.frame && e.frame->Kind() == WindowKind::Main; });
        }, 5000));
        m_recorder = std::make_unique<PacketRecorder>(theApp().Context(), true);
        // Cleared before the filter goes on, so that only events of the coming test are seen.
        m_mainEvents.clear();
        // If the same main frame is still there from an earlier test, Qt moves the filter instead
        // of adding it twice, so events are not recorded double.
        theApp().GetMainFrame()->installEventFilter(this);
    }

    void cleanup()
    {
        // Undone in the reverse order of init: the recorder goes first, then the windows.
        m_recorder.reset();
        DeleteAllPageWindows();
    }

    // The HIDE value 1 hides and 2 ends the program. With other values the window's type decides:
    // type 1 hides, also when the tag is absent, and types 2 and 3 close.
    void hide_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("hide");  // "-": no HIDE tag
        QTest::addColumn<QString>("result");  // hidden, closed, shown (the program ends)
        QTest::newRow("HIDE 1 hides") << 3 << "1" << "hidden";
        QTest::newRow("main window hides") << 1 << "0" << "hidden";
        QTest::newRow("main window without HIDE") << 1 << "-" << "hidden";
        QTest::newRow("other window closes") << 3 << "0" << "closed";
        QTest::newRow("any other value closes") << 2 << "7" << "closed";
        QTest::newRow("HIDE 2 ends the program") << 3 << "2" << "ending";
    }

    void hide()
    {
        QFETCH(int, type);
        QFETCH(QString, hide);
        QFETCH(QString, result);
        // A closed window is deleted, and the QPointer turns null with it; a plain pointer could
        // not tell that.
        QPointer<PageWindow> pFrame = OpenRequests(type);
        QVERIFY(pFrame);
        // Counted after the window was opened, so its own entry is included: if two are listed
        // here, two must remain after hiding and one after closing.
        const size_t nEntries = theApp().GetMainFrame()->Frames().size();
        Send(pFrame, hide == QLatin1String("-") ? QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>")
                                                : QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD><HIDE>%1</HIDE></PKT>").arg(hide));
        if (result == QLatin1String("hidden")) {
            ZTRY_VERIFY(pFrame->isHidden());
            // Hidden is not closed: the object must still exist and its entry must still be
            // listed.
            QVERIFY(pFrame);
            QCOMPARE(theApp().GetMainFrame()->Frames().size(), nEntries);
        } else if (result == QLatin1String("closed")) {
            ZTRY_VERIFY(pFrame.isNull());
            ZTRY_COMPARE(theApp().GetMainFrame()->Frames().size(), nEntries - 1);
        } else {
            // The remaining case, ending: the close goes to the main frame, where the event filter
            // notes it, while the window that asked stays open and visible.
            ZTRY_VERIFY(m_mainEvents.contains(QEvent::Close));
            QVERIFY(pFrame && pFrame->isVisible());
        }
    }

    // Command 3 is a toggle whose answer is the request itself with the new state added as WND.
    // The replies pile up in the page, so the expected count grows by one with each answered step,
    // from 1 to 4.
    void minimiseMaximiseRestore()
    {
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        // The ID has no part in maximising; it shows that other tags of the request come back in
        // the answer.
        const QString strMax = QStringLiteral("<PKT><GBN>9000</GBN><CMD>3</CMD><ID>7</ID></PKT>");
        const QString strQuery = QStringLiteral("<PKT><GBN>7503</GBN></PKT>");

        Send(pFrame, strMax);
        ZTRY_VERIFY(pFrame->isMaximized());
        QVERIFY(pFrame->View()->IsMaximized());
        ZTRY_COMPARE(Received(pFrame),
                     QStringList{"<PKT><GBN>9000</GBN><CMD>3</CMD><ID>7</ID><WND>MAXIMIZE</WND></PKT>"});
        // Asks for the state separately, so that the answer to 7503 is checked against the real
        // window state as well as the one to command 3.
        Send(pFrame, strQuery);
        ZTRY_COMPARE(Received(pFrame).size(), 2);
        QCOMPARE(Received(pFrame).last(), QStringLiteral("<PKT><GBN>7503</GBN><MAXSTATE>1</MAXSTATE></PKT>"));

        Send(pFrame, strMax);
        ZTRY_VERIFY(!pFrame->isMaximized());
        QVERIFY(!pFrame->View()->IsMaximized());
        ZTRY_COMPARE(Received(pFrame).size(), 3);
        QCOMPARE(Received(pFrame).last(), QStringLiteral("<PKT><GBN>9000</GBN><CMD>3</CMD><ID>7</ID><WND>NORMAL</WND></PKT>"));
        Send(pFrame, strQuery);
        ZTRY_COMPARE(Received(pFrame).size(), 4);
        QCOMPARE(Received(pFrame).last(), QStringLiteral("<PKT><GBN>7503</GBN><MAXSTATE>0</MAXSTATE></PKT>"));

        // Minimised: the same request only restores, without an answer.
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>2</CMD></PKT>"));
        ZTRY_VERIFY(pFrame->isMinimized());
        Send(pFrame, strMax);
        ZTRY_VERIFY(!pFrame->isMinimized());
        QVERIFY(!pFrame->isMaximized());
        // An answer that must not come can't be waited for. The marker proves that the request was
        // handled, the pause gives a stray answer time to reach the page, and the count must still
        // be 4.
        QVERIFY(Settle(pFrame));
        Pause(100);
        QCOMPARE(Received(pFrame).size(), 4);
    }

    void forwarded_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<bool>("routed");  // false: nothing reaches the router
        // One row per command, so a failure names the command that was not passed on.
        for (int nCommand : {6, 22, 25, 26, 30, 40})
            QTest::addRow("command %d for the program", nCommand)
                << QStringLiteral("<PKT><GBN>9000</GBN><CMD>%1</CMD><X>1</X></PKT>").arg(nCommand) << true;
        QTest::newRow("other kind, for the server") << "<PKT><GBN>5000</GBN><Q>\"x\"</Q></PKT>" << true;
        QTest::newRow("no kind, for the server") << "<PKT><Q>1</Q></PKT>" << true;
        QTest::newRow("unknown command dropped") << "<PKT><GBN>9000</GBN><CMD>99</CMD></PKT>" << false;
        // The counterpart of openWindowBeside: type 3 and no TP 4, so the request goes on with its
        // own XX and DLGTIT and without a link.
        QTest::newRow("command 20 from an ordinary window, as it is, not linked")
            << "<PKT><GBN>9000</GBN><CMD>20</CMD><XX>5</XX><DLGTIT>d</DLGTIT></PKT>" << true;
    }

    void forwarded()
    {
        QFETCH(QString, packet);
        QFETCH(bool, routed);
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        Send(pFrame, packet);
        // Needed before counting in both cases: for a dropped packet, only the marker's arrival
        // shows that nothing more will follow.
        QVERIFY(Settle(pFrame));
        const auto forwarded = Forwarded();
        if (!routed) {
            QCOMPARE(forwarded.size(), 0);
            return;
        }
        // As the page of this window, an ordinary frame's.
        QCOMPARE(forwarded.size(), 1);
        // The expected text goes through Packet too, so both sides are compared in the form that
        // the class itself writes.
        QCOMPARE(forwarded.front().text, Packet(packet).GetText());
        QVERIFY(!forwarded.front().fromServer);
        QCOMPARE(forwarded.front().asker, Asker::FramePage);
        QCOMPARE(forwarded.front().window.data(), pFrame);
        QVERIFY(!forwarded.front().linksNewWindow);
    }

    // Command 19 has three forms, tried in turn: CALL asks for the window's place, XX, YY and WW
    // set it, and LOGOUT sends it to the corner.
    void geometry()
    {
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        pFrame->move(30, 40);
        const WinRect before = pFrame->WindowRect();
        // The XX of 1 sent along must neither move the window nor survive in the reply, where the
        // real left edge replaces it.
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>19</CMD><CALL>1</CALL><XX>1</XX></PKT>"));
        ZTRY_COMPARE(Received(pFrame).size(), 1);
        const Packet reply(Received(pFrame).front());
        // The default of -1 makes a missing tag fail the compare, as the window was placed at 30,
        // 40.
        QCOMPARE(reply.GetTagInt(QStringLiteral("XX"), -1), before.left);
        QCOMPARE(reply.GetTagInt(QStringLiteral("YY"), -1), before.top);
        QCOMPARE(reply.GetTagInt(QStringLiteral("WW"), -1), before.Width());
        QCOMPARE(reply.GetTagInt(QStringLiteral("HH"), -1), before.Height());
        QCOMPARE(pFrame->WindowRect(), before);  // reporting moves nothing

        // HH is left out, so the height must stay. The rectangle is left, top, right, bottom: 10 +
        // 1300 gives the right edge 1310, and 20 plus the old height gives the bottom.
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>19</CMD><XX>10</XX><YY>20</YY><WW>1300</WW></PKT>"));
        ZTRY_COMPARE(pFrame->WindowRect(), (WinRect{10, 20, 1310, 20 + before.Height()}));

        // Logging out: bottom-right corner of the work area, no smaller than a frame may be.
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>19</CMD><LOGOUT>1</LOGOUT></PKT>"));
        const WinRect work = WorkAreaRect();
        // The corner is chosen for a size of 400 by 600, but the window comes out 1200 by 770
        // (from -400 to +800 and from -600 to +170), its smallest size. It therefore reaches
        // beyond the work area on the right and at the bottom.
        ZTRY_COMPARE(pFrame->WindowRect(), (WinRect{work.right - 400, work.bottom - 600, work.right + 800, work.bottom + 170}));
    }

    // From a type-2 window (or asked with TP 4) the new window is this
    // window's linked child, beside it, with its own title.
    void openWindowBeside_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("tp");
        // No TP is sent, so the asking window's type alone leads to the link; in the next row TP 4
        // does it for a type-3 window.
        QTest::newRow("from a type-2 window") << 2 << "";
        QTest::newRow("asked for as TP 4") << 3 << "<TP>4</TP>";
    }

    void openWindowBeside()
    {
        QFETCH(int, type);
        QFETCH(QString, tp);
        PageWindow* pFrame = OpenRequests(type, QStringLiteral("chat"));
        QVERIFY(pFrame);
        pFrame->move(0, 10);
        // Taken after the move, as the base for the child's expected place and for the last check,
        // that the frame itself did not move.
        const WinRect frame = pFrame->WindowRect();
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD>%1<URL>x.html</URL></PKT>").arg(tp));
        QVERIFY(Settle(pFrame));
        const auto forwarded = Forwarded();
        QCOMPARE(forwarded.size(), 1);
        QVERIFY(forwarded.front().linksNewWindow);
        QCOMPARE(forwarded.front().window.data(), pFrame);
        const Packet sent(forwarded.front().text);
        // The request names no title, so the child's is made from the asking window's own: chat
        // becomes chat,s.
        QCOMPARE(sent.GetTag(QStringLiteral("DLGTIT"), QString()), QStringLiteral("chat,s"));
        QCOMPARE(sent.GetTag(QStringLiteral("URL"), QString()), QStringLiteral("x.html"));
        // The work area here is narrower than two frames: both shift, and the
        // frame, which would leave on the left, stays where it is.
        const WinRect work = WorkAreaRect();
        // The child would start at the frame's right edge but is pulled back until it fits. With a
        // frame 1200 wide at 0 and a work area ending at 1920, that is min(1200, 720) = 720, so
        // the two overlap.
        const int nChildLeft = std::min(frame.right, work.right - frame.Width());
        QCOMPARE(sent.GetTagInt(QStringLiteral("XX"), -1), nChildLeft);
        QCOMPARE(sent.GetTagInt(QStringLiteral("YY"), -1), frame.top);
        QCOMPARE(sent.GetTagInt(QStringLiteral("WW"), -1), frame.Width());
        QCOMPARE(sent.GetTagInt(QStringLiteral("HH"), -1), frame.Height());
        QCOMPARE(pFrame->WindowRect(), frame);
    }

    void opacity()
    {
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        // This command sends no answer to wait for, hence the marker. A failing QVERIFY leaves
        // only the lambda, so the steps after it still run, though the test counts as failed.
        const auto setOpacity = [&](int nValue) {
            Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>21</CMD><V>%1</V></PKT>").arg(nValue));
            QVERIFY(Settle(pFrame));
        };
        setOpacity(50);
        QCOMPARE(pFrame->Opacity(), 50);
        // Compared in whole 255ths, because the window's opacity is not exactly 0.5: half of 255
        // is 127.5, and it is cut to 127, not rounded up.
        QCOMPARE(qRound(pFrame->windowOpacity() * 255), 127);
        // Two limits apply: the stored value is at least 1, the shown one at least 20 %, and 0.2 *
        // 255 = 51.
        setOpacity(0);  // stored as 1, shown as 20 %
        QCOMPARE(pFrame->Opacity(), 1);
        QCOMPARE(qRound(pFrame->windowOpacity() * 255), 51);
        // Asking for what it is already does nothing.
        pFrame->setWindowOpacity(0.8);
        // -5 is raised to 1, which is already stored, so the window is left alone and keeps the
        // 0.8 set directly above: 0.8 * 255 = 204. Were it applied again, 51 would be back.
        setOpacity(-5);
        QCOMPARE(qRound(pFrame->windowOpacity() * 255), 204);
        setOpacity(100);
        QCOMPARE(pFrame->Opacity(), 100);
        QCOMPARE(pFrame->windowOpacity(), 1.0);
    }

    void openAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://example.com/a?b=1" << true;
        QTest::newRow("https") << "https://example.com/" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("bare path") << "/usr/bin/xterm" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("other scheme") << "mailto:a@example.com" << false;
        // The scheme alone would pass here; it is the empty host that must keep it from being
        // opened.
        QTest::newRow("http without a host") << "http:/etc/passwd" << false;
    }

    // Only web addresses go to the system's browser.
    void openAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        UrlCatcher catcher;
        // Handlers for the refused schemes too, and for the empty one of a bare path: an address
        // passed on by mistake is then caught and counted instead of starting a real program.
        for (const char* scheme : {"http", "https", "file", "javascript", "mailto", ""})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "Open");
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>23</CMD><URL>%1</URL></PKT>").arg(url));
        QVERIFY(Settle(pFrame));
        // Taken off before the compares, which leave the function at once when they fail.
        for (const char* scheme : {"http", "https", "file", "javascript", "mailto", ""})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        QCOMPARE(catcher.m_urls.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(catcher.m_urls.front(), QUrl(url));
    }

    // Command 29 switches the window's link state on with V 1 and off with V 0. There is no answer
    // to wait for, so each step is settled before the state is read.
    void following()
    {
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>29</CMD><V>1</V></PKT>"));
        QVERIFY(Settle(pFrame));
        QVERIFY(pFrame->IsLinked());
        Send(pFrame, QStringLiteral("<PKT><GBN>9000</GBN><CMD>29</CMD><V>0</V></PKT>"));
        QVERIFY(Settle(pFrame));
        QVERIFY(!pFrame->IsLinked());
    }

    // Answered at once with the navigation state; a quote in the request
    // comes back as it was.
    void navigationState()
    {
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        const QString strAsk = QStringLiteral("<PKT><GBN>9000</GBN><CMD>41</CMD><Q>say \"hi\"</Q></PKT>");
        Send(pFrame, strAsk);
        ZTRY_COMPARE(Received(pFrame).size(), 1);
        // B and F are added at the end of the request: nothing to go back or forward to on the
        // first page.
        QCOMPARE(Received(pFrame).front(), QStringLiteral("<PKT><GBN>9000</GBN><CMD>41</CMD><Q>say \"hi\"</Q><B>0</B><F>0</F></PKT>"));

        pFrame->Navigate(QStringLiteral("requests.html?second"));
        // The address is waited for first: just after Navigate the old page may still count as
        // loaded, and the wait for loading to end would pass too early.
        ZTRY_VERIFY(pFrame->View()->Browser()->url().toString().endsWith(QLatin1String("?second")));
        ZTRY_VERIFY(!pFrame->View()->Browser()->IsLoading());
        Send(pFrame, strAsk);
        // One reply, not two: the navigation brought a new document with an empty list. The same
        // holds after going back below.
        ZTRY_COMPARE(Received(pFrame).size(), 1);
        QCOMPARE(Packet(Received(pFrame).front()).GetTagInt(QStringLiteral("B"), -1), 1);
        QCOMPARE(Packet(Received(pFrame).front()).GetTagInt(QStringLiteral("F"), -1), 0);

        pFrame->View()->Browser()->back();
        ZTRY_VERIFY(!pFrame->View()->Browser()->url().toString().endsWith(QLatin1String("?second")));
        ZTRY_VERIFY(!pFrame->View()->Browser()->IsLoading());
        Send(pFrame, strAsk);
        ZTRY_COMPARE(Received(pFrame).size(), 1);
        // The reverse of the step before: back on the first page, B is 0 and F is 1.
        QCOMPARE(Packet(Received(pFrame).front()).GetTagInt(QStringLiteral("B"), -1), 0);
        QCOMPARE(Packet(Received(pFrame).front()).GetTagInt(QStringLiteral("F"), -1), 1);
    }

    // A right click inside a frame reaches its page, which may handle it,
    // and opens the program's menu there.
    void rightClickOpensThePagesMenu()
    {
        PageWindow* pFrame = OpenRequests();
        QVERIFY(pFrame);
        BrowserView* pBrowser = pFrame->View()->Browser();
        // Qt WebEngine takes mouse input in an inner widget, the view's focus proxy, which is
        // there only once the page has something to draw into. Clicks on the view itself would not
        // reach the page.
        ZTRY_VERIFY(pBrowser->focusProxy());
        // The menu is a window of its own, so it is looked for among the application's top-level
        // widgets by its object name.
        const auto shownMenu = []() -> QMenu* {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (auto* pMenu = qobject_cast<QMenu*>(pWidget);
                    pMenu && pMenu->isVisible() && pMenu->objectName() == QLatin1String("pageContextMenu"))
                    return pMenu;
            }
            return nullptr;
        };
        // A page just shown may not take input yet: clicked again until the
        // menu comes.
        WaitFor(
            [&] {
                // Each click gets up to 1.5 s to bring the menu before the next one, within 10 s
                // in all.
                QTest::mouseClick(pBrowser->focusProxy(), Qt::RightButton, {}, QPoint(100, 100));
                return WaitFor([&] { return shownMenu() != nullptr; }, 1500);
            },
            10000, 1);
        QVERIFY(shownMenu());
        shownMenu()->close();
        // At least one and not exactly one, as the loop above may have clicked several times.
        QVERIFY(RunAndWait(Page(pFrame), QStringLiteral("window.rightClicks")).toInt() >= 1);
    }

    // Type-2 windows keep their place for the next time, unless closed minimised.
    void chatGeometryIsKept()
    {
        // The program's own settings file, emptied of the CHAT group so that a place kept by an
        // earlier test does not decide where the first window opens.
        QSettings file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Zintar/Zintar.conf"), QSettings::IniFormat);
        file.remove(QStringLiteral("CHAT"));
        // Writes the removal out before the window opens and reads its place.
        file.sync();
        QPointer<PageWindow> pFrame = OpenRequests(2);
        QVERIFY(pFrame);
        pFrame->setGeometry(15, 25, 1250, 780);
        const WinRect rect = pFrame->WindowRect();
        pFrame->close();
        ZTRY_VERIFY(pFrame.isNull());
        QCOMPARE(theApp().Profile().ReadInt(QStringLiteral("CHAT"), QStringLiteral("XX"), -1), rect.left);
        QCOMPARE(theApp().Profile().ReadInt(QStringLiteral("CHAT"), QStringLiteral("YY"), -1), rect.top);
        // The kept size is the one given to setGeometry, while the kept position is that of
        // WindowRect.
        QCOMPARE(theApp().Profile().ReadInt(QStringLiteral("CHAT"), QStringLiteral("WW"), -1), 1250);
        QCOMPARE(theApp().Profile().ReadInt(QStringLiteral("CHAT"), QStringLiteral("HH"), -1), 780);

        QPointer<PageWindow> pAgain = OpenRequests(2);
        QVERIFY(pAgain);
        QCOMPARE(pAgain->WindowRect(), rect);
        // A place that differs from the kept one: had the minimised window saved it on closing,
        // the last compare would find another XX.
        pAgain->move(400, 300);
        pAgain->showMinimized();
        ZTRY_VERIFY(pAgain->isMinimized());
        pAgain->close();
        ZTRY_VERIFY(pAgain.isNull());
        QCOMPARE(theApp().Profile().ReadInt(QStringLiteral("CHAT"), QStringLiteral("XX"), -1), rect.left);
    }

    // Closing a link parent closes its child and so on down; not upward.
    void closeChain()
    {
        QPointer<PageWindow> pTop = OpenRequests(3, QStringLiteral("a"));
        QPointer<PageWindow> pMiddle = OpenRequests(4, QStringLiteral("b"));
        QPointer<PageWindow> pBottom = OpenRequests(4, QStringLiteral("c"));
        QVERIFY(pTop && pMiddle && pBottom);
        // LinkTo is called on the child and given its parent, so the chain runs from a over b to
        // c.
        pMiddle->LinkTo(pTop);
        pBottom->LinkTo(pMiddle);

        pBottom->close();
        ZTRY_VERIFY(pBottom.isNull());
        // Time for a wrong upward close to show itself before both parents are checked.
        Pause(100);
        QVERIFY(pTop && pMiddle);

        // Makes the chain three deep again, so closing the top has to reach the new bottom through
        // the middle window, to which alone it is linked.
        QPointer<PageWindow> pNewBottom = OpenRequests(4, QStringLiteral("c2"));
        QVERIFY(pNewBottom);
        pNewBottom->LinkTo(pMiddle);
        pTop->close();
        ZTRY_VERIFY(pTop.isNull());
        ZTRY_VERIFY(pMiddle.isNull());
        ZTRY_VERIFY(pNewBottom.isNull());
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a source file
// needs it there, where the full definition is known.
ZINTAR_TEST_MAIN(PageRequestsTest)
#include "PageRequestsTest.moc"
