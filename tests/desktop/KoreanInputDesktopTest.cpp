// Korean typed into a page of the real program, through the session's input
// method (IBus with its Hangul engine), read back through the page: what a
// user at a Korean keyboard sees. Every field starts in Latin mode, and
// Shift+Space switches to Hangul, as on a Korean desktop.

#include "FixtureServer.h"
#include "ToolRun.h"
#include "Wait.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QUrlQuery>

#include <algorithm>

using namespace X11Tools;

class KoreanInputDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    ZintarProcess::Home m_home;

    // Whether the page has reported its field holding this text. (Reports
    // can arrive out of order: each is a request of its own.)
    bool Typed(const QString& strText) const
    {
        const QList<FixtureServer::Request> reports = m_server.RequestsFor(QStringLiteral("/report/typed"));
        return std::any_of(reports.begin(), reports.end(), [&](const FixtureServer::Request& r) {
            return QUrlQuery(r.query).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded) == strText;
        });
    }

    QString LastTyped() const
    {
        const QList<FixtureServer::Request> reports = m_server.RequestsFor(QStringLiteral("/report/typed"));
        return reports.isEmpty() ? QString()
                                 : QUrlQuery(reports.last().query).queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
    }

    // Real key presses (XTEST), as from the keyboard.
    static bool Keys(const QStringList& arguments)
    {
        return ToolRun::Of(QStringLiteral("xdotool"), arguments, QProcessEnvironment::systemEnvironment(), 10000)
                   .nExitCode == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariable("ZINTAR_IME") != QLatin1String("ibus"))
            QSKIP("no Korean input method in this session: ibus-hangul is not installed (scripts/setup.sh installs it)");
        // The program has a settings folder of its own; Qt finds the
        // session's IBus by the address file in it, as on a desktop.
        const QDir from(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/ibus/bus"));
        const QDir to(m_home.dir.path() + QStringLiteral("/config/ibus/bus"));
        QVERIFY(QDir().mkpath(to.path()));
        const QStringList files = from.entryList(QDir::Files);
        QVERIFY2(!files.isEmpty(), qPrintable(from.path()));
        for (const QString& strFile : files)
            QVERIFY(QFile::copy(from.filePath(strFile), to.filePath(strFile)));
    }

    // Latin, then Hangul syllables composed from their letters: "ab한글 안녕하세요".
    void hangulComposesInAFramesField()
    {
        ZintarProcess program(m_home);
        program.Start({QStringLiteral("--start-url"), m_server.BaseUrl() + QStringLiteral("type.html")});
        QVERIFY2(WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); }, 30000),
                 program.Output().constData());
        // Looked up once the page is there: the window is made anew when its
        // web view arrives.
        const quint64 nWindow = WaitForWindow(program.Pid(), QStringLiteral("^Zintar$"), 10000);
        QVERIFY(nWindow);

        const QString strId = QString::number(nWindow);
        // Activated until the page says its field has the keyboard: on a
        // loaded machine an activation can come before the page is ready for it.
        QVERIFY(WaitFor([&] {
            Keys({QStringLiteral("windowactivate"), QStringLiteral("--sync"), strId});
            return WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/focused")).isEmpty(); }, 2000);
        }, 30000));
        QCOMPARE(ActiveWindow(), nWindow);
        // Keys pressed before the field's input context has met the input
        // method are lost, as they would be for a user that quick: press one
        // until it arrives, then take it back.
        QVERIFY(WaitFor([&] {
            Keys({QStringLiteral("type"), QStringLiteral("x")});
            return WaitFor([&] { return Typed(QStringLiteral("x")); }, 500);
        }, 15000));
        QVERIFY(Keys({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}));
        QVERIFY2(WaitFor([&] { return Typed(QString()); }, 5000), qPrintable(LastTyped()));
        QVERIFY(Keys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("ab")}));
        QVERIFY2(WaitFor([&] { return Typed(QStringLiteral("ab")); }, 5000), qPrintable(LastTyped()));
        QVERIFY(Keys({QStringLiteral("key"), QStringLiteral("shift+space")}));
        // Two-set layout: ㅎㅏㄴ ㄱㅡㄹ, then ㅇㅏㄴ ㄴㅕㅇ ㅎㅏ ㅅㅔ ㅇㅛ.
        QVERIFY(Keys({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"),
                      QStringLiteral("gksrmf dkssudgktpdy ")}));
        QVERIFY2(WaitFor([&] { return Typed(QStringLiteral("ab한글 안녕하세요 ")); }, 5000), qPrintable(LastTyped()));
        QVERIFY(program.Stop());
    }
};

QTEST_GUILESS_MAIN(KoreanInputDesktopTest)
#include "KoreanInputDesktopTest.moc"
