// The real program when the engine's zygote processes are gone (killed, or
// ended by the system when memory ran out): every one of them below the
// program, found from its process id, is killed; a frame opened after that,
// and a window its page opens with window.open, still load.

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

    bool Loaded(const QString& strTag) const
    {
        for (const auto& request : m_program.Pages().RequestsFor(QStringLiteral("/report/loaded"))) {
            if (QUrlQuery(request.query).queryItemValue(QStringLiteral("tag")) == strTag)
                return true;
        }
        return false;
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
        for (const ProcessTree::Process& zygote : OfType(nPid, QStringLiteral("zygote")))
            QCOMPARE(::kill(pid_t(zygote.nPid), SIGKILL), 0);
        QVERIFY(WaitFor([&] { return OfType(nPid, QStringLiteral("zygote")).isEmpty(); }, 5000));
        // A frame the service opens, whose page opens a window of its own.
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>after</DLGTIT>"
                                      "<URL>%1opener.html?features=width=300,height=200&title=after</URL></PKT>")
                           .arg(m_program.Pages().BaseUrl()));
        QVERIFY2(WaitFor([&] { return Loaded(QStringLiteral("opener")); }, 20000), m_program.Output().constData());
        QVERIFY2(WaitFor([&] { return Loaded(QStringLiteral("plain")); }, 20000), m_program.Output().constData());
        // Run as root, with the sandbox off, the program starts its page
        // processes itself: there is no zygote to lose.
        if (geteuid() == 0) {
            QVERIFY(OfType(nPid, QStringLiteral("zygote")).isEmpty());
            QVERIFY(!OfType(nPid, QStringLiteral("renderer")).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(EngineProcessesDesktopTest)
#include "EngineProcessesDesktopTest.moc"
