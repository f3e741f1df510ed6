// The checksum command 6 compares with the one a page expects: zlib's CRC-32
// of a file, read in blocks, and the error of a file that cannot be opened.

#include "mainframe/ProgramLauncher.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

class Crc32Test : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileCrc_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<quint32>("crc");
        // The check value every CRC-32 implementation publishes.
        QTest::newRow("123456789") << QByteArray("123456789") << 0xCBF43926u;
        QTest::newRow("empty") << QByteArray() << 0u;
        // Two and a half blocks of 4096 bytes: the sum carries over from block
        // to block (value from Python's zlib.crc32).
        QByteArray bytes;
        for (int i = 0; i < 40; ++i)
            for (int b = 0; b < 256; ++b)
                bytes.append(char(b));
        QTest::newRow("10240 bytes") << bytes << 3150855069u;
    }

    void fileCrc()
    {
        QFETCH(QByteArray, content);
        QFETCH(quint32, crc);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("prog")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();

        quint32 nCrc = 1;
        QCOMPARE(ComputeFileCrc32(file.fileName(), nCrc), 0);
        QCOMPARE(nCrc, crc);
    }

    void unopenableFile()
    {
        QTemporaryDir dir;
        quint32 nCrc = 1;
        QCOMPARE(ComputeFileCrc32(dir.filePath(QStringLiteral("missing")), nCrc), ENOENT);
        QCOMPARE(nCrc, 0u);
    }
};

QTEST_APPLESS_MAIN(Crc32Test)

#include "Crc32Test.moc"
