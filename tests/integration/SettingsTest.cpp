// The program's profile on disk: values that belong together are saved
// together, so a kill at any moment leaves each group wholly old or wholly
// new; a file that cannot be read cleanly is kept aside before it is
// rewritten.

#include "TestMain.h"
#include "Wait.h"
#include "platform/WinRect.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The chat window's stored place and size; empty entries read as -1.
QList<int> ChatValues(const QString& strFile)
{
    QSettings file(strFile, QSettings::IniFormat);
    QList<int> values;
    for (const char* entry : {"XX", "YY", "WW", "HH"})
        values.append(file.value(QStringLiteral("CHAT/") + QLatin1String(entry), -1).toInt());
    return values;
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& strPath, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(strPath).path());
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT

    QString m_file;

private Q_SLOTS:
    void initTestCase()
    {
        m_file = QSettings(QStringLiteral("Zintar"), QStringLiteral("Zintar")).fileName();
    }

    void init()
    {
        QFile::remove(m_file);
        QFile::remove(m_file + QStringLiteral(".bad"));
    }

    // Not a case of its own: the program that chatGeometryIsWrittenWhole
    // starts and kills. It saves the chat geometry (x, x, x, x) with x
    // counting up, as fast as it can, into the profile folder it is given.
    void chatWriter()
    {
        const QString strHome = qEnvironmentVariable("ZINTAR_CHAT_WRITER");
        if (strHome.isEmpty())
            QSKIP("run by chatGeometryIsWrittenWhole");
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, strHome);
        QElapsedTimer clock;
        clock.start();
        // Ends by itself should the test that kills it be gone.
        for (int i = 1; clock.elapsed() < 30000; ++i)
            theApp().Profile().WriteChatGeometry(WinRect{i, i, 2 * i, 2 * i}.ToQRect());
    }

    // Killed (kill -9) after a different number of saves each round, the
    // four chat values are never a mix of two saves.
    void chatGeometryIsWrittenWhole()
    {
        constexpr int kRounds = 20;
        QTemporaryDir home;
        const QString strFile = home.filePath(QStringLiteral("Zintar/Zintar.conf"));
        QStringList torn;
        for (int nRound = 0; nRound < kRounds; ++nRound) {
            QFile::remove(strFile);
            QProcess writer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ZINTAR_CHAT_WRITER"), home.path());
            writer.setProcessEnvironment(env);
            writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("chatWriter")});
            QVERIFY(writer.waitForStarted());
            const int nSaves = QRandomGenerator::global()->bounded(1, 40);
            const bool bSaved = WaitFor([&] { return ChatValues(strFile)[0] >= nSaves; }, 20000);
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished(5000));
            QVERIFY2(bSaved, writer.readAllStandardError().constData());
            const QList<int> values = ChatValues(strFile);
            if (values != QList<int>(4, values[0]))
                torn.append(QStringLiteral("%1,%2,%3,%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]));
        }
        QVERIFY2(torn.isEmpty(), qPrintable(QStringLiteral("torn in %1 of %2 rounds: %3")
                                                .arg(torn.size()).arg(kRounds).arg(torn.join(QLatin1Char(' ')))));
    }

    // QSettings locks the file while it writes; a crash right after making
    // the lock leaves it empty, naming nobody. The next write takes it over
    // instead of waiting for it to age with the program frozen.
    void emptySettingsLockIsTakenOver()
    {
        QVERIFY(WriteAll(m_file + QStringLiteral(".lock"), QByteArray()));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("removed a stale lock of the settings file")));
        QVERIFY(theApp().Profile().WriteString(QStringLiteral("ALARM"), QStringLiteral("CFG"), QStringLiteral("<PKT></PKT>")));
        QCOMPARE(theApp().Profile().ReadString(QStringLiteral("ALARM"), QStringLiteral("CFG"), QString()),
                 QStringLiteral("<PKT></PKT>"));
        QVERIFY(!QFile::exists(m_file + QStringLiteral(".lock")));
    }

    // A file whose start is damaged may hide entries after it from the
    // reader (an open quote runs to the end, a trailing backslash takes the
    // next line along); a rewrite would lose them for good. The file is kept
    // as it was beside the new one, and the program says so.
    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");
        const QByteArray entries = "[Settings]\nStartUrl=http://127.0.0.1:9/\n[ALARM]\nCFG=<PKT></PKT>\n";
        QTest::newRow("open quote") << "x=\"abc\n" + entries << true;
        QTest::newRow("trailing backslash") << "x=abc\\\n" + entries << true;
        QTest::newRow("binary bytes") << QByteArray("\x00\x01\xff\xfe\n\x00\x00\n", 8) + entries << true;
        QTest::newRow("broken section") << "[Sett\nings]\n" + entries << true;
        QTest::newRow("clean") << entries << false;
        QTest::newRow("clean, with comments and blank lines")
            << "; written by hand\n\n" + entries + "\n; end\n" << false;
    }

    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, damaged);
        QVERIFY(WriteAll(m_file, content));
        if (damaged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read cleanly")));
        QVERIFY(theApp().Profile().WriteString(QStringLiteral("CHAT"), QStringLiteral("XX"), QStringLiteral("17")));
        QCOMPARE(theApp().Profile().ReadInt(QStringLiteral("CHAT"), QStringLiteral("XX"), -1), 17);
        if (damaged)
            QCOMPARE(ReadAll(m_file + QStringLiteral(".bad")), content);
        else
            QVERIFY(!QFile::exists(m_file + QStringLiteral(".bad")));
    }
};

ZINTAR_TEST_MAIN(SettingsTest)
#include "SettingsTest.moc"
