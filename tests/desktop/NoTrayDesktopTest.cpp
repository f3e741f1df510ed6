// The main window on a desktop that has no tray when the program starts (as
// stock GNOME, or a session whose panel comes later), seen from outside the
// real program: started with the session it shows after all, and the window
// manager's close minimises it rather than hiding it out of reach; a tray
// that appears a moment after the program is waited for.

#include "FixtureServer.h"
#include "PushTestServer.h"
#include "Wait.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace X11Tools;

namespace {

const QString kMainTitle = QStringLiteral("^Zintar$");
// The longest the program waits for a tray before it shows its window.
constexpr int kTrayWaitMs = 5000;

} // namespace

class NoTrayDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_pages;
    PushTestServer m_push;
    std::unique_ptr<ZintarProcess::Home> m_home;
    std::unique_ptr<ZintarProcess> m_program;

    // Loads of the main page (frames' pages report with tags of their own).
    int Loads() const
    {
        int nLoads = 0;
        for (const auto& request : m_pages.RequestsFor(QStringLiteral("/report/loaded")))
            nLoads += request.query == QLatin1String("tag=push");
        return nLoads;
    }

    void StartInTray()
    {
        m_program = std::make_unique<ZintarProcess>(*m_home);
        // It says when it begins to wait for a tray.
        QProcessEnvironment env = m_program->Process().processEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zintar.app.debug=true"));
        m_program->Process().setProcessEnvironment(env);
        m_program->Start({QStringLiteral("--start-url"),
                          m_pages.BaseUrl() + QStringLiteral("push.html?port=") + QString::number(m_push.Port()),
                          QStringLiteral("--tray")});
    }

    bool PageAnswers(const QString& strMark)
    {
        const QString strEcho = QStringLiteral("<ECHO>%1</ECHO>").arg(strMark);
        m_push.Write(QStringLiteral("<PKT><GBN>555</GBN>%1<RELAY>1</RELAY></PKT>").arg(strEcho).toUtf8()
                     + QByteArray(1, '\0'));
        return WaitFor([&] { return m_push.Received(m_push.ConnectionCount() - 1).contains(strEcho.toUtf8()); },
                       10000);
    }

private Q_SLOTS:
    void init()
    {
        QCOMPARE(qEnvironmentVariable("ZINTAR_TRAY"), QStringLiteral("none"));
        m_home = std::make_unique<ZintarProcess::Home>();
    }

    void cleanup()
    {
        if (m_program)
            m_program->Stop();
        m_program.reset();
        m_home.reset();
    }

    // No tray: the window shows once the wait for one is over, and the
    // window manager's close minimises it, its page alive.
    void withoutATrayTheWindowShows()
    {
        const int nLoads = Loads();
        QElapsedTimer sinceStart;
        sinceStart.start();
        StartInTray();
        const quint64 nMain = WaitForWindow(m_program->Pid(), kMainTitle, kTrayWaitMs + 25000);
        QVERIFY2(nMain, m_program->Output().constData());
        QVERIFY2(sinceStart.elapsed() >= kTrayWaitMs,
                 qPrintable(QStringLiteral("shown %1 ms after the start").arg(sinceStart.elapsed())));
        QVERIFY(WaitFor([&] { return Loads() > nLoads && m_push.ConnectionCount() > 0; }, 20000));
        const int nLoaded = Loads();

        QVERIFY2(PressWindowManagerKey(nMain, QStringLiteral("alt+F4"),
                                       [&] { return HasState(nMain, "_NET_WM_STATE_HIDDEN"); }),
                 qPrintable(Property(nMain, QStringLiteral("_NET_WM_STATE"))));
        QVERIFY(m_program->Process().state() == QProcess::Running);
        QVERIFY(PageAnswers(QStringLiteral("minimised")));
        QCOMPARE(Loads(), nLoaded);
        QVERIFY(m_program->Stop());
    }

    // A panel that comes up a moment after the program: the window stays
    // in its tray, through the whole wait and after it.
    void aTrayThatComesLateIsWaitedFor()
    {
        const QString strTrayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        QVERIFY2(!strTrayer.isEmpty(), "trayer is not installed");
        const int nConnections = m_push.ConnectionCount();
        StartInTray();
        QByteArray output;
        QVERIFY(WaitFor([&] { return (output += m_program->Output()).contains("waits for one"); }, 20000));
        QElapsedTimer sinceWait;
        sinceWait.start();
        QVERIFY2(VisibleWindows(m_program->Pid(), kMainTitle).isEmpty(), "shown before the wait");
        QProcess tray;
        tray.start(strTrayer, {QStringLiteral("--edge"), QStringLiteral("bottom"), QStringLiteral("--align"),
                               QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                               QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--SetDockType"),
                               QStringLiteral("true"), QStringLiteral("--SetPartialStrut"), QStringLiteral("true"),
                               QStringLiteral("--transparent"), QStringLiteral("false")});
        QVERIFY(tray.waitForStarted());

        // Past the longest wait, with the page there and hearing the
        // server: no window of the program has shown meanwhile.
        bool bShown = false;
        Poll([&] {
            bShown = bShown || !VisibleWindows(m_program->Pid(), kMainTitle).isEmpty();
            return bShown
                || (sinceWait.elapsed() > kTrayWaitMs + 1000 && m_push.ConnectionCount() > nConnections);
        }, kTrayWaitMs + 25000);
        QVERIFY2(!bShown, "the window showed although a tray came");
        QVERIFY(m_push.ConnectionCount() > nConnections);
        QVERIFY(PageAnswers(QStringLiteral("late-tray")));
        QVERIFY2(VisibleWindows(m_program->Pid(), kMainTitle).isEmpty(), "the window showed although a tray came");
        QVERIFY(m_program->Stop());
        // The QProcess's own child, by its PID (its destructor kills it
        // too when a check above has failed).
        tray.terminate();
        if (!tray.waitForFinished(5000)) {
            tray.kill();
            tray.waitForFinished(5000);
        }
    }
};

QTEST_GUILESS_MAIN(NoTrayDesktopTest)
#include "NoTrayDesktopTest.moc"
