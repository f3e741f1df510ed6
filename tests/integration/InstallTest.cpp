// What `cmake --install` puts on a machine: every file where a desktop looks
// for it, accepted by the desktop's own validators, and the installed program
// found and started the way its desktop entry says.

#include "DesktopEntry.h"
#include "ToolRun.h"

#include "mainframe/AutoStart.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString BuildFolder()
{
    // The program lies at the top of its build folder.
    return QFileInfo(qEnvironmentVariable("ZINTAR_BINARY")).absolutePath();
}

QString ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class InstallTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_prefix;

    QString Installed(const QString& strPath) const { return m_prefix.filePath(strPath); }
    QString DesktopFile() const { return Installed(QStringLiteral("share/applications/zintar.desktop")); }
    QString MetaInfoFile() const { return Installed(QStringLiteral("share/metainfo/kr.zintar.zintar.metainfo.xml")); }

    // The world of a user whose desktop searches the install prefix.
    QProcessEnvironment PrefixEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), Installed(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
        env.insert(QStringLiteral("XDG_DATA_DIRS"), Installed(QStringLiteral("share")));
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        const ToolRun install = ToolRun::Of(qEnvironmentVariable("CMAKE_COMMAND"),
                                    {QStringLiteral("--install"), BuildFolder(), QStringLiteral("--prefix"),
                                     m_prefix.path()});
        QVERIFY2(install.nExitCode == 0, install.All().constData());
    }

    void installedFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("iconSize");  // 0: not a bitmap icon
        QTest::newRow("program") << "bin/zintar" << 0;
        QTest::newRow("desktop entry") << "share/applications/zintar.desktop" << 0;
        QTest::newRow("AppStream") << "share/metainfo/kr.zintar.zintar.metainfo.xml" << 0;
        QTest::newRow("manual page") << "share/man/man1/zintar.1.gz" << 0;
        QTest::newRow("Korean manual page") << "share/man/ko/man1/zintar.1.gz" << 0;
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/zintar.svg" << 0;
        QTest::newRow("Korean dictionary") << "share/zintar/qtwebengine_dictionaries/ko.bdic" << 0;
        QTest::newRow("English dictionary") << "share/zintar/qtwebengine_dictionaries/en-US.bdic" << 0;
        for (const int nSize : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString strSize = QStringLiteral("%1x%1").arg(nSize);
            QTest::newRow(qPrintable(QStringLiteral("icon ") + strSize))
                << QStringLiteral("share/icons/hicolor/%1/apps/zintar.png").arg(strSize) << nSize;
        }
    }

    // Each file in its place; each bitmap icon of the size its folder says.
    void installedFiles()
    {
        QFETCH(QString, path);
        QFETCH(int, iconSize);
        const QFileInfo file(Installed(path));
        QVERIFY2(file.isFile(), qPrintable(path + QStringLiteral(" is not installed")));
        QVERIFY(file.size() > 0);
        if (path.startsWith(QLatin1String("bin/")))
            QVERIFY(file.isExecutable());
        if (iconSize > 0) {
            QImageReader reader(file.filePath());
            QCOMPARE(reader.format(), QByteArray("png"));
            QCOMPARE(reader.size(), QSize(iconSize, iconSize));
            // Drawn on a transparent ground: the corners show through.
            const QImage image = reader.read();
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    // The demo service is the developers' stand-in, not part of an install;
    // it comes only when asked for by its component.
    void demoServerOnlyOnRequest()
    {
        QVERIFY(!QFileInfo::exists(Installed(QStringLiteral("bin/zintar-demo-server"))));
        QTemporaryDir demoPrefix;
        const ToolRun install = ToolRun::Of(qEnvironmentVariable("CMAKE_COMMAND"),
                                    {QStringLiteral("--install"), BuildFolder(), QStringLiteral("--component"),
                                     QStringLiteral("demo"), QStringLiteral("--prefix"), demoPrefix.path()});
        QVERIFY2(install.nExitCode == 0, install.All().constData());
        QVERIFY(QFileInfo(demoPrefix.filePath(QStringLiteral("bin/zintar-demo-server"))).isExecutable());
        QVERIFY(!QFileInfo::exists(demoPrefix.filePath(QStringLiteral("bin/zintar"))));
    }

    void validators_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("file");
        QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{}
                                       << "share/applications/zintar.desktop";
        QTest::newRow("AppStream") << "appstreamcli" << QStringList{"validate", "--no-net"}
                                   << "share/metainfo/kr.zintar.zintar.metainfo.xml";
        // What lintian runs on a manual page: groff's warnings, every line set.
        QTest::newRow("manual page") << "man" << QStringList{"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z"}
                                     << "share/man/man1/zintar.1.gz";
        QTest::newRow("Korean manual page") << "man" << QStringList{"--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z"}
                                            << "share/man/ko/man1/zintar.1.gz";
    }

    // No errors and no warnings from the tools that desktops and
    // distributions check these files with.
    void validators()
    {
        QFETCH(QString, tool);
        QFETCH(QStringList, arguments);
        QFETCH(QString, file);
        const QString strTool = QStandardPaths::findExecutable(tool);
        QVERIFY2(!strTool.isEmpty(), qPrintable(tool + QStringLiteral(" is missing (scripts/setup.sh installs it)")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        const ToolRun run = ToolRun::Of(strTool, arguments + QStringList{Installed(file)}, env, 60000);
        QVERIFY2(run.nExitCode == 0, run.All().constData());
        QVERIFY2(run.errors.trimmed().isEmpty(), run.errors.constData());
        // desktop-file-validate and appstreamcli print their warnings on stdout.
        if (tool != QLatin1String("man"))
            QVERIFY2(!run.output.contains("warning") && !run.output.contains("W: "), run.output.constData());
    }

    // The entry's Exec line finds the installed program on the PATH, which
    // starts; its Icon names the installed icon; its window class is the one
    // the program gives its windows; AppStream launches this entry.
    void desktopEntryStartsTheInstalledProgram()
    {
        QCOMPARE(DesktopEntry::Value(DesktopFile(), QStringLiteral("Exec")), QStringLiteral("zintar"));
        const ToolRun version = ToolRun::Of(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec zintar --version")},
                                    PrefixEnvironment(), 10000);
        QCOMPARE(version.nExitCode, 0);
        QCOMPARE(version.output.trimmed(), QByteArray("zintar " ZINTAR_VERSION));

        const QString strIcon = DesktopEntry::Value(DesktopFile(), QStringLiteral("Icon"));
        qputenv("XDG_DATA_DIRS", Installed(QStringLiteral("share")).toLocal8Bit());
        const QString strFound = DesktopEntry::ResolveIcon(strIcon);
        qunsetenv("XDG_DATA_DIRS");
        QVERIFY2(strFound.startsWith(m_prefix.path()), qPrintable(strIcon + QStringLiteral(" -> ") + strFound));

        // Qt names the windows' class after the application.
        QCOMPARE(DesktopEntry::Value(DesktopFile(), QStringLiteral("StartupWMClass")), QStringLiteral("Zintar"));
        QVERIFY(!DesktopEntry::Value(DesktopFile(), QStringLiteral("Name[ko]")).isEmpty());

        const QString strMetaInfo = ReadAll(MetaInfoFile());
        QVERIFY(strMetaInfo.contains(QStringLiteral("<launchable type=\"desktop-id\">zintar.desktop</launchable>")));
        QVERIFY(strMetaInfo.contains(QStringLiteral("<release version=\"" ZINTAR_VERSION "\"")));
        QVERIFY(strMetaInfo.contains(QStringLiteral("<summary xml:lang=\"ko\">")));
    }

    // The installed program finds its dictionaries in its own data folder,
    // where the engine would not look by itself, wherever the prefix is.
    void installedProgramFindsItsDictionaries()
    {
        QProcessEnvironment env = PrefixEnvironment();
        env.remove(QStringLiteral("QTWEBENGINE_DICTIONARIES_PATH"));
        const ToolRun check = ToolRun::CheckReport(Installed(QStringLiteral("bin/zintar")), env);
        QCOMPARE(check.nExitCode, 1);
        const QString strFolder = QDir(Installed(QStringLiteral("share/zintar/qtwebengine_dictionaries"))).absolutePath();
        const QString strLine = QStringLiteral("맞춤법 검사: ko, en-US (%1)").arg(strFolder);
        QVERIFY2(check.Lines().contains(strLine), check.output.constData());
    }

    // The installed program finds the module its alarms sound with in its
    // own folder of the library folder, wherever the prefix is.
    void installedProgramFindsItsSoundModule()
    {
        const ToolRun check = ToolRun::CheckReport(Installed(QStringLiteral("bin/zintar")), PrefixEnvironment());
        const QStringList sound = check.Lines().filter(QStringLiteral("알림 소리: "));
        QCOMPARE(sound.size(), 1);
        const QString strModule = sound[0].section(QStringLiteral(": "), 1);
        QVERIFY2(QFileInfo(strModule).isFile(), qPrintable(sound[0]));
        QVERIFY2(QFileInfo(strModule).canonicalFilePath().startsWith(QDir(m_prefix.path()).canonicalPath() + QStringLiteral("/lib")),
                 qPrintable(sound[0]));
    }

    void autoStartEntryOfTheInstalledProgram_data()
    {
        QTest::addColumn<bool>("prefixSearched");
        QTest::newRow("prefix among the data folders") << true;
        QTest::newRow("prefix elsewhere") << false;
    }

    // Switched on by the installed program, the auto-start entry starts that
    // program (in the tray), and the desktop finds its icon whether or not it searches the
    // prefix (by name where it does, by the file's path where it does not).
    void autoStartEntryOfTheInstalledProgram()
    {
        QFETCH(bool, prefixSearched);
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", prefixSearched ? Installed(QStringLiteral("share")).toLocal8Bit() : "/usr/share");
        const QString strProgram = Installed(QStringLiteral("bin/zintar"));
        QVERIFY(WriteAutoStartEntry(strProgram));
        const QString strEntry = AutoStartEntryPath();
        QCOMPARE(DesktopEntry::Value(strEntry, QStringLiteral("Exec")),
                 DesktopExecArgument(strProgram) + QStringLiteral(" --tray"));
        const QString strIcon = DesktopEntry::Value(strEntry, QStringLiteral("Icon"));
        const QString strFound = DesktopEntry::ResolveIcon(strIcon);
        qunsetenv("XDG_DATA_DIRS");
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(strIcon == QLatin1String("zintar"), prefixSearched);
        QVERIFY2(strFound.startsWith(QDir(m_prefix.path()).canonicalPath()) || strFound.startsWith(m_prefix.path()),
                 qPrintable(strIcon + QStringLiteral(" -> ") + strFound));
    }

    void manualPageDocumentsTheProgram_data()
    {
        QTest::addColumn<QString>("locale");       // the locale man is asked for
        QTest::addColumn<QString>("synopsis");     // the headings around the synopsis
        QTest::addColumn<QString>("description");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("English") << "C" << "SYNOPSIS" << "DESCRIPTION"
                                 << QStringList{"EXIT STATUS", "ENVIRONMENT", "FILES"};
        QTest::newRow("Korean") << "ko_KR.UTF-8" << "사용법" << "설명"
                                << QStringList{"종료 상태", "환경 변수", "파일"};
    }

    // man zintar, with the installed pages and the locale's language: every
    // option that --help names is in the synopsis and described, and every
    // key of the settings file is in the page.
    void manualPageDocumentsTheProgram()
    {
        QFETCH(QString, locale);
        QFETCH(QString, synopsis);
        QFETCH(QString, description);
        QFETCH(QStringList, sections);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MANPATH"), Installed(QStringLiteral("share/man")));
        env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        env.insert(QStringLiteral("MAN_KEEP_FORMATTING"), QString());
        env.remove(QStringLiteral("MANPAGER"));
        env.remove(QStringLiteral("PAGER"));
        const ToolRun page = ToolRun::Of(QStringLiteral("man"), {QStringLiteral("-L"), locale, QStringLiteral("-P"),
                                                                 QStringLiteral("cat"), QStringLiteral("zintar")}, env);
        QVERIFY2(page.nExitCode == 0, page.All().constData());
        const QString strPage = QString::fromUtf8(page.output).remove(QRegularExpression(QStringLiteral(".\b")));
        const qsizetype nSynopsis = strPage.indexOf(QRegularExpression(QStringLiteral("^") + synopsis + QStringLiteral("$"),
                                                                       QRegularExpression::MultilineOption));
        const qsizetype nDescription = strPage.indexOf(QRegularExpression(QStringLiteral("^") + description + QStringLiteral("$"),
                                                                          QRegularExpression::MultilineOption));
        QVERIFY2(nSynopsis >= 0 && nDescription > nSynopsis, qPrintable(strPage.left(2000)));
        const QString strSynopsis = strPage.mid(nSynopsis, nDescription - nSynopsis);

        const ToolRun help = ToolRun::Of(qEnvironmentVariable("ZINTAR_BINARY"), {QStringLiteral("--help")});
        QCOMPARE(help.nExitCode, 0);
        QStringList options;
        QRegularExpressionMatchIterator it =
            QRegularExpression(QStringLiteral("(?<![\\w-])(--?[a-z][a-z-]*)")).globalMatch(QString::fromUtf8(help.output));
        while (it.hasNext())
            options.append(it.next().captured(1));
        QVERIFY(options.contains(QStringLiteral("--version")));
        QVERIFY(options.contains(QStringLiteral("--check")));
        for (const QString& option : options) {
            QVERIFY2(strSynopsis.contains(option), qPrintable(QStringLiteral("the synopsis leaves out ") + option));
            QVERIFY2(strPage.indexOf(option, nDescription) >= 0, qPrintable(QStringLiteral("no description of ") + option));
        }

        const QStringList keys = QStringList{"StartUrl", "UpdateCheckUrl", "TrustedOrigins", "ElevateCommand", "Proxy",
                                             "Rendering", "SpellCheck", "[Zoom]", "Main", "Frame", "Popup", "[Permissions/...]",
                                             "[ALARM]", "CFG", "[CHAT]", "[MAIN]", "[PAUSE]", "UNTIL", "[Timings]", "XX", "YY", "WW", "HH",
                                             "$XDG_CONFIG_DIRS/Zintar/Zintar.conf", "/etc/xdg/Zintar/Zintar.conf",
                                             "~/.config"}
            + sections;
        for (const QString& key : keys)
            QVERIFY2(strPage.contains(key), qPrintable(QStringLiteral("the page does not mention ") + key));
    }
};

QTEST_MAIN(InstallTest)
#include "InstallTest.moc"
