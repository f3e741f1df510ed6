// zintar --check: the report, and its exit status by whether the start page
// answers (directly, or through the proxy the program would use).

#include "FixtureServer.h"
#include "PushTestServer.h"
#include "TestProxy.h"
#include "Wait.h"
#include "ZintarProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the built zintar program as a child process and compares what it prints and how it exits
// with what a given home folder, settings file and start page should produce. Each test makes a
// fresh home, writes a setting into it where the case needs one, and hands it to RunCheck, which
// returns the exit code and standard output as an Outcome. The program's path comes from
// ZINTAR_BINARY, and the expected dictionary and sound module paths are derived from that same
// variable. The fixture server is shared by the tests, while settings are not.
struct Outcome
{
    int nExitCode = -1;
    QString strOutput;
};

Outcome RunCheck(const ZintarProcess::Home& home, const QString& strStartUrl,
                 const QString& strProgram = qEnvironmentVariable("ZINTAR_BINARY"))
{
    QProcess process;
    process.setProcessEnvironment(home.Environment());
    // Only standard output is read later, so anything logged to standard error cannot upset the
    // line count and positions the tests rely on.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(strProgram, {QStringLiteral("--check"), QStringLiteral("--start-url"), strStartUrl});
    // The page check waits 5 s at most; the rest is quick.
    Outcome outcome;
    // A run that hangs is killed and reported as -1 with empty output, which matches neither 0 nor
    // 1.
    if (!WaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
        process.kill();
        process.waitForFinished(5000);
        return outcome;
    }
    // After a crash exitCode() means nothing, so -1 stands in for it.
    outcome.nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.strOutput = QString::fromUtf8(process.readAllStandardOutput());
    return outcome;
}

QString BuildFolder()
{
    // Drops the file name: /b/zintar gives /b.
    return QFileInfo(qEnvironmentVariable("ZINTAR_BINARY")).absolutePath();
}

// The built program's dictionaries, beside it, where the engine finds them.
QString BuiltDictionaries()
{
    return BuildFolder() + QStringLiteral("/qtwebengine_dictionaries");
}

} // namespace

class CheckReportTest : public QObject
{
    Q_OBJECT

    FixtureServer m_pages;

private Q_SLOTS:
    void reachableAndUnreachableStartPage_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("answers") << true;
        QTest::newRow("refused") << false;
    }

    void reachableAndUnreachableStartPage()
    {
        QFETCH(bool, reachable);
        ZintarProcess::Home home;
        const QString strUrl = reachable ? m_pages.BaseUrl()
                                         : QStringLiteral("http://127.0.0.1:%1/").arg(PushTestServer::UnusedPort());
        const Outcome outcome = RunCheck(home, strUrl);
        QCOMPARE(outcome.nExitCode, reachable ? 0 : 1);
        const QStringList lines = outcome.strOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Guards the fixed indexes below, the highest being 12. SkipEmptyParts has already dropped
        // the empty piece after the last newline.
        QVERIFY2(lines.size() == 13, qPrintable(outcome.strOutput));
        QVERIFY2(lines[0].startsWith(QStringLiteral("웹 엔진: Chromium ")), qPrintable(lines[0]));
        QVERIFY2(lines[1].startsWith(QStringLiteral("브라우저 샌드박스: ")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("화면 플랫폼: ") + qEnvironmentVariable("QT_QPA_PLATFORM"));
        QCOMPARE(lines[7], QStringLiteral("프록시: none"));
        // The settings file of this home, which may be made there.
        QCOMPARE(lines[8], QStringLiteral("설정 파일: %1 (쓰기 가능)").arg(home.ConfigFile()));
        QCOMPARE(lines[9], QStringLiteral("맞춤법 검사: ko, en-US (%1)").arg(BuiltDictionaries()));
        QCOMPARE(lines[10], QStringLiteral("알림 소리: %1/zintar-sound.so").arg(BuildFolder()));
        // When the page is refused, the expected ending is cut from the actual line, after its
        // first " - ", so only the label and address are pinned and the error's wording is free. A
        // line without " - " still fails, as the expected text contains one.
        QCOMPARE(lines[11], QStringLiteral("시작 페이지: %1 - %2").arg(strUrl, reachable ? QStringLiteral("HTTP 200")
                                                                                       : lines[11].section(" - ", 1)));
        // The search is case-sensitive, so the "http" of the address itself does not match.
        if (!reachable)
            QVERIFY2(!lines[11].contains(QLatin1String("HTTP")), qPrintable(lines[11]));
        QCOMPARE(lines[12], QStringLiteral("자동 시작: 꺼짐"));
        // Nothing here clears m_pages between tests. The others that fetch its start page are
        // declared later, and Qt Test runs them in that order.
        if (reachable)
            QCOMPARE(m_pages.RequestsFor(QStringLiteral("/")).size(), 1);
    }

    // The SpellCheck setting as the program takes it: the languages it
    // names, each with or without its dictionary in the folder the engine
    // reads.
    void spellCheckSetting_data()
    {
        QTest::addColumn<QString>("strValue");  // empty: not set
        QTest::addColumn<QString>("strShown");
        // The %1 stays in the data and is replaced by the dictionary folder in the test itself.
        QTest::newRow("not set") << "" << "ko, en-US (%1)";
        QTest::newRow("on") << "On" << "ko, en-US (%1)";
        QTest::newRow("off") << "off" << "꺼짐";
        QTest::newRow("English only") << "en-US" << "en-US (%1)";
        // Two spaces between the names must not yield an empty third language.
        QTest::newRow("a language without a dictionary") << "ko  fr" << "ko, fr (사전 없음) (%1)";
    }
    void spellCheckSetting()
    {
        QFETCH(QString, strValue);
        QFETCH(QString, strShown);
        ZintarProcess::Home home;
        if (!strValue.isEmpty()) {
            // The scope matters: the destructor writes the file, so it is on disk before the
            // program starts.
            QSettings file(home.ConfigFile(), QSettings::IniFormat);
            file.setValue(QStringLiteral("Settings/SpellCheck"), strValue);
        }
        const Outcome outcome = RunCheck(home, QStringLiteral("http://127.0.0.1:%1/").arg(PushTestServer::UnusedPort()));
        // replace() leaves the "off" text alone, where arg() would warn about a missing %1.
        const QString strLine = QStringLiteral("맞춤법 검사: ")
            + QString(strShown).replace(QStringLiteral("%1"), BuiltDictionaries());
        // Matches a whole line, so extra text at either end fails.
        QVERIFY2(outcome.strOutput.split(QLatin1Char('\n')).contains(strLine), qPrintable(outcome.strOutput));
    }

    // A program whose sound module is not where it looks runs on, with
    // silent alarms, and says why.
    void withoutItsSoundModule()
    {
        QTemporaryDir folder;
        const QString strCopy = folder.filePath(QStringLiteral("zintar"));
        // Only the program is copied, so its new folder holds no zintar-sound.so. QFile::copy
        // keeps the permissions, so the copy can be run.
        QVERIFY(QFile::copy(qEnvironmentVariable("ZINTAR_BINARY"), strCopy));
        ZintarProcess::Home home;
        const Outcome outcome = RunCheck(home, m_pages.BaseUrl(), strCopy);
        QCOMPARE(outcome.nExitCode, 0);
        const QStringList lines = outcome.strOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList sound = lines.filter(QStringLiteral("알림 소리: "));
        // Also keeps sound[0] below from reading an empty list.
        QCOMPARE(sound.size(), 1);
        QVERIFY2(sound[0].startsWith(QStringLiteral("알림 소리: 소리 없음 (")) && sound[0].contains(QLatin1String("zintar-sound.so")),
                 qPrintable(sound[0]));
    }

    // The start page is asked for the way the program's pages would go:
    // through the Proxy setting's proxy, by name.
    void startPageThroughTheProxy()
    {
        TestProxy proxy(TestProxy::Socks5);
        ZintarProcess::Home home;
        {
            QSettings file(home.ConfigFile(), QSettings::IniFormat);
            file.setValue(QStringLiteral("Settings/Proxy"), proxy.Url());
        }
        // Names under .test are reserved and do not resolve in public DNS, so the page is reached
        // only if the proxy takes the name.
        const QString strUrl = QStringLiteral("http://pages.zintar.test:%1/").arg(m_pages.Port());
        const Outcome outcome = RunCheck(home, strUrl);
        QCOMPARE(outcome.nExitCode, 0);
        QVERIFY2(outcome.strOutput.contains(QStringLiteral("프록시: %1 (setting Proxy)\n").arg(proxy.Url())),
                 qPrintable(outcome.strOutput));
        QVERIFY2(outcome.strOutput.contains(QStringLiteral("시작 페이지: %1 - HTTP 200\n").arg(strUrl)),
                 qPrintable(outcome.strOutput));
        // One target, still a host name: the program neither resolved it first nor connected
        // twice.
        QCOMPARE(proxy.Targets(), QStringList{QStringLiteral("pages.zintar.test:%1").arg(m_pages.Port())});
    }
};

// Creates a QCoreApplication, so the test process itself needs no display.
QTEST_GUILESS_MAIN(CheckReportTest)
#include "CheckReportTest.moc"
