// The application-wide helpers: work-area arithmetic, folders, files, and the
// command line and settings the program starts from.

#include "app/AppHelpers.h"
#include "app/AppSettings.h"
#include "app/CommandLine.h"
#include "platform/WorkArea.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(WinRect)
using OptRect = std::optional<WinRect>;
Q_DECLARE_METATYPE(OptRect)

namespace {
constexpr WinRect kDesktop{0, 0, 1280, 800};
}

class AppHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void excludeTaskbar_data()
    {
        QTest::addColumn<OptRect>("taskbar");
        QTest::addColumn<WinRect>("workArea");
        QTest::newRow("bottom") << OptRect(WinRect{0, 760, 1280, 800}) << WinRect{0, 0, 1280, 760};
        QTest::newRow("right") << OptRect(WinRect{1200, 0, 1280, 800}) << WinRect{0, 0, 1200, 800};
        QTest::newRow("top is kept") << OptRect(WinRect{0, 0, 1280, 40}) << kDesktop;
        QTest::newRow("left is kept") << OptRect(WinRect{0, 0, 60, 800}) << kDesktop;
        QTest::newRow("no taskbar") << OptRect() << kDesktop;
        // The bottom test comes first: a short panel at the bottom right is a bottom panel.
        QTest::newRow("bottom right corner") << OptRect(WinRect{1000, 760, 1280, 800})
                                             << WinRect{0, 0, 1280, 760};
        // Reaching past the screen on the right still counts as the right side.
        QTest::newRow("right, overhanging") << OptRect(WinRect{1240, 0, 1300, 820})
                                            << WinRect{0, 0, 1240, 800};
        QTest::newRow("right but short of the bottom") << OptRect(WinRect{1200, 0, 1280, 700}) << kDesktop;
    }

    void excludeTaskbar()
    {
        QFETCH(OptRect, taskbar);
        QFETCH(WinRect, workArea);
        WinRect rect = kDesktop;
        ExcludeTaskbar(rect, taskbar);
        QCOMPARE(rect, workArea);
    }

    // The panel is read off the screen and the area the window manager leaves free.
    void taskbarBetween_data()
    {
        QTest::addColumn<WinRect>("available");
        QTest::addColumn<OptRect>("taskbar");
        QTest::newRow("none") << kDesktop << OptRect();
        QTest::newRow("bottom") << WinRect{0, 0, 1280, 776} << OptRect(WinRect{0, 776, 1280, 800});
        QTest::newRow("right") << WinRect{0, 0, 1232, 800} << OptRect(WinRect{1232, 0, 1280, 800});
        QTest::newRow("top") << WinRect{0, 30, 1280, 800} << OptRect(WinRect{0, 0, 1280, 30});
        QTest::newRow("left") << WinRect{48, 0, 1280, 800} << OptRect(WinRect{0, 0, 48, 800});
    }

    void taskbarBetween()
    {
        QFETCH(WinRect, available);
        QFETCH(OptRect, taskbar);
        QCOMPARE(WorkArea::TaskbarBetween(kDesktop, available), taskbar);
    }

    void appFolderOf_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("folder");
        QTest::newRow("usual") << "/opt/zintar/bin/zintar" << "/opt/zintar/bin";
        QTest::newRow("root") << "/zintar" << "";
        QTest::newRow("no separator") << "zintar" << "";
        QTest::newRow("trailing separator") << "/opt/zintar/" << "/opt/zintar";
    }

    void appFolderOf()
    {
        QFETCH(QString, path);
        QFETCH(QString, folder);
        QCOMPARE(AppFolderOf(path), folder);
    }

    // Texts for a balloon are cut to a length a person reads, never in the
    // middle of a character.
    void cutForDisplay_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const QString strKorean(1000, QChar(u'한'));
        const QString strFace = QStringLiteral("\U0001F600");  // two UTF-16 units
        QTest::newRow("short") << "새 쪽지" << "새 쪽지";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("exactly the limit") << strKorean << strKorean;
        QTest::newRow("a megabyte") << QString(1 << 20, u'x') << QString(1000, u'x');
        QTest::newRow("pair across the cut") << QString(999, u'a') + strFace + "b" << QString(999, u'a');
        QTest::newRow("pair before the cut") << QString(998, u'a') + strFace + "b" << QString(998, u'a') + strFace;
    }

    void cutForDisplay()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(CutForDisplay(text), shown);
    }

    void fileExists()
    {
        QTemporaryDir dir;
        const QString strFile = dir.filePath(QStringLiteral("Kadru.exe"));
        QVERIFY(!FileExists(strFile));
        QFile file(strFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(FileExists(strFile));
        QVERIFY(!FileExists(dir.path()));  // a folder is not a file to start
        QVERIFY(!FileExists(QString()));
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("help");
        QTest::addColumn<bool>("version");
        QTest::addColumn<QString>("startUrl");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("inTray");
        QTest::newRow("none") << QStringList{} << false << false << "" << false << false;
        QTest::newRow("start url") << QStringList{"--start-url", "http://h/"} << false << false
                                   << "http://h/" << false << false;
        QTest::newRow("start url with =") << QStringList{"--start-url=http://h/"} << false << false
                                          << "http://h/" << false << false;
        QTest::newRow("help") << QStringList{"--help"} << true << false << "" << false << false;
        QTest::newRow("version") << QStringList{"--version"} << false << true << "" << false << false;
        QTest::newRow("missing value") << QStringList{"--start-url"} << false << false << "" << true << false;
        QTest::newRow("empty value") << QStringList{"--start-url="} << false << false << "" << true << false;
        QTest::newRow("value then unknown") << QStringList{"--start-url", "http://h/", "-x"} << false << false
                                            << "http://h/" << true << false;
        QTest::newRow("unknown") << QStringList{"--frobnicate"} << false << false << "" << true << false;
        QTest::newRow("in the tray") << QStringList{"--tray"} << false << false << "" << false << true;
        QTest::newRow("in the tray with a start url")
            << QStringList{"--start-url", "http://h/", "--tray"} << false << false << "http://h/" << false << true;
        QTest::newRow("in the tray is no value of --start-url")
            << QStringList{"--tray", "--start-url"} << false << false << "" << true << true;
    }

    void commandLine()
    {
        QFETCH(QStringList, args);
        const CommandLine parsed = CommandLine::Parse(args);
        QTEST(parsed.help, "help");
        QTEST(parsed.version, "version");
        QTEST(parsed.startUrl, "startUrl");
        QTEST(!parsed.error.isEmpty(), "error");
        QTEST(parsed.inTray, "inTray");
    }

    void settings_data()
    {
        QTest::addColumn<QString>("storedStartUrl");  // empty: not stored
        QTest::addColumn<QString>("storedOrigins");
        QTest::addColumn<QString>("override");
        QTest::addColumn<QString>("startUrl");
        QTest::addColumn<QString>("updateUrl");
        QTest::addColumn<QStringList>("origins");
        // No service, and nothing trusted, until one is named.
        QTest::newRow("defaults") << "" << "" << "" << "" << "" << QStringList{};
        QTest::newRow("stored") << "https://svc.example/" << "" << "" << "https://svc.example/"
                                << "http://svc.example/setup/UZintar.aspx"
                                << QStringList{"https://svc.example"};
        QTest::newRow("command line wins") << "https://svc.example/" << "" << "http://127.0.0.1:9/"
                                           << "http://127.0.0.1:9/" << "http://127.0.0.1:9/setup/UZintar.aspx"
                                           << QStringList{"http://127.0.0.1:9"};
        QTest::newRow("host only gets its root") << "" << "" << "http://127.0.0.1:9" << "http://127.0.0.1:9/"
                                                 << "http://127.0.0.1:9/setup/UZintar.aspx"
                                                 << QStringList{"http://127.0.0.1:9"};
        QTest::newRow("a page stays a page") << "" << "" << "http://h:1/start.html" << "http://h:1/start.html"
                                             << "http://h:1/setup/UZintar.aspx" << QStringList{"http://h:1"};
        QTest::newRow("trusted origins listed") << "https://svc.example/" << " https://a.example  http://b:81 "
                                                << "" << "https://svc.example/"
                                                << "http://svc.example/setup/UZintar.aspx"
                                                << QStringList{"https://a.example", "http://b:81"};
    }

    void settings()
    {
        QFETCH(QString, storedStartUrl);
        QFETCH(QString, storedOrigins);
        QFETCH(QString, override);
        QTemporaryDir dir;
        QSettings file(dir.filePath(QStringLiteral("Zintar.conf")), QSettings::IniFormat);
        if (!storedStartUrl.isEmpty())
            file.setValue(QStringLiteral("Settings/StartUrl"), storedStartUrl);
        if (!storedOrigins.isEmpty())
            file.setValue(QStringLiteral("Settings/TrustedOrigins"), storedOrigins);
        const AppSettings settings = AppSettings::Load(file, override);
        QTEST(settings.startUrl, "startUrl");
        QTEST(settings.updateCheckUrl, "updateUrl");
        QTEST(settings.trustedOrigins, "origins");
    }
};

QTEST_APPLESS_MAIN(AppHelpersTest)
#include "AppHelpersTest.moc"
