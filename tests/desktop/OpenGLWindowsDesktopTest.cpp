// On the OpenGL rendering path (a machine with a GPU; chosen here by the
// setting), a window keeps its one X window when its web view arrives: it
// does not blink, and the window manager never sees it replaced. Read from
// outside the real program.

#include "PushedProgram.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTest>

using namespace X11Tools;

class OpenGLWindowsDesktopTest : public QObject
{
    Q_OBJECT

    PushedProgram m_program;

private Q_SLOTS:
    void initTestCase()
    {
        QSettings settings(m_program.Home().ConfigFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Settings/Rendering"), QStringLiteral("opengl"));
        settings.sync();
        QVERIFY2(m_program.Start(), m_program.Output().constData());
    }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    // The pop-up is on screen 0.1 s before its page comes: the window seen
    // first is the one that shows the page.
    void popupKeepsItsWindowWhenThePageArrives()
    {
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>%1popup.html</URL>"
                                      "<DLGTIT>same</DLGTIT><CLOSESEC>0</CLOSESEC></PKT>")
                           .arg(m_program.Pages().BaseUrl()));
        QList<quint64> first;
        QVERIFY(WaitFor([&] {
            if (first.isEmpty())
                first = VisibleWindows(m_program.Pid(), QStringLiteral("^same$"));
            return !first.isEmpty();
        }, 15000));
        QVERIFY(WaitFor([&] { return !m_program.Pages().RequestsFor(QStringLiteral("/report/loaded")).isEmpty()
                                     && m_program.Pages().RequestsFor(QStringLiteral("/report/loaded")).last().query
                                            == QLatin1String("tag=popup"); }, 15000));
        QCOMPARE(VisibleWindows(m_program.Pid(), QStringLiteral("^same$")), first);
    }
};

QTEST_GUILESS_MAIN(OpenGLWindowsDesktopTest)
#include "OpenGLWindowsDesktopTest.moc"
