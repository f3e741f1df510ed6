// The alarm pop-up with real pages (offscreen): the opening packet's tags and
// defaults, the appearance step by step, the automatic close, the chat
// geometry, and what the pop-up's page may ask of it, including what goes on
// to the main frame and what does not.

#include "FixtureServer.h"
#include "PacketRecorder.h"
#include "PageLoad.h"
#include "PageScript.h"
#include "ProcessState.h"
#include "TestMain.h"
#include "TestTimings.h"
#include "UrlCatcher.h"
#include "Wait.h"

#include "app/AppSettings.h"
#include "browser/AlarmPopup.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "packet/Packet.h"
#include "platform/HeapTrim.h"
#include "platform/WorkArea.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSettings>
#include <QSoundEffect>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QTimer>
#include <QtEndian>

namespace {

// Schemes caught, so that an address let through by mistake is seen here
// instead of being opened.
const QStringList kCaughtSchemes{"http", "https", "file", "ftp", "javascript", "mailto", "data"};

QString Js(const QString& strText)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{strText}).toJson(QJsonDocument::Compact));
}

int Alpha(const QWidget* pWidget)
{
    return qRound(pWidget->windowOpacity() * 255);
}

// What the pop-up looks like at one moment: opacity (alpha) and place.
struct Look
{
    int nAlpha;
    QPoint place;
    bool operator==(const Look&) const = default;
};

QString Describe(const QList<Look>& looks)
{
    QStringList parts;
    for (const Look& look : looks)
        parts.append(QStringLiteral("%1@%2,%3").arg(look.nAlpha).arg(look.place.x()).arg(look.place.y()));
    return parts.join(QLatin1Char(' '));
}

} // namespace

Q_DECLARE_METATYPE(QList<Look>)

class PopupTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    // Packets handed to the main frame stop there: no dispatching gets in the way.
    std::unique_ptr<PacketRecorder> m_recorder;
    UrlCatcher m_urls;

    static AlarmPopup* Open(const QString& strPacket) { return AlarmPopup::CreateFromPacket(theApp().Context(), Packet(strPacket)); }

    // The trim of the heaps after pop-ups have gone; and the pop-up's own
    // intervals in the cases that shorten them: its steps and the second of
    // its CLOSESEC.
    static constexpr int kHeapTrimMs = 300;
    static constexpr int kStepMs = 20;
    static constexpr int kCloseSecondMs = 100;
    static void UseShortTimings()
    {
        Intervals timings = theApp().Context().Timings();
        timings.popupStepMs = kStepMs;
        timings.popupCloseSecondMs = kCloseSecondMs;
        theApp().Context().SetTimings(timings);
    }

    // A pop-up with the request page that stays until it is closed.
    AlarmPopup* OpenRequests(const QString& strTags = QString())
    {
        AlarmPopup* pPopup = Open(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>popup.html</URL>"
                                                 "<CLOSESEC>0</CLOSESEC><ANIM_TIME>1</ANIM_TIME>%1</PKT>").arg(strTags));
        return WaitLoaded(pPopup) ? pPopup : nullptr;
    }

    static void Send(AlarmPopup* pPopup, const QString& strText)
    {
        RunAndWait(pPopup->Browser()->page(), QStringLiteral("send(%1[0])").arg(Js(strText)));
    }

    static QStringList Received(AlarmPopup* pPopup)
    {
        return RunAndWait(pPopup->Browser()->page(), QStringLiteral("window.received")).toStringList();
    }

    // Sends a marker that goes on to the server route and waits for it, so
    // that everything the page sent before it has been handled.
    bool Settle(AlarmPopup* pPopup)
    {
        const QString strMarker = m_recorder->NextMarker();
        Send(pPopup, strMarker);
        return m_recorder->WaitForMarker(strMarker);
    }

    QList<PacketRecorder::Entry> Forwarded() const
    {
        return m_recorder->WithoutMarkers();
    }

    static void ClearChatProfile()
    {
        QSettings settings(QStringLiteral("Zintar"), QStringLiteral("Zintar"));
        settings.remove(QStringLiteral("CHAT"));
        settings.sync();
    }

    static QList<int> ChatProfile()
    {
        QList<int> values;
        for (const char* entry : {"XX", "YY", "WW", "HH"})
            values.append(theApp().Profile().ReadInt(QStringLiteral("CHAT"), QLatin1String(entry), -1));
        return values;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();
        // The main frame opens the main browser window shortly after it is made.
        theApp().Context().SetTimings(TestTimings::QuickStart());
        theApp().CreateMainFrame();
        m_recorder = std::make_unique<PacketRecorder>(theApp().Context(), true);
        ZTRY_COMPARE(theApp().GetMainFrame()->Frames().size(), size_t(1));
        // Its page has loaded before the first case begins.
        ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/loaded")).size(), 1, 15000);
        for (const QString& strScheme : kCaughtSchemes)
            QDesktopServices::setUrlHandler(strScheme, &m_urls, "Open");
    }

    void cleanupTestCase()
    {
        m_recorder.reset();
        for (const QString& strScheme : kCaughtSchemes)
            QDesktopServices::unsetUrlHandler(strScheme);
    }

    // Every case opens its pop-ups at once and trims the heaps soon after
    // they have gone; their steps and their close are the program's own
    // unless the case shortens them.
    void init()
    {
        Intervals timings = TestTimings::QuickStart();
        timings.heapTrimMs = kHeapTrimMs;
        theApp().Context().SetTimings(timings);
        m_recorder->m_entries.clear();
        m_urls.m_urls.clear();
        m_server.Clear();
    }

    void cleanup()
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (qobject_cast<AlarmPopup*>(pWidget))
                delete pWidget;
        }
    }

    // A command-22 packet without tags: 220 x 180 in the work area's
    // bottom-right corner, untitled, the start page, faint at first and
    // opaque after a second, closed three seconds later. A second one takes
    // the same place. Neither is registered with the main frame.
    void defaultPopup()
    {
        const WinRect work = WorkAreaRect();
        const QRect corner(work.right - 220, work.bottom - 180, 220, 180);
        QPointer<AlarmPopup> pFirst = Open(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD></PKT>"));
        QPointer<AlarmPopup> pSecond = Open(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD></PKT>"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(pFirst->isVisible());
        QCOMPARE(pFirst->frameGeometry(), corner);
        QCOMPARE(pSecond->frameGeometry(), corner);
        QCOMPARE(pFirst->windowTitle(), QString());
        QCOMPARE(pFirst->Kind(), WindowKind::Ordinary);
        QCOMPARE(Alpha(pFirst), 51);
        QCOMPARE(theApp().GetMainFrame()->Frames().size(), size_t(1));

        QVERIFY(WaitLoaded(pFirst));
        QCOMPARE(pFirst->Browser()->url().toString(), m_server.BaseUrl());
        QCOMPARE(pFirst->Browser()->geometry(), QRect(0, 0, 220, 180));

        ZTRY_COMPARE_WITH_TIMEOUT(Alpha(pFirst), 255, 5000);
        const qint64 nOpaqueMs = clock.elapsed();
        QCOMPARE(pFirst->frameGeometry(), corner);
        ZTRY_VERIFY_WITH_TIMEOUT(!pFirst && !pSecond, 10000);
        // Three seconds after the appearance, give or take a loaded machine.
        QVERIFY2(clock.elapsed() - nOpaqueMs > 2000, qPrintable(QString::number(clock.elapsed() - nOpaqueMs)));
        QCOMPARE(theApp().GetMainFrame()->Frames().size(), size_t(1));
        QVERIFY(m_recorder->m_entries.isEmpty());
    }

    void tags_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QRect>("target");  // x < 0: the default corner
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("page");  // "%1" is the fixture server
        QTest::newRow("place and size") << "<XX>0</XX><YY>0</YY><WW>300</WW><HH>200</HH>" << QRect(0, 0, 300, 200)
                                        << "" << "%1";
        QTest::newRow("title") << "<DLGTIT>알림 \"1\"</DLGTIT>" << QRect(-1, 0, 0, 0) << "알림 \"1\"" << "%1";
        QTest::newRow("page name joins the start URL") << "<URL>colour.html</URL>" << QRect(-1, 0, 0, 0) << ""
                                                       << "%1colour.html";
        QTest::newRow("http address used as it is") << "<URL>%1recv.html?a=1</URL>" << QRect(-1, 0, 0, 0) << ""
                                                    << "%1recv.html?a=1";
        QTest::newRow("capital HTTP is a page name") << "<URL>HTTPpage.html</URL>" << QRect(-1, 0, 0, 0) << ""
                                                     << "%1HTTPpage.html";
        QTest::newRow("empty URL is the start page") << "<URL></URL>" << QRect(-1, 0, 0, 0) << "" << "%1";
    }

    void tags()
    {
        QFETCH(QString, tags);
        QFETCH(QRect, target);
        QFETCH(QString, title);
        QFETCH(QString, page);
        const WinRect work = WorkAreaRect();
        if (target.x() < 0)
            target = QRect(work.right - 220, work.bottom - 180, 220, 180);
        AlarmPopup* pPopup = Open(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD>%1</PKT>")
                                      .arg(tags.contains(QLatin1String("%1")) ? tags.arg(m_server.BaseUrl()) : tags));
        QCOMPARE(pPopup->frameGeometry(), target);
        QCOMPARE(pPopup->windowTitle(), title);
        QVERIFY(WaitLoaded(pPopup));
        QCOMPARE(pPopup->Browser()->url().toString(), page.arg(m_server.BaseUrl()));
    }

    void appearance_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QList<Look>>("looks");  // from creation to the end, each change once
        const QString strPlace = QStringLiteral("<XX>300</XX><YY>200</YY><WW>200</WW><HH>100</HH><ANIM_TIME>5</ANIM_TIME>");
        QTest::newRow("fade in place") << strPlace + "<ANIM>1</ANIM>"
                                       << QList<Look>{{51, {300, 200}}, {102, {300, 200}}, {153, {300, 200}},
                                                      {204, {300, 200}}, {255, {300, 200}}};
        QTest::newRow("rise from below") << strPlace + "<ANIM>2</ANIM>"
                                         << QList<Look>{{51, {300, 300}}, {51, {300, 280}}, {102, {300, 260}},
                                                        {153, {300, 240}}, {204, {300, 220}}, {255, {300, 200}}};
        QTest::newRow("slide in from the right")
            << strPlace + "<ANIM>3</ANIM>"
            << QList<Look>{{51, {300, 300}}, {51, {500, 200}}, {51, {460, 200}}, {102, {420, 200}},
                           {153, {380, 200}}, {204, {340, 200}}, {255, {300, 200}}};
        QTest::newRow("unknown appearance fades in one height below")
            << strPlace + "<ANIM>4</ANIM>"
            << QList<Look>{{51, {300, 300}}, {102, {300, 300}}, {153, {300, 300}}, {204, {300, 300}},
                           {255, {300, 300}}};
        QTest::newRow("no steps: there at the first step")
            << "<XX>300</XX><YY>200</YY><WW>200</WW><HH>100</HH><ANIM_TIME>0</ANIM_TIME><ANIM>2</ANIM>"
            << QList<Look>{{51, {300, 300}}, {255, {300, 200}}};
    }

    // Watched every few milliseconds from its creation: every opacity and
    // place the pop-up takes, in order (its steps a fifth as long as the
    // program's, still four samples apart).
    void appearance()
    {
        QFETCH(QString, tags);
        QFETCH(QList<Look>, looks);
        UseShortTimings();
        QList<Look> seen;
        QPointer<AlarmPopup> pPopup;
        QTimer sampler;
        sampler.setTimerType(Qt::PreciseTimer);
        const auto sample = [&] {
            if (!pPopup)
                return;
            const Look now{Alpha(pPopup), pPopup->pos()};
            if (seen.isEmpty() || !(seen.last() == now))
                seen.append(now);
        };
        connect(&sampler, &QTimer::timeout, this, sample);
        pPopup = Open(QStringLiteral("<PKT><URL>popup.html</URL><CLOSESEC>0</CLOSESEC>%1</PKT>").arg(tags));
        sample();
        sampler.start(5);
        ZTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && seen.last().nAlpha == 255, 5000);
        // Nothing changes after the last step.
        Pause(10 * kStepMs);
        QVERIFY2(seen == looks, qPrintable(QStringLiteral("seen: %1\nwanted: %2").arg(Describe(seen), Describe(looks))));
    }

    void automaticClose_data()
    {
        QTest::addColumn<int>("closeSec");
        QTest::addColumn<bool>("closes");
        QTest::newRow("1 second") << 1 << true;
        QTest::newRow("0 stays") << 0 << false;
        QTest::newRow("negative stays") << -2 << false;
        // Just over 2^32 ms in seconds of the test's length: in 32 bits it
        // wraps round to a few milliseconds (4294968 of the program's
        // seconds would wrap to 672 ms).
        QTest::newRow("huge does not wrap round") << int((qint64(1) << 32) / kCloseSecondMs + 1) << false;
    }

    // Counted from the end of the appearance (here its only step, a step
    // after the opening), in the test's short seconds.
    void automaticClose()
    {
        QFETCH(int, closeSec);
        QFETCH(bool, closes);
        UseShortTimings();
        QPointer<AlarmPopup> pPopup =
            Open(QStringLiteral("<PKT><ANIM_TIME>1</ANIM_TIME><CLOSESEC>%1</CLOSESEC></PKT>").arg(closeSec));
        ZTRY_COMPARE_WITH_TIMEOUT(Alpha(pPopup), 255, 5000);
        QElapsedTimer clock;
        clock.start();
        if (closes) {
            ZTRY_VERIFY_WITH_TIMEOUT(!pPopup, 5000);
            QVERIFY2(clock.elapsed() > kCloseSecondMs * 7 / 10, qPrintable(QString::number(clock.elapsed())));
        } else {
            Pause(5 * kCloseSecondMs);
            QVERIFY(pPopup);
            QVERIFY(pPopup->isVisible());
        }
    }

    // A chat pop-up that was moved and sized reopens there, whatever the
    // next packet says; an alarm pop-up neither reads nor writes that place.
    void chatGeometryIsRemembered()
    {
        ClearChatProfile();
        QPointer<AlarmPopup> pChat = OpenRequests(QStringLiteral("<TP>2</TP><XX>30</XX><YY>40</YY><WW>300</WW><HH>200</HH>"));
        QVERIFY(pChat);
        QCOMPARE(pChat->Kind(), WindowKind::Chat);
        QCOMPARE(pChat->frameGeometry(), QRect(30, 40, 300, 200));
        pChat->setGeometry(60, 70, 320, 210);
        Send(pChat, QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>"));
        ZTRY_VERIFY(!pChat);
        QCOMPARE(ChatProfile(), (QList<int>{60, 70, 320, 210}));

        const QString strOther = QStringLiteral("<XX>0</XX><YY>0</YY><WW>100</WW><HH>120</HH>");
        pChat = OpenRequests(QStringLiteral("<TP>2</TP>") + strOther);
        QVERIFY(pChat);
        QCOMPARE(pChat->frameGeometry(), QRect(60, 70, 320, 210));

        QPointer<AlarmPopup> pAlarm = OpenRequests(strOther);
        QVERIFY(pAlarm);
        QCOMPARE(pAlarm->frameGeometry(), QRect(0, 0, 100, 120));
        pAlarm->move(5, 5);
        Send(pAlarm, QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>"));
        ZTRY_VERIFY(!pAlarm);
        QCOMPARE(ChatProfile(), (QList<int>{60, 70, 320, 210}));
        ClearChatProfile();
    }

    void forwarding_data()
    {
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<bool>("routed");  // false: nothing reaches the router
        QTest::newRow("a server query goes to the server") << QStringList{"<PKT><GBN>7502</GBN><Q>가 1</Q></PKT>"} << true;
        QTest::newRow("a max-state query too") << QStringList{"<PKT><GBN>7503</GBN></PKT>"} << true;
        QTest::newRow("no kind too") << QStringList{"<PKT><A>1</A></PKT>"} << true;
        QTest::newRow("26 for the program") << QStringList{"<PKT><GBN>9000</GBN><CMD>26</CMD><V>1</V></PKT>"} << true;
        QTest::newRow("20 of an alarm, as it is")
            << QStringList{"<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>x</DLGTIT><XX>5</XX></PKT>"} << true;
        QStringList ignored;
        for (const char* command : {"", "<CMD>0</CMD>", "<CMD>4</CMD>", "<CMD>6</CMD>", "<CMD>19</CMD>", "<CMD>21</CMD>",
                                    "<CMD>22</CMD>", "<CMD>25</CMD>", "<CMD>29</CMD>", "<CMD>30</CMD>", "<CMD>40</CMD>",
                                    "<CMD>41</CMD>", "<CMD>99</CMD>"})
            ignored.append(QStringLiteral("<PKT><GBN>9000</GBN>%1<PROG>/bin/true</PROG></PKT>").arg(QLatin1String(command)));
        QTest::newRow("commands a pop-up does not pass on") << ignored << false;
    }

    // A copy of the request, unchanged, as the pop-up's page's: none links
    // a window that it opens to the pop-up.
    void forwarding()
    {
        QFETCH(QStringList, requests);
        QFETCH(bool, routed);
        AlarmPopup* pPopup = OpenRequests();
        QVERIFY(pPopup);
        for (const QString& strRequest : requests)
            Send(pPopup, strRequest);
        QVERIFY(Settle(pPopup));
        const QList<PacketRecorder::Entry> forwarded = Forwarded();
        QCOMPARE(forwarded.size(), routed ? requests.size() : 0);
        for (qsizetype i = 0; i < forwarded.size(); ++i) {
            QCOMPARE(forwarded[i].text, requests[i]);
            QCOMPARE(forwarded[i].asker, Asker::PopupPage);
            QCOMPARE(forwarded[i].window.data(), pPopup);
            QVERIFY(!forwarded[i].linksNewWindow);
        }
        QVERIFY(pPopup->isVisible());
        QVERIFY(Received(pPopup).isEmpty());
    }

    void chatCompanion_data()
    {
        QTest::addColumn<int>("fromRight");  // pixels between the pop-up's right edge and the work area's
        QTest::addColumn<int>("shift");      // how far the pop-up moves left
        QTest::newRow("room on the right") << 400 << 0;
        QTest::newRow("50 pixels from the edge") << 50 << 171;
    }

    // Command 20 of a chat pop-up asks for a window of its size one pixel to
    // its right, titled after it; the pop-up moves left to make room.
    void chatCompanion()
    {
        QFETCH(int, fromRight);
        QFETCH(int, shift);
        ClearChatProfile();
        const WinRect work = WorkAreaRect();
        const int x = work.right - fromRight - 220;
        AlarmPopup* pPopup = OpenRequests(
            QStringLiteral("<TP>2</TP><DLGTIT>대화</DLGTIT><XX>%1</XX><YY>50</YY><WW>220</WW><HH>150</HH>").arg(x));
        QVERIFY(pPopup);
        const QString strRequest = QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><URL>chat.html</URL></PKT>");
        Send(pPopup, strRequest);
        QVERIFY(Settle(pPopup));
        QCOMPARE(pPopup->frameGeometry(), QRect(x - shift, 50, 220, 150));
        const QList<PacketRecorder::Entry> forwarded = Forwarded();
        QCOMPARE(forwarded.size(), 1);
        Packet companion(forwarded[0].text);
        QCOMPARE(companion.GetTag(QStringLiteral("DLGTIT"), QString()), QStringLiteral("대화,s"));
        QCOMPARE(companion.GetTag(QStringLiteral("URL"), QString()), QStringLiteral("chat.html"));
        QCOMPARE(companion.GetTagInt(QStringLiteral("XX"), -1), x - shift + 221);
        QCOMPARE(companion.GetTagInt(QStringLiteral("YY"), -1), 50);
        QCOMPARE(companion.GetTagInt(QStringLiteral("WW"), -1), 220);
        QCOMPARE(companion.GetTagInt(QStringLiteral("HH"), -1), 150);
        if (shift)
            QCOMPARE(companion.GetTagInt(QStringLiteral("XX"), -1) + 220, work.right);
        // The companion is the pop-up's linked window.
        QVERIFY(forwarded[0].linksNewWindow);
        QCOMPARE(forwarded[0].asker, Asker::PopupPage);
        QCOMPARE(forwarded[0].window.data(), pPopup);
        ClearChatProfile();
    }

    // Maximise, then restore: each time the page gets its own request back
    // with "WND", quotes and backslashes intact. Minimised, it only restores.
    void maximiseAndRestore()
    {
        AlarmPopup* pPopup = OpenRequests();
        QVERIFY(pPopup);
        const QString strRequest = QStringLiteral(R"(<PKT><GBN>9000</GBN><CMD>3</CMD><Q>say "hi" \ 가</Q></PKT>)");
        const auto reply = [&](const char* state) {
            Packet packet(strRequest);
            packet.SetTag(QStringLiteral("WND"), QLatin1String(state));
            return packet.GetText();
        };
        Send(pPopup, strRequest);
        ZTRY_COMPARE(Received(pPopup), QStringList{reply("MAXIMIZE")});
        QVERIFY(pPopup->isMaximized());
        Send(pPopup, strRequest);
        ZTRY_COMPARE(Received(pPopup), (QStringList{reply("MAXIMIZE"), reply("NORMAL")}));
        QVERIFY(!pPopup->isMaximized());

        Send(pPopup, QStringLiteral("<PKT><GBN>9000</GBN><CMD>2</CMD></PKT>"));
        ZTRY_VERIFY(pPopup->isMinimized());
        Send(pPopup, strRequest);
        ZTRY_VERIFY(!pPopup->isMinimized());
        QVERIFY(Settle(pPopup));
        QCOMPARE(Received(pPopup).size(), 2);
        QVERIFY(!pPopup->isMaximized());
    }

    void closeByThePage()
    {
        QPointer<AlarmPopup> pPopup = OpenRequests();
        QVERIFY(pPopup);
        Send(pPopup, QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>"));
        ZTRY_VERIFY(!pPopup);
        QVERIFY(Forwarded().isEmpty());
    }

    void openAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("opened");  // empty: nothing opened
        QTest::newRow("http") << "http://127.0.0.1:9/a?b=1" << "http://127.0.0.1:9/a?b=1";
        QTest::newRow("https") << "https://127.0.0.1/x" << "https://127.0.0.1/x";
        QTest::newRow("capital scheme") << "HTTP://127.0.0.1/y" << "http://127.0.0.1/y";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("a file") << "file:///etc/passwd" << "";
        QTest::newRow("a program") << "/usr/bin/xterm" << "";
        QTest::newRow("script") << "javascript:alert(1)" << "";
        QTest::newRow("another scheme") << "ftp://127.0.0.1/f" << "";
        QTest::newRow("mail") << "mailto:a@127.0.0.1" << "";
        QTest::newRow("http without a host") << "http:///etc/passwd" << "";
    }

    // Command 23 hands web addresses, and nothing else, to the system.
    void openAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, opened);
        AlarmPopup* pPopup = OpenRequests();
        QVERIFY(pPopup);
        Send(pPopup, QStringLiteral("<PKT><GBN>9000</GBN><CMD>23</CMD><URL>%1</URL></PKT>").arg(url));
        QVERIFY(Settle(pPopup));
        QCOMPARE(QUrl::toStringList(m_urls.m_urls), opened.isEmpty() ? QStringList{} : QStringList{opened});
        QVERIFY(Forwarded().isEmpty());
    }

    // The page fills the pop-up whatever its size.
    void pageFillsThePopup()
    {
        AlarmPopup* pPopup = OpenRequests();
        QVERIFY(pPopup);
        pPopup->resize(333, 222);
        ZTRY_COMPARE(pPopup->Browser()->geometry(), QRect(0, 0, 333, 222));
    }

    // The chime: a short mono sound of the program's own, small enough to
    // keep loaded.
    // A burst of alarms keeps at most 32 pop-ups open at once: each one past
    // that closes the oldest open one, because the newest is the news.
    void openPopupsAreCapped()
    {
        QList<QPointer<AlarmPopup>> opened;
        for (int i = 0; i < 40; ++i) {
            if (i >= 32)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("closing the oldest alarm pop-up")));
            opened.append(Open(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><DLGTIT>%1</DLGTIT>"
                                              "<CLOSESEC>0</CLOSESEC></PKT>").arg(i)));
        }
        QStringList open;
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (qobject_cast<AlarmPopup*>(pWidget) && pWidget->isVisible())
                open.append(pWidget->windowTitle());
        }
        QCOMPARE(open.size(), 32);
        for (int i = 0; i < 40; ++i)
            QCOMPARE(opened[i] && opened[i]->isVisible(), i >= 8);
    }

    void closedPopupLetsGoOfEverything_data()
    {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("closeRequest");  // sent by the page; empty: the pop-up closes itself
        // Half a second of the test's short ones: its page has loaded by then.
        QTest::newRow("closed by its timer, with the chime") << "<CLOSESEC>5</CLOSESEC><SOUND>1</SOUND>" << "";
        QTest::newRow("closed by its page") << "<CLOSESEC>0</CLOSESEC>"
                                            << "<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>";
    }

    // A closed pop-up leaves nothing behind: its window, browser, page and
    // bridge are deleted, and the chime is the program's one sound, not one
    // more per alarm. Its page ran in the main window's process (the
    // service's windows share one), which stays and still serves the main
    // window.
    void closedPopupLetsGoOfEverything()
    {
        QFETCH(QString, tags);
        QFETCH(QString, closeRequest);
        Intervals timings = theApp().Context().Timings();
        timings.popupCloseSecondMs = kCloseSecondMs;
        theApp().Context().SetTimings(timings);
        BrowserView* pMainBrowser = theApp().GetMainFrame()->Frames().front().frame->View()->Browser();
        QVERIFY(pMainBrowser);
        const qint64 nMainRenderer = pMainBrowser->page()->renderProcessPid();
        const qsizetype nSounds = qApp->findChildren<QSoundEffect*>().size();

        QPointer<AlarmPopup> pPopup = Open(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>popup.html</URL>"
                                                          "<ANIM_TIME>1</ANIM_TIME>%1</PKT>").arg(tags));
        QVERIFY(WaitLoaded(pPopup));
        QPointer<BrowserView> pBrowser = pPopup->Browser();
        QPointer<QWebEnginePage> pPage = pBrowser->page();
        QPointer<QWebChannel> pChannel = pPage->webChannel();
        QVERIFY(pChannel);
        QVERIFY(nMainRenderer > 0);
        QCOMPARE(pPage->renderProcessPid(), nMainRenderer);

        if (!closeRequest.isEmpty())
            Send(pPopup, closeRequest);
        ZTRY_VERIFY_WITH_TIMEOUT(!pPopup, 10000);
        ZTRY_VERIFY(!pBrowser && !pPage && !pChannel);
        QVERIFY(ProcessRuns(nMainRenderer));
        QCOMPARE(RunAndWait(pMainBrowser->page(), QStringLiteral("typeof Zintar")).toString(), QStringLiteral("object"));
        QCOMPARE(qApp->findChildren<QSoundEffect*>().size(), std::max<qsizetype>(nSounds, 1));
    }

    // What a wave of alarms freed goes back to the system once the wave has
    // gone: one trim of the heaps for the wave, not one for each pop-up.
    void closedWaveIsTrimmedOnce()
    {
        UseShortTimings();
        ZTRY_VERIFY_WITH_TIMEOUT(!HeapTrim::IsDue(), 10000);
        const int nTrims = HeapTrim::Count();
        constexpr int kPopups = 8;
        QList<QPointer<AlarmPopup>> wave;
        for (int i = 0; i < kPopups; ++i)
            wave.append(Open(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>popup.html</URL>"
                                            "<ANIM_TIME>1</ANIM_TIME><CLOSESEC>1</CLOSESEC></PKT>")));
        ZTRY_VERIFY_WITH_TIMEOUT(std::none_of(wave.cbegin(), wave.cend(), [](const auto& p) { return bool(p); }), 15000);
        ZTRY_VERIFY_WITH_TIMEOUT(HeapTrim::Count() > nTrims && !HeapTrim::IsDue(), 10000);
        // Pop-ups that close within a trim's delay share it; a loaded
        // machine may spread the closes over a few of them.
        QVERIFY2(HeapTrim::Count() - nTrims < kPopups / 2, qPrintable(QString::number(HeapTrim::Count() - nTrims)));
    }

    void alarmSoundResource()
    {
        QFile file(QStringLiteral(":/alarm.wav"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray wav = file.readAll();
        QVERIFY(wav.size() < 100 * 1024);
        QVERIFY(wav.startsWith("RIFF") && wav.mid(8, 4) == "WAVE");
        const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(wav.constData() + at); };
        const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
        QCOMPARE(u16(20), quint16(1));  // PCM
        QCOMPARE(u16(22), quint16(1));  // mono
        QCOMPARE(u32(24), quint32(22050));
        QCOMPARE(u16(34), quint16(16));
        const qsizetype nData = wav.indexOf("data");
        QVERIFY(nData > 0);
        const double seconds = u32(int(nData) + 4) / (22050.0 * 2);
        QVERIFY2(seconds > 0.3 && seconds < 2.0, qPrintable(QString::number(seconds)));
        int nPeak = 0;
        for (qsizetype i = nData + 8; i + 1 < wav.size(); i += 2)
            nPeak = std::max(nPeak, std::abs(int(qFromLittleEndian<qint16>(wav.constData() + i))));
        QVERIFY2(nPeak > 8000, qPrintable(QString::number(nPeak)));
    }
};

ZINTAR_TEST_MAIN(PopupTest)
#include "PopupTest.moc"
