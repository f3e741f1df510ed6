// The page script interface and browser creation, with real pages in the
// real engine: Zintar in every frame, packets from trusted frames only, each
// to the window that hosts its browser.

#include "Wait.h"
#include "FixtureServer.h"
#include "HostWindow.h"
#include "LogRecorder.h"
#include "PageScript.h"
#include "TestMain.h"

#include "app/AppSettings.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageBridge.h"
#include "web/PageHandler.h"

#include <QFile>
#include <QScopeGuard>
#include <QMenu>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QUrlQuery>

#include <algorithm>

namespace {

WebProfile* Web()
{
    return theApp().Web();
}

} // namespace

class BridgeTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<HostWindow> m_host;
    std::unique_ptr<LogRecorder> m_log;

    // The trusted origin is 127.0.0.1; the same server named "localhost" is a
    // foreign site.
    QString Trusted(const QString& strPage) const { return m_server.BaseUrl() + strPage; }
    QString Foreign(const QString& strPage) const
    {
        // The page is appended after arg() has run, so percent escapes in strPage, such as those
        // framesAndOrigins() passes in, are not taken for place markers.
        return QStringLiteral("http://localhost:%1/").arg(m_server.Port()) + strPage;
    }

    BrowserView* OpenBrowser(const QString& strUrl)
    {
        return m_host->Open(*Web(), strUrl);
    }

    // The object the page's bridge calls, as the browser's channel holds it
    // (a browser made anew after a load has a new one).
    static PageBridge* BridgeOf(BrowserView* pBrowser)
    {
        return qobject_cast<PageBridge*>(
            pBrowser->page()->webChannel()->registeredObjects().value(QStringLiteral("zintar")));
    }

    // A browser in the test's host that adds every packet it sends on to
    // delivered; it goes with the host.
    BrowserView* RecordingBrowser(QStringList& delivered)
    {
        auto* pBrowser = new BrowserView(Web()->Handler(), Web()->Profile(), m_host.get(), true);
        connect(pBrowser, &BrowserView::PacketSent, m_host.get(),
                [&delivered](const QString& strText) { delivered.append(strText); });
        return pBrowser;
    }

    // Tags of the frames that reported whether they see Zintar.isPC() as true.
    QStringList IsPCReports() const
    {
        QStringList tags;
        for (const auto& request : m_server.RequestsFor(QStringLiteral("/report/ispc"))) {
            const QUrlQuery query(request.query);
            // A frame that reports any other value is left out, so it shows as a missing tag in
            // the comparison.
            if (query.queryItemValue(QStringLiteral("v")) == QLatin1String("true"))
                tags.append(query.queryItemValue(QStringLiteral("tag")));
        }
        // Frames load in no fixed order; sorting makes the result comparable, so expected lists
        // must be written in sorted order too.
        tags.sort();
        return tags;
    }

    // Counts the reports whatever value they carry. A frame that answers wrongly therefore still
    // ends the wait, and the failure shows up in the comparison of tags, not as a timeout.
    bool WaitReports(int nCount)
    {
        return WaitFor([&] { return m_server.RequestsFor(QStringLiteral("/report/ispc")).size() >= nCount; },
                               20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        Web()->Handler()->SetTrustedOrigins({AppSettings::OriginOf(m_server.BaseUrl())});
        m_log = std::make_unique<LogRecorder>("zintar.web");
    }

    void cleanupTestCase() { m_log.reset(); }

    void init()
    {
        m_server.Clear();
        m_log->Clear();
        m_host = std::make_unique<HostWindow>();
        m_host->show();
    }

    void cleanup()
    {
        m_host.reset();
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (qobject_cast<BrowserView*>(pWidget))
                delete pWidget;  // pop-ups
        }
    }

    // The call gives the hosting window one visible browser at the place
    // asked, loading its page once; without a window there is none.
    void browserIsMadeInItsWindow()
    {
        BrowserView* pBrowser = Web()->CreateBrowser(m_host.get(), Trusted(QStringLiteral("index.html")),
                                                          QRect(10, 20, 400, 300));
        QVERIFY(pBrowser);
        QCOMPARE(pBrowser->parentWidget(), m_host.get());
        QCOMPARE(pBrowser->geometry(), QRect(10, 20, 400, 300));
        QVERIFY(pBrowser->isVisible());
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        QCOMPARE(m_host->findChildren<BrowserView*>(), QList<BrowserView*>{pBrowser});
        QCOMPARE(m_server.RequestsFor(QStringLiteral("/index.html")).size(), 1);
        QVERIFY(!Web()->CreateBrowser(nullptr, Trusted(QStringLiteral("index.html")), QRect(0, 0, 1, 1)));
    }

    // A packet that only goes on to the server reaches the window inside
    // the engine's call that brought it; one that asks something of the
    // program (a command, which may close that very window, page and bridge
    // with it; the window's state; a setting) only after that call has
    // returned, and so does every packet behind it, in call order.
    void packetsOfOneCall_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("atOnce");
        const QString strServer = QStringLiteral("<PKT><GBN>1</GBN><N>1</N></PKT>");
        const QString strOther = QStringLiteral("<PKT><GBN>1</GBN><N>2</N></PKT>");
        const QString strCommand = QStringLiteral("<PKT><GBN>9000</GBN><CMD>11</CMD></PKT>");
        QTest::newRow("for the server: at once") << QStringList{strServer, strOther} << 2;
        QTest::newRow("no kind: at once") << QStringList{QStringLiteral("<PKT>x</PKT>")} << 1;
        QTest::newRow("a command: after the call") << QStringList{strCommand} << 0;
        QTest::newRow("the window's state: after the call")
            << QStringList{QStringLiteral("<PKT><GBN>7503</GBN></PKT>")} << 0;
        QTest::newRow("a setting: after the call") << QStringList{QStringLiteral("<PKT><GBN>7502</GBN></PKT>")} << 0;
        QTest::newRow("behind a command: after it") << QStringList{strServer, strCommand, strOther} << 1;
    }

    void packetsOfOneCall()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, atOnce);
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 15000);
        bool bInsideCall = false;
        int nInsideCall = 0;
        connect(pBrowser, &BrowserView::PacketSent, m_host.get(), [&](const QString&) {
            if (bInsideCall)
                ++nInsideCall;
        });
        bInsideCall = true;
        Web()->Handler()->OnJsPacket(pBrowser, m_server.BaseUrl(), m_server.BaseUrl(), texts);
        bInsideCall = false;
        QCOMPARE(nInsideCall, atOnce);
        QCOMPARE(m_host->m_packets, texts.first(atOnce));
        ZTRY_COMPARE(m_host->m_packets, texts);
    }

    void jsPacketCalls_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("packets");
        QTest::newRow("one packet") << R"(Zintar.jsPacket("<PKT><GBN>9000</GBN></PKT>", "cb"))"
                                    << QStringList{"<PKT><GBN>9000</GBN></PKT>"};
        QTest::newRow("empty text sends nothing") << R"(Zintar.jsPacket("", "cb"))" << QStringList{};
        QTest::newRow("a number is no text") << R"(Zintar.jsPacket(12, "cb"))" << QStringList{};
        QTest::newRow("no arguments") << R"(Zintar.jsPacket())" << QStringList{};
        QTest::newRow("function callback") << R"(Zintar.jsPacket("<PKT>f</PKT>", function () {}))"
                                           << QStringList{"<PKT>f</PKT>"};
        QTest::newRow("percent and Hangul") << R"(Zintar.jsPacket("<PKT><V>50% 가</V></PKT>"))"
                                            << QStringList{"<PKT><V>50％ 가</V></PKT>"};
        // The loop sits in an arrow function called on the spot because jsPacketCalls() places the
        // script inside parentheses, where only an expression is valid.
        QTest::newRow("call order kept")
            << R"((() => { for (let i = 0; i < 40; ++i) Zintar.jsPacket("<PKT><N>" + i + "</N></PKT>", ""); })())" << [] {
                   QStringList list;
                   for (int i = 0; i < 40; ++i)
                       list.append(QStringLiteral("<PKT><N>%1</N></PKT>").arg(i));
                   return list;
               }();
    }

    // From a trusted top frame: one packet per call with a text, in call
    // order, each a packet made from the text (so "%" comes fullwidth).
    void jsPacketCalls()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, packets);
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        // Loaded, and its bridge looked at (the program hands a page nothing
        // before that either).
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 15000);
        // Returns at once with nothing, and never calls back.
        const QString strCall = QStringLiteral("window.called = 0; (function () { const r = (%1); "
                                               "return r === undefined; })()").arg(script);
        QCOMPARE(RunAndWait(pBrowser->page(), strCall), QVariant(true));
        // A marker packet behind them shows that everything before it has arrived.
        RunAndWait(pBrowser->page(), QStringLiteral("Zintar.jsPacket('<PKT>end</PKT>', '')"));
        ZTRY_VERIFY(!m_host->m_packets.isEmpty() && m_host->m_packets.last() == QLatin1String("<PKT>end</PKT>"));
        m_host->m_packets.removeLast();
        QCOMPARE(m_host->m_packets, packets);
    }

    void callbackIsNeverCalled()
    {
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 10000);
        RunAndWait(pBrowser->page(), QStringLiteral(
            "window.called = false; Zintar.jsPacket('<PKT>x</PKT>', function () { window.called = true; })"));
        ZTRY_COMPARE(m_host->m_packets.size(), 1);
        Pause(200);
        QCOMPARE(RunAndWait(pBrowser->page(), QStringLiteral("window.called")), QVariant(false));
    }

    // Zintar.isPC() answers in every frame; packets come from trusted frames
    // of trusted pages only.
    void framesAndOrigins_data()
    {
        QTest::addColumn<bool>("foreignTop");
        QTest::addColumn<QString>("foreignFrame");
        QTest::addColumn<QStringList>("isPC");
        QTest::addColumn<QStringList>("packets");
        const QString strPlain = QStringLiteral("frame.html?tag=foreign");
        QTest::newRow("trusted page, trusted and foreign frame")
            << false << strPlain << QStringList{"foreign", "top", "trusted"}
            << QStringList{"<PKT><FROM>top</FROM></PKT>", "<PKT><FROM>trusted</FROM></PKT>"};
        QTest::newRow("foreign page in the window") << true << strPlain << QStringList{"foreign", "top", "trusted"}
                                                    << QStringList{};
        // A foreign frame that sends as the top frame, or names a trusted
        // origin, by every road to the top frame's bridge it can find.
        QTest::newRow("trusted page, foreign frame posing as trusted")
            << false
            << QStringLiteral("forge.html?tag=foreign&as=") + QString::fromUtf8(QUrl::toPercentEncoding(AppSettings::OriginOf(m_server.BaseUrl())))
            << QStringList{"foreign", "top", "trusted"}
            << QStringList{"<PKT><FROM>top</FROM></PKT>", "<PKT><FROM>trusted</FROM></PKT>"};
    }

    void framesAndOrigins()
    {
        QFETCH(bool, foreignTop);
        QFETCH(QString, foreignFrame);
        QFETCH(QStringList, isPC);
        QFETCH(QStringList, packets);
        const QString strQuery = QStringLiteral("parent.html?tag=top&a=%1&b=%2")
                                     .arg(QString::fromUtf8(QUrl::toPercentEncoding(Trusted(QStringLiteral("frame.html?tag=trusted")))),
                                          QString::fromUtf8(QUrl::toPercentEncoding(Foreign(foreignFrame))));
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("index.html")));
        QVERIFY(pBrowser);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        // The page in the window navigates: to another of ours, or to a foreign site.
        pBrowser->LoadUrl(QUrl(foreignTop ? Foreign(strQuery) : Trusted(strQuery)));
        QVERIFY(WaitReports(3));
        QCOMPARE(IsPCReports(), isPC);
        // Every frame has called by the time the top frame's marker arrives.
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 2, 15000);
        RunAndWait(pBrowser->page(), QStringLiteral("Zintar.jsPacket('<PKT>end</PKT>', '')"));
        // Those that should come have come; then a while for any that should not.
        ZTRY_VERIFY_WITH_TIMEOUT(std::all_of(packets.cbegin(), packets.cend(),
                                             [&](const QString& strPacket) { return m_host->m_packets.contains(strPacket); }),
                                 10000);
        Pause(300);
        QStringList got = m_host->m_packets;
        got.removeAll(QStringLiteral("<PKT>end</PKT>"));
        got.sort();
        QCOMPARE(got, packets);
        QCOMPARE(m_host->m_packets.contains(QStringLiteral("<PKT>end</PKT>")), !foreignTop);
    }

    void callBeforeTheAddressIsKnown_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("trusted page") << true;
        QTest::newRow("foreign page") << false;
    }

    // The program's channel reaches the top frame of its own pages alone: in
    // the script world of the bridge, the top frame has the engine's
    // transport and the bridge, and no sub-frame, ours or a foreign site's,
    // has either.
    void channelReachesTheTopFrameAlone()
    {
        const QStringList reports{"foreign: transport false, bridge false", "top: transport true, bridge true",
                                  "trusted: transport false, bridge false"};
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("index.html")));
        QVERIFY(pBrowser);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        // Every frame says what the bridge's world holds there, once its
        // document is whole (the engine gives the transport when the
        // world's context is made). A script of the profile: a page's own
        // scripts do not reach a frame in a process of its own.
        QWebEngineScript probe;
        probe.setName(QStringLiteral("channel-probe"));
        probe.setWorldId(WebProfile::kBridgeWorld);
        probe.setInjectionPoint(QWebEngineScript::DocumentReady);
        probe.setRunsOnSubFrames(true);
        probe.setSourceCode(QStringLiteral(
            "fetch('/report/channel?tag=' + (new URLSearchParams(location.search).get('tag') || '') +"
            " '&transport=' + !!(window.qt && window.qt.webChannelTransport) + '&bridge=' + !!window.zintarBridgeMade);"));
        QWebEngineScriptCollection* pScripts = Web()->Profile()->scripts();
        pScripts->insert(probe);
        const auto removeProbe = qScopeGuard([&] {
            for (const QWebEngineScript& script : pScripts->find(QStringLiteral("channel-probe")))
                pScripts->remove(script);
        });
        const QString strQuery = QStringLiteral("parent.html?tag=top&a=%1&b=%2")
                                     .arg(QString::fromUtf8(QUrl::toPercentEncoding(Trusted(QStringLiteral("frame.html?tag=trusted")))),
                                          QString::fromUtf8(QUrl::toPercentEncoding(Foreign(QStringLiteral("frame.html?tag=foreign")))));
        pBrowser->LoadUrl(QUrl(Trusted(strQuery)));
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/channel")).size(), 3, 15000);
        QStringList got;
        for (const auto& request : m_server.RequestsFor(QStringLiteral("/report/channel"))) {
            const QUrlQuery query(request.query);
            got.append(QStringLiteral("%1: transport %2, bridge %3")
                           .arg(query.queryItemValue(QStringLiteral("tag")), query.queryItemValue(QStringLiteral("transport")),
                                query.queryItemValue(QStringLiteral("bridge"))));
        }
        got.sort();
        QCOMPARE(got, reports);
    }

    // The engine tells a page its address a little after the page's scripts
    // may have run. A call that comes before waits for the address and is
    // judged by it: a trusted page's first packet is not dropped, a foreign
    // page's is.
    void callBeforeTheAddressIsKnown()
    {
        QFETCH(bool, trusted);
        QStringList delivered;
        auto* pBrowser = RecordingBrowser(delivered);
        auto* pBridge = BridgeOf(pBrowser);
        QVERIFY(pBridge);
        QVERIFY(pBrowser->page()->url().isEmpty());
        pBridge->jsPackets({QStringLiteral("<PKT>early</PKT>")});
        pBridge->jsPacketsFromFrame(m_server.BaseUrl().chopped(1), {QStringLiteral("<PKT>frame</PKT>")});
        QCOMPARE(pBridge->WaitingForAddress(), qsizetype(2));
        pBrowser->LoadUrl(QUrl(trusted ? Trusted(QStringLiteral("recv.html")) : Foreign(QStringLiteral("recv.html"))));
        ZTRY_COMPARE_WITH_TIMEOUT(pBridge->WaitingForAddress(), qsizetype(0), 15000);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 15000);
        if (!trusted) {
            // A trusted page next, whose packet is a marker: whatever the
            // foreign one had handed on would have come before it.
            pBrowser->LoadUrl(QUrl(Trusted(QStringLiteral("recv.html"))));
            ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 15000);
        }
        pBridge = BridgeOf(pBrowser);
        pBridge->jsPackets({QStringLiteral("<PKT>end</PKT>")});
        const QStringList early{QStringLiteral("<PKT>early</PKT>"), QStringLiteral("<PKT>frame</PKT>")};
        ZTRY_COMPARE(delivered, (trusted ? early : QStringList{}) + QStringList{QStringLiteral("<PKT>end</PKT>")});
    }

    // Calls that wait for the address are bounded by calls, however many
    // each message of the bridge carries: the first ones are kept, in order,
    // and the rest dropped.
    void callsWaitingForTheAddressAreBounded()
    {
        QStringList delivered;
        auto* pBrowser = RecordingBrowser(delivered);
        auto* pBridge = BridgeOf(pBrowser);
        QVERIFY(pBridge);
        QStringList first, second;
        for (int i = 0; i < 200; ++i) {
            first.append(QStringLiteral("<PKT><N>%1</N></PKT>").arg(i));
            second.append(QStringLiteral("<PKT><N>%1</N></PKT>").arg(200 + i));
        }
        pBridge->jsPackets(first);
        pBridge->jsPackets(second);
        QCOMPARE(pBridge->WaitingForAddress(), PageBridge::kMaxWaitingForAddress);
        pBrowser->LoadUrl(QUrl(Trusted(QStringLiteral("recv.html"))));
        ZTRY_COMPARE_WITH_TIMEOUT(pBridge->WaitingForAddress(), qsizetype(0), 15000);
        ZTRY_COMPARE(delivered.size(), PageBridge::kMaxWaitingForAddress);
        QCOMPARE(delivered, (first + second).first(PageBridge::kMaxWaitingForAddress));
        QCOMPARE(m_log->m_warnings.size(), 1);
        QVERIFY2(m_log->m_warnings.front().endsWith(QLatin1String(": 144 dropped")), qPrintable(m_log->m_warnings.front()));
    }

    // The web channel lives in a script world of the bridge's own: a page's
    // script that looks for it where it could be (the transport, the
    // channel's client, the bridge object, anything named like them on the
    // window or the navigator, or reachable from them) finds nothing, and
    // the page's Zintar object holds nothing but its two functions.
    void channelIsOutOfThePagesReach()
    {
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 15000);
        // The bridge works meanwhile: it has made its channel.
        RunAndWait(pBrowser->page(), QStringLiteral("Zintar.jsPacket('<PKT>up</PKT>', '')"));
        ZTRY_COMPARE(m_host->m_packets, QStringList{QStringLiteral("<PKT>up</PKT>")});
        const QString strProbe = QStringLiteral(R"((function () {
            const found = [];
            const named = /^qt|webchannel|channeltransport|bridge/i;
            const looksLikeIt = (value) => {
                try {
                    return !!value && (typeof value === "object" || typeof value === "function")
                        && ["webChannelTransport", "jsPackets", "jsPacketsFromFrame", "jsPacketsDropped", "execCallbacks"]
                               .some((key) => key in value)
                        || !!value && typeof value === "object" && typeof value.send === "function"
                               && "onmessage" in value && !(value instanceof EventTarget);
                } catch (e) {
                    return false;
                }
            };
            for (const [holderName, holder] of [["window", window], ["navigator", navigator], ["document", document],
                                                 ["Zintar", Zintar]]) {
                const names = new Set(Object.getOwnPropertyNames(holder));
                for (const name in holder)
                    names.add(name);
                for (const name of names) {
                    let value;
                    try { value = holder[name]; } catch (e) { continue; }
                    if (named.test(name) || looksLikeIt(value))
                        found.push(holderName + "." + name);
                }
            }
            for (const name of Object.getOwnPropertyNames(Zintar)) {
                if (name !== "isPC" && name !== "jsPacket")
                    found.push("Zintar." + name);
            }
            if (typeof qt !== "undefined")
                found.push("qt");
            if (typeof QWebChannel !== "undefined")
                found.push("QWebChannel");
            return found;
        })())");
        const QStringList found = RunAndWait(pBrowser->page(), strProbe).toStringList();
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1String(", "))));
    }

    void floodByEveryRoadMeetsTheBound_data()
    {
        // Each road is a function that is given the flood: it runs the flood
        // with the sending function of the road.
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("reaches");
        QTest::newRow("Zintar.jsPacket") << QStringLiteral("(flood) => flood((t) => Zintar.jsPacket(t, ''))") << true;
        QTest::newRow("the bridge's event, sent by the page")
            << QStringLiteral("(flood) => flood((t) => dispatchEvent(new CustomEvent('zintar.jsPacket', { detail: [t, ''] })))")
            << true;
        QTest::newRow("the bridge's event, from the document up")
            << QStringLiteral("(flood) => flood((t) => document.body.dispatchEvent("
                              "new CustomEvent('zintar.jsPacket', { bubbles: true, detail: [t, ''] })))")
            << true;
        // The page brings a web channel client of its own, qwebchannel.js.
        QTest::newRow("the web channel's transport")
            << QStringLiteral("(flood) => { if (!(window.qt && qt.webChannelTransport)) { window.flooded = true; return; }"
                              " new QWebChannel(qt.webChannelTransport, (channel) =>"
                              " flood((t) => channel.objects.zintar.jsPackets([t]))); }")
            << false;
    }

    // A page that sends 10,000 packets of 1,000 characters at once by any
    // road it has: what reaches the program is at most the bridge's bound
    // (256 in flight and 4 Mi characters waiting), the flood's beginning in
    // order, and the drop is logged; a road to the channel that would pass
    // the bridge by carries nothing.
    void floodByEveryRoadMeetsTheBound()
    {
        QFETCH(QString, road);
        QFETCH(bool, reaches);
        constexpr int kCalls = 10000;
        constexpr int kPad = 1000;
        constexpr int kMostReaching = 256 + 4 * 1024 * 1024 / kPad;
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 15000);
        QFile client(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        QVERIFY(client.open(QIODevice::ReadOnly));
        RunAndWait(pBrowser->page(), QString::fromUtf8(client.readAll()) + QStringLiteral("\ntrue"));
        const QString strFlood = QStringLiteral(
            "window.flooded = false; (%1)((send) => { const pad = 'x'.repeat(%2);"
            " for (let i = 0; i < %3; ++i) send('<PKT><GBN>5</GBN><N>' + i + '</N><P>' + pad + '</P></PKT>');"
            " window.flooded = true; }); true").arg(road).arg(kPad).arg(kCalls);
        RunAndWait(pBrowser->page(), strFlood);
        ZTRY_VERIFY_WITH_TIMEOUT(RunAndWait(pBrowser->page(), QStringLiteral("window.flooded")).toBool(), 30000);
        // A marker sent after the flood has come: what was kept went before
        // it. While the page's queue is full the marker is dropped as well;
        // another follows a moment later.
        bool bSettled = false;
        for (int i = 0; !bSettled && i < 300; ++i) {
            const QString strLast = QStringLiteral("<PKT><LAST>%1</LAST></PKT>").arg(i);
            RunAndWait(pBrowser->page(), QStringLiteral("Zintar.jsPacket('%1', '')").arg(strLast));
            bSettled = WaitFor([&] { return m_host->m_packets.contains(strLast); }, 200);
        }
        QVERIFY(bSettled);
        QList<int> numbers;
        for (const QString& strPacket : std::as_const(m_host->m_packets)) {
            if (strPacket.startsWith(QLatin1String("<PKT><GBN>5</GBN><N>")))
                numbers.append(strPacket.section(QLatin1String("<N>"), 1).section(QLatin1String("</N>"), 0, 0).toInt());
        }
        QVERIFY2(numbers.size() <= kMostReaching, qPrintable(QString::number(numbers.size())));
        for (qsizetype i = 0; i < numbers.size(); ++i)
            QCOMPARE(numbers[i], int(i));
        if (reaches) {
            QVERIFY2(numbers.size() > 1000, qPrintable(QString::number(numbers.size())));
            ZTRY_VERIFY(!m_log->m_warnings.isEmpty());
            QVERIFY2(m_log->m_warnings.front().contains(QStringLiteral("sends packets faster than they can be passed on")),
                     qPrintable(m_log->m_warnings.front()));
        } else {
            QCOMPARE(numbers.size(), 0);
        }
    }

    // window.open gives a plain window of its own: Zintar is there, but its
    // packets reach no window of the program.
    void popupReachesNoWindow()
    {
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        RunAndWait(pBrowser->page(), QStringLiteral("window.open('frame.html?tag=popup')"));
        QVERIFY(WaitReports(1));
        QCOMPARE(IsPCReports(), QStringList{QStringLiteral("popup")});
        BrowserView* pPopup = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<BrowserView*>(pWidget))
                pPopup = p;
        }
        QVERIFY(pPopup);
        QVERIFY(pPopup->isVisible());
        ZTRY_VERIFY_WITH_TIMEOUT(!pPopup->IsLoading(), 10000);
        RunAndWait(pPopup->page(), QStringLiteral("Zintar.jsPacket('<PKT>from popup</PKT>', '')"));
        RunAndWait(pBrowser->page(), QStringLiteral("Zintar.jsPacket('<PKT>end</PKT>', '')"));
        ZTRY_COMPARE(m_host->m_packets.size(), 1);
        Pause(300);
        QCOMPARE(m_host->m_packets, QStringList{QStringLiteral("<PKT>end</PKT>")});
        QVERIFY(!pPopup->parentWidget());
    }

    void twoBrowsersEachToItsOwnWindow()
    {
        HostWindow other;
        other.show();
        BrowserView* pFirst = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(other.Open(*Web(), Trusted(QStringLiteral("recv.html")), QRect(0, 0, 300, 200)));
        QVERIFY(pFirst && other.m_created.front().identifier != pFirst->Identifier());
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 2, 15000);
        ZTRY_VERIFY_WITH_TIMEOUT(!pFirst->IsLoading() && !other.m_created.front().pBrowser->IsLoading(), 15000);
        RunAndWait(pFirst->page(), QStringLiteral("Zintar.jsPacket('<PKT>1</PKT>', '')"));
        RunAndWait(other.m_created.front().pBrowser->page(), QStringLiteral("Zintar.jsPacket('<PKT>2</PKT>', '')"));
        ZTRY_COMPARE(m_host->m_packets, QStringList{QStringLiteral("<PKT>1</PKT>")});
        ZTRY_COMPARE(other.m_packets, QStringList{QStringLiteral("<PKT>2</PKT>")});
    }

    // A page process keeps the pages' scripts filed by number, and forgets a
    // script's text once a frame that had it goes. Whatever goes in the page's
    // process, the page keeps its bridge: it then loads another page of the
    // service in the same frame, which the engine gives no scripts anew.
    void bridgeOutlivesWhatGoesInItsProcess_data()
    {
        QTest::addColumn<QString>("gone");
        QTest::newRow("another window of the service closed") << QStringLiteral("window");
        QTest::newRow("a frame of the page went") << QStringLiteral("frame");
        QTest::newRow("a frame of the page went to a foreign page") << QStringLiteral("foreign frame");
    }

    void bridgeOutlivesWhatGoesInItsProcess()
    {
        QFETCH(QString, gone);
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 15000);
        if (gone == QLatin1String("window")) {
            HostWindow other;
            other.show();
            BrowserView* pOther = other.Open(*Web(), Trusted(QStringLiteral("recv.html")), QRect(0, 0, 300, 200));
            QVERIFY(pOther);
            ZTRY_VERIFY_WITH_TIMEOUT(!pOther->IsLoading(), 15000);
            // The service's windows share their process.
            QCOMPARE(pOther->page()->renderProcessPid(), pBrowser->page()->renderProcessPid());
        } else {
            const QString strFrame = gone == QLatin1String("frame") ? Trusted(QStringLiteral("frame.html?tag=gone"))
                                                                    : Foreign(QStringLiteral("frame.html?tag=gone"));
            RunAndWait(pBrowser->page(), QStringLiteral("window.gone = document.createElement('iframe');"
                                                        "gone.src = '%1'; document.body.appendChild(gone)")
                                             .arg(strFrame));
            QVERIFY(WaitReports(1));
            QCOMPARE(IsPCReports(), QStringList{QStringLiteral("gone")});
            if (gone == QLatin1String("frame"))
                ZTRY_COMPARE_WITH_TIMEOUT(m_host->m_packets, QStringList{QStringLiteral("<PKT><FROM>gone</FROM></PKT>")}, 10000);
            if (gone == QLatin1String("foreign frame")) {
                // Its page goes, and the foreign page takes its place in a
                // process of its site's.
                RunAndWait(pBrowser->page(), QStringLiteral("gone.src = '%1'").arg(Foreign(QStringLiteral("index.html"))));
                ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 2, 15000);
            }
            RunAndWait(pBrowser->page(), QStringLiteral("gone.remove()"));
        }
        m_server.Clear();
        m_host->m_packets.clear();
        pBrowser->LoadUrl(QUrl(Trusted(QStringLiteral("parent.html?tag=after"))));
        QVERIFY(WaitReports(1));
        QCOMPARE(IsPCReports(), QStringList{QStringLiteral("after")});
        ZTRY_COMPARE_WITH_TIMEOUT(m_host->m_packets, QStringList{QStringLiteral("<PKT><FROM>after</FROM></PKT>")}, 10000);
    }

    // A page that names no encoding is read as UTF-8.
    void defaultEncodingIsUtf8()
    {
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("enc.htm")));
        QVERIFY(pBrowser);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 10000);
        QCOMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.characterSet")), QVariant("UTF-8"));
        QCOMPARE(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('t').textContent")),
                 QVariant(QStringLiteral("가나다")));
    }

    // Whatever a right click is on (the page, a text field, selected text),
    // the menu that shows is the program's own, never the engine's.
    void rightClickShowsOnlyTheProgramsMenu()
    {
        BrowserView* pBrowser = OpenBrowser(Trusted(QStringLiteral("recv.html")));
        QVERIFY(pBrowser);
        ZTRY_VERIFY_WITH_TIMEOUT(!pBrowser->IsLoading(), 10000);
        ZTRY_VERIFY(pBrowser->focusProxy());
        RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('area').select()"));
        const auto shownMenus = [] {
            QList<QMenu*> menus;
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                if (auto* pMenu = qobject_cast<QMenu*>(pWidget); pMenu && pMenu->isVisible())
                    menus.append(pMenu);
            }
            return menus;
        };
        for (const QPoint& at : {QPoint(300, 300), QPoint(20, 10)}) {
            // A page just shown may not take input yet: clicked again until
            // a menu comes.
            WaitFor(
                [&] {
                    for (QMenu* pMenu : shownMenus())
                        pMenu->close();
                    QTest::mouseClick(pBrowser->focusProxy(), Qt::RightButton, {}, at);
                    return WaitFor([&] { return !shownMenus().isEmpty(); }, 1500);
                },
                10000, 1);
            const QList<QMenu*> menus = shownMenus();
            QCOMPARE(menus.size(), 1);
            QCOMPARE(menus.first()->objectName(), QStringLiteral("pageContextMenu"));
            menus.first()->close();
        }
    }
};

ZINTAR_TEST_MAIN(BridgeTest)
#include "BridgeTest.moc"
