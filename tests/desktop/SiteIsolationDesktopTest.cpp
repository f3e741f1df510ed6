// The real program with the service's pages and foreign content among them,
// seen from outside: which page processes there are, found from the
// program's process id. Foreign pages (a frame in a service page, a window
// a service page opens, a frame window on a foreign address) run in
// processes that hold no page of the service, and ending those leaves the
// service's pages as they were; the service's windows share one process, and
// the bridge works in every one of them, start after start.

#include "FixtureServer.h"
#include "ProcessTree.h"
#include "PushedProgram.h"
#include "Wait.h"

#include <QSet>
#include <QTest>
#include <QUrlQuery>

#include <csignal>

namespace {

QSet<qint64> Renderers(qint64 nPid)
{
    QSet<qint64> found;
    for (const ProcessTree::Process& process : ProcessTree::Descendants(nPid)) {
        if (process.strType == QLatin1String("renderer"))
            found.insert(process.nPid);
    }
    return found;
}

// Loads that the pages of server reported, by tag, with what their Zintar object was.
QStringList Loads(const FixtureServer& server)
{
    QStringList loads;
    for (const auto& request : server.RequestsFor(QStringLiteral("/report/loaded"))) {
        const QUrlQuery query(request.query);
        loads.append(query.queryItemValue(QStringLiteral("tag")) + QLatin1Char(' ')
                     + query.queryItemValue(QStringLiteral("zintar")));
    }
    loads.sort();
    return loads;
}

} // namespace

class SiteIsolationDesktopTest : public QObject
{
    Q_OBJECT

    // Two foreign origins: the service's host on other ports.
    FixtureServer m_foreignFrames;
    FixtureServer m_foreignWindows;

    // The service's frame window, holding a frame of the service's and one of
    // a foreign origin, and opening a window on another; an alarm pop-up;
    // and a frame window on a foreign address.
    void OpenWindows(PushedProgram& program)
    {
        const QString strService = program.Pages().BaseUrl();
        // A packet carries no '%': the frames' addresses go into this one as
        // they are, each with a single value of its own.
        const QString strFrame = strService + QStringLiteral("bridged.html?tag=frame&frame=") + strService
            + QStringLiteral("bridged.html?tag=sub&frame=") + m_foreignFrames.BaseUrl()
            + QStringLiteral("bridged.html?tag=foreign&window=") + m_foreignWindows.BaseUrl()
            + QStringLiteral("bridged.html?tag=opened");
        program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>service</DLGTIT><URL>%1</URL></PKT>")
                         .arg(strFrame));
        program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>%1bridged.html?tag=popup</URL></PKT>")
                         .arg(strService));
        program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>foreign</DLGTIT>"
                                    "<URL>%1bridged.html?tag=elsewhere</URL></PKT>")
                         .arg(m_foreignFrames.BaseUrl()));
    }

    // Every page of the service's has sent its marker through its bridge.
    static bool BridgesWorked(PushedProgram& program)
    {
        const QByteArray received = program.Received();
        return received.contains("<FROM>frame</FROM>") && received.contains("<FROM>sub</FROM>")
            && received.contains("<FROM>popup</FROM>");
    }

    bool AllLoaded(const PushedProgram& program) const
    {
        return Loads(program.Pages()).size() == 4 && Loads(m_foreignFrames).size() == 2
            && Loads(m_foreignWindows).size() == 1;
    }

private Q_SLOTS:
    void foreignPagesRunApart()
    {
        PushedProgram program;
        QVERIFY2(program.Start(), program.Output().constData());
        const qint64 nPid = program.Pid();
        const QSet<qint64> service = Renderers(nPid);
        QCOMPARE(service.size(), 1);

        OpenWindows(program);
        QVERIFY2(WaitFor([&] { return AllLoaded(program) && BridgesWorked(program); }, 30000),
                 program.Output().constData());
        QCOMPARE(Loads(program.Pages()), QStringList({"frame object", "popup object", "push ", "sub object"}));
        // Zintar.isPC() answers on foreign pages too; what they send is dropped.
        QCOMPARE(Loads(m_foreignFrames), QStringList({"elsewhere object", "foreign object"}));
        QCOMPARE(Loads(m_foreignWindows), QStringList{"opened object"});
        QVERIFY(!program.Received().contains("<FROM>foreign</FROM>"));
        QVERIFY(!program.Received().contains("<FROM>elsewhere</FROM>"));

        // The service's windows still share the one process they started
        // with; each foreign origin has one of its own.
        const QSet<qint64> all = Renderers(nPid);
        QVERIFY(all.contains(service));
        const QSet<qint64> foreign = all - service;
        QCOMPARE(foreign.size(), 2);

        for (qint64 nForeign : foreign)
            QCOMPARE(::kill(pid_t(nForeign), SIGKILL), 0);
        QVERIFY(WaitFor([&] { return !Renderers(nPid).intersects(foreign); }, 10000));
        // The foreign windows were in them: they come back by themselves.
        QVERIFY2(WaitFor([&] { return Loads(m_foreignFrames).count("elsewhere object") == 2
                                      && Loads(m_foreignWindows).size() == 2; }, 20000),
                 program.Output().constData());

        // The service's pages were not: none loaded again, and a push reaches
        // them, each answering through its bridge.
        program.Push(QStringLiteral("<PKT><GBN>1</GBN><RELAY>1</RELAY><N>after</N></PKT>"));
        QVERIFY2(WaitFor([&] {
            return program.Received().contains("<PKT><GBN>1</GBN><N>after</N></PKT>")
                && program.Received().contains("<PKT><GBN>1</GBN><FROM>frame</FROM><N>after</N></PKT>");
        }, 10000), program.Output().constData());
        QVERIFY(Renderers(nPid).contains(service));
        QCOMPARE(Loads(program.Pages()), QStringList({"frame object", "popup object", "push ", "sub object"}));
        QVERIFY(program.Process().Stop());
    }

    // The bridge in the main window, a frame window and a frame inside it,
    // and an alarm pop-up, with foreign pages beside them, start after
    // start. ZINTAR_STARTS sets how many (bench/run-bridge-starts.sh runs
    // many); each start's program is stopped before the next.
    void bridgeInEveryWindowOfEachStart()
    {
        const int nStarts = qEnvironmentVariableIsSet("ZINTAR_STARTS") ? qEnvironmentVariableIntValue("ZINTAR_STARTS") : 3;
        int nLost = 0;
        for (int nStart = 1; nStart <= nStarts; ++nStart) {
            m_foreignFrames.Clear();
            m_foreignWindows.Clear();
            PushedProgram program;
            // The main window's bridge asked for the connection.
            QVERIFY2(program.Start(), program.Output().constData());
            OpenWindows(program);
            const bool bLoaded = WaitFor([&] { return AllLoaded(program); }, 30000);
            const bool bBridged = bLoaded && WaitFor([&] { return BridgesWorked(program); }, 10000);
            if (!bBridged) {
                ++nLost;
                qWarning().noquote() << "start" << nStart << "loads" << Loads(program.Pages()) << "received"
                                     << program.Received() << "\n" << program.Output();
            }
            QVERIFY(program.Process().Stop());
        }
        qInfo("%d starts, %d with a window or frame that lost its bridge", nStarts, nLost);
        QCOMPARE(nLost, 0);
    }
};

QTEST_GUILESS_MAIN(SiteIsolationDesktopTest)
#include "SiteIsolationDesktopTest.moc"
