// Names of downloads on disk: what a server may suggest, and what is already
// in the folder.

#include "web/DownloadNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class DownloadNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clean_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Korean kept") << QStringLiteral("보고서 2026.txt") << QStringLiteral("보고서 2026.txt");
        QTest::newRow("path climbs out") << QStringLiteral("../../.bashrc") << QStringLiteral("bashrc");
        QTest::newRow("backslashes") << QStringLiteral("..\\windows\\a.exe") << QStringLiteral("windowsa.exe");
        QTest::newRow("hidden file") << QStringLiteral(".profile") << QStringLiteral("profile");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01.txt") << QStringLiteral("abc.txt");
        QTest::newRow("only dots") << QStringLiteral("...") << QStringLiteral("download");
        QTest::newRow("empty") << QString() << QStringLiteral("download");
        QTest::newRow("emoji kept") << QStringLiteral("\U0001F4C4 문서.pdf") << QStringLiteral("\U0001F4C4 문서.pdf");
    }
    void clean()
    {
        QFETCH(QString, suggested);
        QFETCH(QString, expected);
        QCOMPARE(DownloadNames::Clean(suggested), expected);
    }

    // A name too long for the file system is shortened before its extension,
    // by whole characters, so that even its numbered partial name fits.
    void longNameShortenedWhole()
    {
        const QString strName = DownloadNames::Clean(QString(200, QChar(0xD55C)) + QStringLiteral(".txt"));
        QVERIFY(strName.endsWith(QStringLiteral(".txt")));
        QVERIFY(strName.size() > 60);
        QVERIFY(DownloadNames::PartialName(DownloadNames::Numbered(strName, 99)).toUtf8().size() <= 255);
        QVERIFY(!strName.contains(QChar::ReplacementCharacter));
        // Characters outside the basic plane are two UTF-16 units: never half of one.
        const QString strEmoji = DownloadNames::Clean(QStringLiteral("\U0001F600").repeated(100) + QStringLiteral(".b"));
        QVERIFY(strEmoji.endsWith(QStringLiteral("\U0001F600.b")));
    }

    void numbered_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << QStringLiteral("이름.txt") << 0 << QStringLiteral("이름.txt");
        QTest::newRow("one") << QStringLiteral("이름.txt") << 1 << QStringLiteral("이름 (1).txt");
        QTest::newRow("last dot") << QStringLiteral("a.tar.gz") << 2 << QStringLiteral("a.tar (2).gz");
        QTest::newRow("no extension") << QStringLiteral("README") << 3 << QStringLiteral("README (3)");
    }
    void numbered()
    {
        QFETCH(QString, name);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(DownloadNames::Numbered(name, n), expected);
    }

    // Files in the folder, partial files of running downloads and names other
    // running downloads will take are all skipped.
    void freeNameSkipsWhatIsTaken()
    {
        QTemporaryDir dir;
        const auto touch = [&](const QString& strName) {
            QFile file(dir.path() + QLatin1Char('/') + strName);
            return file.open(QIODevice::WriteOnly);
        };
        const QString strName = QStringLiteral("이름.txt");
        QCOMPARE(DownloadNames::FreeName(dir.path(), strName, {}), strName);
        QVERIFY(touch(strName));
        QCOMPARE(DownloadNames::FreeName(dir.path(), strName, {}), QStringLiteral("이름 (1).txt"));
        QVERIFY(touch(DownloadNames::PartialName(QStringLiteral("이름 (1).txt"))));
        QCOMPARE(DownloadNames::FreeName(dir.path(), strName, {}), QStringLiteral("이름 (2).txt"));
        QCOMPARE(DownloadNames::FreeName(dir.path(), strName, {QStringLiteral("이름 (2).txt")}),
                 QStringLiteral("이름 (3).txt"));
    }
};

QTEST_APPLESS_MAIN(DownloadNamesTest)
#include "DownloadNamesTest.moc"
