// The installed program as a desktop starts it: from its menu entry, through
// the desktop's own launcher, with the service preset by the administrator;
// its window carries the class the entry promises and the program's icon.

#include "DesktopEntry.h"
#include "FixtureServer.h"
#include "ToolRun.h"
#include "Wait.h"
#include "X11Tools.h"
#include "ZintarProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace X11Tools;

namespace {

// A process that is gone, or a zombie nobody has reaped yet.
bool ProcessEnded(qint64 nPid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype nAfterName = line.lastIndexOf(')');
    return nAfterName < 0 || line.mid(nAfterName + 2, 1) == "Z";
}

} // namespace

class InstalledDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    QTemporaryDir m_prefix;
    QTemporaryDir m_system;  // the administrator's configuration folder
    ZintarProcess::Home m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid() && m_system.isValid());
        const ToolRun install = ToolRun::Of(qEnvironmentVariable("CMAKE_COMMAND"),
            {QStringLiteral("--install"), QFileInfo(qEnvironmentVariable("ZINTAR_BINARY")).absolutePath(),
             QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY2(install.nExitCode == 0, install.All().constData());

        QSettings preset(m_system.filePath(QStringLiteral("Zintar/Zintar.conf")), QSettings::IniFormat);
        preset.setValue(QStringLiteral("Settings/StartUrl"), m_server.BaseUrl());
        preset.sync();
        QCOMPARE(preset.status(), QSettings::NoError);
    }

    void startsFromItsMenuEntry()
    {
        const QString strGio = QStandardPaths::findExecutable(QStringLiteral("gio"));
        QVERIFY2(!strGio.isEmpty(), "gio (libglib2.0-bin) is missing");
        const QString strEntry = m_prefix.filePath(QStringLiteral("share/applications/zintar.desktop"));

        // A user whose desktop searches the prefix, and whose own settings
        // name no service.
        QProcessEnvironment env = m_home.Environment();
        env.insert(QStringLiteral("PATH"), m_prefix.filePath(QStringLiteral("bin")) + QLatin1Char(':')
                                               + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), m_prefix.filePath(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
        env.insert(QStringLiteral("XDG_CONFIG_DIRS"), m_system.path());
        // The program keeps the launcher's output channels after the
        // launcher has gone: a file, as a session's log would be, not a pipe
        // that closes under it.
        const QString strLog = m_home.dir.filePath(QStringLiteral("launched.log"));
        QProcess gio;
        gio.setProcessEnvironment(env);
        gio.setStandardOutputFile(strLog);
        gio.setStandardErrorFile(strLog, QIODevice::Append);
        gio.start(strGio, {QStringLiteral("launch"), strEntry});
        QVERIFY(gio.waitForFinished(10000));
        QCOMPARE(gio.exitCode(), 0);

        // The launcher does not wait for the program: the window names it.
        const QString strClass = DesktopEntry::Value(strEntry, QStringLiteral("StartupWMClass"));
        QVERIFY(!strClass.isEmpty());
        quint64 nWindow = 0;
        WaitFor([&] {
            const QString strFound = Run(QStringLiteral("xdotool"),
                                         {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--class"), QLatin1Char('^') + strClass + QLatin1Char('$')});
            for (const QString& line : strFound.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (Geometry(line.toULongLong()).width() >= 50)  // not the tray icon
                    nWindow = line.toULongLong();
            }
            return nWindow != 0;
        }, 30000);
        QFile log(strLog);
        QVERIFY2(nWindow, (log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("no window")).constData());
        const qint64 nPid = PidOf(nWindow);
        QVERIFY(nPid > 0);
        const auto stop = qScopeGuard([nPid] {
            ::kill(pid_t(nPid), SIGTERM);
            if (!WaitFor([nPid] { return ProcessEnded(nPid); }, 10000))
                ::kill(pid_t(nPid), SIGKILL);
        });

        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(nPid)).canonicalFilePath(),
                 QFileInfo(m_prefix.filePath(QStringLiteral("bin/zintar"))).canonicalFilePath());
        // WM_CLASS is "instance", "class": the entry matches the class.
        QVERIFY2(Property(nWindow, QStringLiteral("WM_CLASS")).endsWith(QStringLiteral(", \"") + strClass + u'"'),
                 qPrintable(Property(nWindow, QStringLiteral("WM_CLASS"))));
        QVERIFY(!IconSizes(nWindow).isEmpty());
        // The administrator's preset brought the service's page.
        QVERIFY(WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); }, 20000));
        Screenshot(QStringLiteral("installed-from-menu"));
    }
};

QTEST_MAIN(InstalledDesktopTest)
#include "InstalledDesktopTest.moc"
