// The zintar program as a user starts it: command line, settings file,
// profile on disk, single-instance lock (offscreen, real pages).

#include "Wait.h"
#include "FixtureServer.h"
#include "ZintarProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <unistd.h>

namespace {

// An X display that no server of this machine has: neither its lock file,
// nor its socket, nor its abstract socket is there (on a shared machine
// any fixed number can be someone's display).
QString AbsentDisplay()
{
    QFile sockets(QStringLiteral("/proc/net/unix"));
    const QByteArray table = sockets.open(QIODevice::ReadOnly) ? sockets.readAll() : QByteArray();
    for (int n = 93; n < 1000; ++n) {
        const QString strSocket = QStringLiteral("/tmp/.X11-unix/X%1").arg(n);
        if (!QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) && !QFile::exists(strSocket)
            && !table.contains(QByteArray(" @") + strSocket.toUtf8() + '\n'))
            return QStringLiteral(":%1").arg(n);
    }
    return QString();
}

QByteArray RunToEnd(const QStringList& arguments, QProcessEnvironment env, int* pExitCode)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProcessEnvironment(env);
    process.start(qEnvironmentVariable("ZINTAR_BINARY"), arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    *pExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAll();
}

bool WriteFile(const QString& strPath, const QByteArray& content)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The process that holds the lock in strFolder (0: none can be read).
qint64 LockOwner(const QString& strFolder)
{
    QLockFile lock(QDir(strFolder).filePath(QStringLiteral("zintar.lock")));
    qint64 nPid = 0;
    QString strHost;
    QString strApp;
    return lock.getLockInfo(&nPid, &strHost, &strApp) ? nPid : 0;
}

bool SocketAnswers(const QString& strFolder)
{
    QLocalSocket socket;
    socket.connectToServer(QDir(strFolder).filePath(QStringLiteral("zintar.socket")));
    return socket.waitForConnected(2000);
}

} // namespace

class AppProcessTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

    // Waits until a page of the program has reported its load; returns the
    // cookies it saw.
    QString WaitLoaded(int nLoadsBefore)
    {
        const QString strPath = QStringLiteral("/report/loaded");
        if (!WaitFor([&] { return m_server.RequestsFor(strPath).size() > nLoadsBefore; }, 20000))
            return QStringLiteral("<not loaded>");
        return QUrlQuery(m_server.RequestsFor(strPath).last().query).queryItemValue(QStringLiteral("cookie"),
                                                                                      QUrl::FullyDecoded);
    }

private Q_SLOTS:
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("storedStartUrl");  // empty: none stored
        QTest::addColumn<QString>("display");         // the DISPLAY the program sees; empty: none
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output");
        const QString strNoDisplay;
        QTest::newRow("help") << QStringList{"--help"} << "" << strNoDisplay << 0 << "--start-url URL";
        QTest::newRow("version") << QStringList{"--version"} << "" << strNoDisplay << 0 << "zintar 1.0";
        QTest::newRow("unknown option")
            << QStringList{"--bogus"} << "" << strNoDisplay << 2 << "알 수 없는 옵션: --bogus";
        QTest::newRow("start url without value")
            << QStringList{"--start-url"} << "" << strNoDisplay << 2 << "옵션 --start-url 뒤에 값이 없습니다";
        QTest::newRow("start url with an empty value")
            << QStringList{"--start-url="} << "" << strNoDisplay << 2 << "옵션 --start-url 뒤에 값이 없습니다";
        QTest::newRow("start url not an address")
            << QStringList{"--start-url", "notaurl"} << "" << strNoDisplay << 2
            << "명령줄 옵션 --start-url의 시작 주소가 올바르지 않습니다: \"notaurl\"";
        QTest::newRow("start url of another scheme")
            << QStringList{"--start-url", "ftp://127.0.0.1/"} << "" << strNoDisplay << 2
            << "올바르지 않습니다: \"ftp://127.0.0.1/\"";
        QTest::newRow("start url of a scheme that only begins like http")
            << QStringList{"--start-url", "httpx://127.0.0.1/"} << "" << strNoDisplay << 2
            << "올바르지 않습니다: \"httpx://127.0.0.1/\"";
        QTest::newRow("start url without host")
            << QStringList{"--start-url", "http:///index.html"} << "" << strNoDisplay << 2 << "올바르지 않습니다";
        QTest::newRow("stored start url not an address")
            << QStringList{} << "file:///etc/passwd" << strNoDisplay << 2
            << "Zintar.conf (Settings/StartUrl)의 시작 주소가 올바르지 않습니다: \"file:///etc/passwd\"";
        QTest::newRow("command line wins over a wrong stored address")
            << QStringList{"--start-url", "ftp://x/"} << "file:///etc/passwd" << strNoDisplay << 2 << "ftp://x/";
        // A display that is named but not there: the refusal, not an abort.
        QTest::newRow("unknown option, display unreachable")
            << QStringList{"--bogus"} << "" << AbsentDisplay() << 2 << "알 수 없는 옵션: --bogus";
    }

    // Checked before anything starts, so each answer comes without a
    // display; an autostarted program's refusal also shows in a message box
    // (AppDesktopTest).
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, storedStartUrl);
        QFETCH(QString, display);
        QFETCH(int, exitCode);
        QVERIFY2(QTest::currentDataTag() != QByteArrayLiteral("unknown option, display unreachable") || !display.isEmpty(),
                 "no absent display found");
        QFETCH(QString, output);
        ZintarProcess::Home home;
        if (!storedStartUrl.isEmpty()) {
            QSettings file(home.ConfigFile(), QSettings::IniFormat);
            file.setValue(QStringLiteral("Settings/StartUrl"), storedStartUrl);
            file.sync();
        }
        QProcessEnvironment env = home.Environment();
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        if (display.isEmpty())
            env.remove(QStringLiteral("DISPLAY"));
        else
            env.insert(QStringLiteral("DISPLAY"), display);
        int nExit = 0;
        const QByteArray out = RunToEnd(arguments, env, &nExit);
        QCOMPARE(nExit, exitCode);
        QVERIFY2(out.contains(output.toUtf8()), out.constData());
        // A refused start leaves nothing behind: no lock, no profile.
        if (exitCode != 0) {
            QVERIFY(!QFile::exists(home.dir.filePath(QStringLiteral("runtime/zintar.lock"))));
            QVERIFY(QDir(home.dir.filePath(QStringLiteral("data"))).isEmpty());
        }
    }

    void noWindowSystem_data()
    {
        QTest::addColumn<QString>("wayland");  // WAYLAND_DISPLAY; empty: none
        QTest::addColumn<QString>("output");
        // GNOME or KDE on Wayland without XWayland: the program places its
        // windows, which only X allows.
        QTest::newRow("Wayland without an X server") << QStringLiteral("wayland-zintar-test") << QStringLiteral("XWayland");
        QTest::newRow("no display at all") << QString() << QStringLiteral("DISPLAY");
    }

    // The user is told what is missing, with the status of a refused start,
    // instead of Qt's abort; nothing is left behind.
    void noWindowSystem()
    {
        QFETCH(QString, wayland);
        QFETCH(QString, output);
        ZintarProcess::Home home;
        QProcessEnvironment env = home.Environment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            env.remove(QString::fromLatin1(name));
        if (!wayland.isEmpty()) {
            env.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
            env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        }
        int nExit = 0;
        const QByteArray out = RunToEnd({QStringLiteral("--start-url"), m_server.BaseUrl()}, env, &nExit);
        QCOMPARE(nExit, 2);
        QVERIFY2(out.contains(output.toUtf8()) && out.contains("Zintar를 시작할 수 없습니다"), out.constData());
        QVERIFY2(!out.contains("Qt platform plugin"), out.constData());
        QVERIFY(!QFile::exists(home.dir.filePath(QStringLiteral("runtime/zintar.lock"))));
    }

    void startUrlComesFromTheSettingsFile()
    {
        ZintarProcess::Home home;
        QSettings file(home.ConfigFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Settings/StartUrl"), m_server.BaseUrl());
        file.sync();
        const qsizetype nBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess zintar(home);
        zintar.Start({});
        QCOMPARE(WaitLoaded(nBefore), QString());
        QVERIFY(zintar.Stop());
        QCOMPARE(zintar.Process().exitCode(), 0);
    }

    void systemWideSettings_data()
    {
        QTest::addColumn<bool>("systemFileNamesTheService");
        QTest::addColumn<bool>("userFileNamesTheService");
        QTest::newRow("preset for every user") << true << false;
        QTest::newRow("the user's own file wins") << false << true;
    }

    // An administrator names the service for every user in the system-wide
    // file of $XDG_CONFIG_DIRS; a user's own setting still wins over it.
    void systemWideSettings()
    {
        QFETCH(bool, systemFileNamesTheService);
        QFETCH(bool, userFileNamesTheService);
        const QString strNowhere = QStringLiteral("http://127.0.0.1:9/");
        ZintarProcess::Home home;
        QTemporaryDir system;
        QSettings systemFile(system.filePath(QStringLiteral("Zintar/Zintar.conf")), QSettings::IniFormat);
        systemFile.setValue(QStringLiteral("Settings/StartUrl"),
                            systemFileNamesTheService ? m_server.BaseUrl() : strNowhere);
        systemFile.sync();
        if (userFileNamesTheService) {
            QSettings userFile(home.ConfigFile(), QSettings::IniFormat);
            userFile.setValue(QStringLiteral("Settings/StartUrl"), m_server.BaseUrl());
        }
        const qsizetype nBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess zintar(home);
        QProcessEnvironment env = home.Environment();
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QStringLiteral("/nonexistent:") + system.path());
        zintar.Process().setProcessEnvironment(env);
        zintar.Start({});
        QCOMPARE(WaitLoaded(nBefore), QString());
        QVERIFY(zintar.Stop());
    }

    // The zoom a window kind had is the zoom it has after the next start.
    void zoomComesBackAtTheNextStart()
    {
        ZintarProcess::Home home;
        QSettings file(home.ConfigFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Zoom/Main"), 1.5);
        file.sync();
        const qsizetype nBefore = m_server.RequestsFor(QStringLiteral("/report/zoom")).size();
        ZintarProcess zintar(home);
        zintar.Start({QStringLiteral("--start-url"), m_server.BaseUrl() + QStringLiteral("keys.html")});
        // The page may report the engine's first zoom before the program's
        // comes (a loaded machine); the program's is the one it ends at.
        const auto lastZoom = [&] {
            const auto reports = m_server.RequestsFor(QStringLiteral("/report/zoom"));
            return reports.size() > nBefore ? reports.last().query : QString();
        };
        ZTRY_COMPARE_WITH_TIMEOUT(lastZoom(), QStringLiteral("ratio=1.5"), 20000);
        QVERIFY(zintar.Stop());
    }

    // A cookie the service sets is still there when the program starts again,
    // even a session cookie: the user stays signed in.
    void cookiesOutliveTheProgram()
    {
        ZintarProcess::Home home;
        {
            ZintarProcess first(home);
            first.Start({QStringLiteral("--start-url"), m_server.BaseUrl() + QStringLiteral("setcookie.html")});
            ZTRY_COMPARE_WITH_TIMEOUT(m_server.RequestsFor(QStringLiteral("/report/cookie-set")).size(), 1, 20000);
            QVERIFY2(first.Stop(), first.Output().constData());
        }
        QVERIFY(!QDir(home.dir.filePath(QStringLiteral("data/Zintar"))).isEmpty());

        const qsizetype nBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess second(home);
        second.Start({QStringLiteral("--start-url"), m_server.BaseUrl()});
        QCOMPARE(WaitLoaded(nBefore), QStringLiteral("zintar_session=kept-42"));
        QVERIFY(second.Stop());
    }

    // The lock dies with its process: a killed instance does not keep the
    // next one from starting.
    void killedInstanceDoesNotBlockTheNext()
    {
        ZintarProcess::Home home;
        const QStringList args{QStringLiteral("--start-url"), m_server.BaseUrl()};
        qsizetype nBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        {
            ZintarProcess first(home);
            first.Start(args);
            QVERIFY(WaitLoaded(nBefore) != QLatin1String("<not loaded>"));
            QVERIFY(QFile::exists(home.dir.filePath(QStringLiteral("runtime/zintar.lock"))));
            first.Process().kill();
            QVERIFY(first.WaitFinished(5000));
        }
        nBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess next(home);
        next.Start(args);
        QVERIFY2(WaitLoaded(nBefore) != QLatin1String("<not loaded>"), next.Output().constData());
        QVERIFY(next.Stop());
    }

    // What a crash leaves behind names no running program: a lock of no
    // bytes (killed right after making it), damaged bytes, or a process that
    // is not this program, and a plain file where the socket goes. The next
    // start takes both over, opens its window without asking anyone, and
    // serves the socket.
    void crashLeftoversDoNotBlockTheStart_data()
    {
        QTest::addColumn<QByteArray>("lock");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("damaged") << (QByteArray(1, '\0') + "\xff not a lock\n\n\n");
        // This test's own process: alive, but not the program.
        QTest::newRow("another live program")
            << (QByteArray::number(QCoreApplication::applicationPid()) + '\n'
                + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + '\n'
                + QSysInfo::machineHostName().toUtf8() + '\n');
    }

    void crashLeftoversDoNotBlockTheStart()
    {
        QFETCH(QByteArray, lock);
        ZintarProcess::Home home;
        const QDir runtime(home.RuntimeFolder());
        QVERIFY(WriteFile(runtime.filePath(QStringLiteral("zintar.lock")), lock));
        QVERIFY(WriteFile(runtime.filePath(QStringLiteral("zintar.socket")), "not a socket"));

        const qsizetype nBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess zintar(home);
        zintar.Start({QStringLiteral("--start-url"), m_server.BaseUrl()});
        QVERIFY2(WaitLoaded(nBefore) != QLatin1String("<not loaded>"), zintar.Output().constData());
        QCOMPARE(LockOwner(home.RuntimeFolder()), zintar.Pid());
        QVERIFY(SocketAnswers(home.RuntimeFolder()));
        QVERIFY(zintar.Stop());
    }

    // A runtime folder that cannot take the lock: the program says so and
    // keeps lock and socket in its folder under the temp folder instead, where
    // a second start finds them.
    void readOnlyRuntimeFolderFallsBack()
    {
        ZintarProcess::Home home;
        if (!home.MakeRuntimeReadOnly())
            QSKIP("this file system cannot make a folder read-only for root");
        const qsizetype nBefore = m_server.RequestsFor(QStringLiteral("/report/loaded")).size();
        ZintarProcess zintar(home);
        zintar.Start({QStringLiteral("--start-url"), m_server.BaseUrl()});
        const bool bLoaded = WaitLoaded(nBefore) != QLatin1String("<not loaded>");
        const QByteArray output = zintar.Output();
        QVERIFY2(bLoaded, output.constData());
        QVERIFY2(output.contains("cannot hold the single-instance lock in"), output.constData());
        const QString strFallback = QDir(home.TempFolder()).filePath(QStringLiteral("zintar-%1").arg(getuid()));
        QCOMPARE(LockOwner(strFallback), zintar.Pid());
        QVERIFY(SocketAnswers(strFallback));
        QVERIFY(zintar.Stop());
    }
};

QTEST_GUILESS_MAIN(AppProcessTest)
#include "AppProcessTest.moc"
