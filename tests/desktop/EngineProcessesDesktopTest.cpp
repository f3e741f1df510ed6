// The real program when the engine's zygote processes are gone (killed, or
// ended by the system when memory ran out): every one of them below the
// program, found from its process id, is killed; a frame opened after that,
// and a window its page opens with window.open, still load. Run as root the
// program has no zygote to lose; run as another user, with the sandbox on,
// it starts again by itself.

#include "ProcessTree.h"
#include "PushedProgram.h"
#include "Wait.h"

#include <QTest>
#include <QUrlQuery>

#include <csignal>
#include <unistd.h>

namespace {

QList<ProcessTree::Process> OfType(qint64 nPid, const QString& strType)
{
    QList<ProcessTree::Process> found = ProcessTree::Descendants(nPid);
    found.removeIf([&](const ProcessTree::Process& process) { return process.strType != strType; });
    return found;
}

} // namespace

class EngineProcessesDesktopTest : public QObject
{
    Q_OBJECT

    PushedProgram m_program;

    static int Loaded(const PushedProgram& program, const QString& strTag)
    {
        int nCount = 0;
        for (const auto& request : program.Pages().RequestsFor(QStringLiteral("/report/loaded"))) {
            if (QUrlQuery(request.query).queryItemValue(QStringLiteral("tag")) == strTag)
                ++nCount;
        }
        return nCount;
    }
    bool Loaded(const QString& strTag) const { return Loaded(m_program, strTag) > 0; }

    static void KillZygotes(qint64 nPid)
    {
        for (const ProcessTree::Process& zygote : OfType(nPid, QStringLiteral("zygote")))
            ::kill(pid_t(zygote.nPid), SIGKILL);
    }

    static void OpenFrameWithWindow(PushedProgram& program, const QString& strTitle)
    {
        program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>%1</DLGTIT>"
                                    "<URL>%2opener.html?features=width=300,height=200&title=%1</URL></PKT>")
                         .arg(strTitle, program.Pages().BaseUrl()));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_program.Start(), m_program.Output().constData()); }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    void newPagesLoadOnceTheZygoteIsGone()
    {
        const qint64 nPid = m_program.Pid();
        KillZygotes(nPid);
        QVERIFY(WaitFor([&] { return OfType(nPid, QStringLiteral("zygote")).isEmpty(); }, 5000));
        // A frame the service opens, whose page opens a window of its own.
        OpenFrameWithWindow(m_program, QStringLiteral("after"));
        QVERIFY2(WaitFor([&] { return Loaded(QStringLiteral("opener")); }, 20000), m_program.Output().constData());
        QVERIFY2(WaitFor([&] { return Loaded(QStringLiteral("plain")); }, 20000), m_program.Output().constData());
        // Run as root, with the sandbox off, the program starts its page
        // processes itself: there is no zygote to lose.
        if (geteuid() == 0) {
            QVERIFY(OfType(nPid, QStringLiteral("zygote")).isEmpty());
            QVERIFY(!OfType(nPid, QStringLiteral("renderer")).isEmpty());
        }
    }

    // With the sandbox on the engine needs its zygote and cannot make it
    // again: once it is gone, the program ends as on a quit and starts
    // again in the same process, and new pages load.
    void sandboxedProgramStartsAgain()
    {
        if (geteuid() != 0)
            QSKIP("only root can run the program as another user");
        PushedProgram program;
        QVERIFY(program.RunAs(65534));
        QByteArray output;
        const auto said = [&] { return (output += program.Output()).constData(); };
        QVERIFY2(program.Start(), said());
        const qint64 nPid = program.Pid();
        QVERIFY2(!OfType(nPid, QStringLiteral("zygote")).isEmpty(), "sandboxed, the engine forks pages from its zygote");
        KillZygotes(nPid);
        // Its pages' processes went with it; the start page comes back in
        // the program started again, which connects again.
        const bool bBack = WaitFor([&] { return Loaded(program, QStringLiteral("push")) == 2 && program.ConnectionCount() == 2; }, 60000);
        QVERIFY2(bBack, said());
        QCOMPARE(program.Pid(), nPid);
        QVERIFY(WaitFor([&] { return !OfType(nPid, QStringLiteral("zygote")).isEmpty(); }, 10000));
        OpenFrameWithWindow(program, QStringLiteral("restarted"));
        const bool bLoaded = WaitFor([&] { return Loaded(program, QStringLiteral("plain")) == 1; }, 30000);
        QVERIFY2(bLoaded, said());
        said();
        QVERIFY2(output.contains("cannot start page processes any more - starting the program again"), output.constData());
        QVERIFY(program.Process().Stop());
    }
};

QTEST_GUILESS_MAIN(EngineProcessesDesktopTest)
#include "EngineProcessesDesktopTest.moc"
