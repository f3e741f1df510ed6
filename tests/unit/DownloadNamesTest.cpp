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
        QTest::addColumn<int>("maxBytes");
        QTest::addColumn<QString>("expected");
        const int n = DownloadNames::kCommonMaxBytes;
        QTest::newRow("Korean kept") << QStringLiteral("보고서 2026.txt") << n << QStringLiteral("보고서 2026.txt");
        QTest::newRow("path climbs out") << QStringLiteral("../../.bashrc") << n << QStringLiteral("bashrc");
        QTest::newRow("backslashes") << QStringLiteral("..\\windows\\a.exe") << n << QStringLiteral("windowsa.exe");
        QTest::newRow("hidden file") << QStringLiteral(".profile") << n << QStringLiteral("profile");
        QTest::newRow("control characters") << QStringLiteral("a\nb\tc\x01.txt") << n << QStringLiteral("abc.txt");
        QTest::newRow("only dots") << QStringLiteral("...") << n << QStringLiteral("download");
        QTest::newRow("empty") << QString() << n << QStringLiteral("download");
        QTest::newRow("emoji kept") << QStringLiteral("\U0001F4C4 문서.pdf") << n << QStringLiteral("\U0001F4C4 문서.pdf");

        // Each bidirectional control, as a server would hide a program's
        // extension behind a harmless one ("invoiceexe.txt" on screen).
        for (char16_t c : {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C}) {
            QTest::addRow("bidi U+%04X", unsigned(c))
                << QStringLiteral("invoice") + QChar(c) + QStringLiteral("txt.exe") << n << QStringLiteral("invoicetxt.exe");
        }
        // Other invisible format characters; one outside the basic plane,
        // which is two UTF-16 units.
        QTest::newRow("zero width space") << QStringLiteral("a\u200Bb.txt") << n << QStringLiteral("ab.txt");
        QTest::newRow("byte order mark") << QStringLiteral("\uFEFFa.txt") << n << QStringLiteral("a.txt");
        QTest::newRow("soft hyphen") << QStringLiteral("in\u00ADvoice.pdf") << n << QStringLiteral("invoice.pdf");
        QTest::newRow("language tag") << QStringLiteral("a\U000E0001b.txt") << n << QStringLiteral("ab.txt");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b\u2029c.txt") << n << QStringLiteral("abc.txt");

        // Too long for the file system: cut before the extension, whole
        // characters only, so that the name with the program's partial
        // suffix (".part", 5 bytes) and the engine's (".download", 9 bytes)
        // fits. 300 bytes of Hangul (3 bytes a syllable) keep 79 syllables.
        const QString han(1, QChar(0xD55C));
        QTest::newRow("300 bytes of Hangul") << han.repeated(100) + QStringLiteral(".txt") << n
                                             << han.repeated(79) + QStringLiteral(".txt");
        // "한" as its three jamo (9 bytes): 79 jamo would fit, but the last
        // one would end the name in the middle of a syllable.
        const QString jamo = QStringLiteral("\u1112\u1161\u11AB");
        QTest::newRow("Hangul as jamo") << jamo.repeated(40) + QStringLiteral(".hwp") << n
                                        << jamo.repeated(26) + QStringLiteral(".hwp");
        // 4 bytes a character, two UTF-16 units.
        QTest::newRow("emoji") << QStringLiteral("\U0001F600").repeated(100) + QStringLiteral(".b") << n
                               << QStringLiteral("\U0001F600").repeated(59) + QStringLiteral(".b");
        // A thumb and its skin tone are one character on screen (8 bytes).
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("emoji and modifier") << thumb.repeated(40) + QStringLiteral(".png") << n
                                            << thumb.repeated(29) + QStringLiteral(".png");
        QTest::newRow("cut at a space") << QStringLiteral("a").repeated(236) + QStringLiteral(" b.txt") << n
                                        << QStringLiteral("a").repeated(236) + QStringLiteral(".txt");
        // What follows a dot this long is no extension.
        QTest::newRow("long tail") << QStringLiteral("a.") + QStringLiteral("b").repeated(300) << n
                                   << QStringLiteral("a.") + QStringLiteral("b").repeated(239);
        // A file system with shorter names (eCryptfs: 143 bytes).
        QTest::newRow("shorter limit") << han.repeated(100) + QStringLiteral(".txt") << 143
                                       << han.repeated(41) + QStringLiteral(".txt");
    }
    void clean()
    {
        QFETCH(QString, suggested);
        QFETCH(int, maxBytes);
        QFETCH(QString, expected);
        const QString strName = DownloadNames::Clean(suggested, maxBytes);
        QCOMPARE(strName, expected);
        // Every name the download has on disk fits, numbered too.
        for (int n : {0, 1, 100}) {
            for (const QString& strOnDisk : DownloadNames::NamesOnDisk(DownloadNames::Numbered(strName, n, maxBytes)))
                QVERIFY2(strOnDisk.toUtf8().size() <= maxBytes, qPrintable(strOnDisk));
        }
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
        // A name that was cut to fit is cut further for its number.
        const QString han(1, QChar(0xD55C));
        QTest::newRow("long") << han.repeated(79) + QStringLiteral(".txt") << 1
                              << han.repeated(77) + QStringLiteral(" (1).txt");
        QTest::newRow("long, 100") << han.repeated(79) + QStringLiteral(".txt") << 100
                                   << han.repeated(77) + QStringLiteral(" (100).txt");
    }
    void numbered()
    {
        QFETCH(QString, name);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(DownloadNames::Numbered(name, n), expected);
    }

    // Files in the folder, partial files of running downloads (the program's
    // and the engine's) and names other running downloads will take are all
    // skipped.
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
        // The engine's own file of a download still running.
        QVERIFY(touch(QStringLiteral("이름 (3).txt.part.download")));
        QCOMPARE(DownloadNames::FreeName(dir.path(), strName, {QStringLiteral("이름 (2).txt")}),
                 QStringLiteral("이름 (4).txt"));
    }
};

QTEST_APPLESS_MAIN(DownloadNamesTest)
#include "DownloadNamesTest.moc"
