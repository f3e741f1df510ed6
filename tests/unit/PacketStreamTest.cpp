// The cutter of the push stream on its own: bytes in, packet texts out.

#include "CuttingCases.h"

#include "packet/PacketStream.h"

#include <QTest>

using CuttingCases::Bytes;

namespace {

// Every packet that is complete now.
QStringList TakeAll(PacketStream& stream)
{
    QStringList texts;
    for (QString text = stream.Next(); !text.isEmpty(); text = stream.Next())
        texts.append(text);
    return texts;
}

// Appends the bytes a piece at a time and takes the packets after each, as
// the session does with its reads.
QStringList FeedInPieces(PacketStream& stream, const QByteArray& bytes, qsizetype nPiece)
{
    QStringList texts;
    for (qsizetype i = 0; i < bytes.size(); i += nPiece) {
        stream.Append(QByteArrayView(bytes).sliced(i, std::min(nPiece, bytes.size() - i)));
        texts += TakeAll(stream);
    }
    return texts;
}

} // namespace

class PacketStreamTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutting_data() { CuttingCases::AddRows(); }

    void cutting()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<QStringList>, delivered);
        PacketStream stream;
        for (qsizetype i = 0; i < chunks.size(); ++i) {
            stream.Append(chunks[i]);
            QCOMPARE(TakeAll(stream), delivered[i]);
        }
        QCOMPARE(stream.Dropped(), 0);
    }

    // Bytes held without a complete packet are capped: past the cap they are
    // dropped and the stream goes on; a big packet under the cap is whole.
    void cap_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("delivered");
        QTest::addColumn<bool>("dropped");
        const QByteArray good = Bytes("<PKT><GBN>1</GBN></PKT>\0");
        const QString goodText = QStringLiteral("<PKT><GBN>1</GBN></PKT>");
        // Opens like a packet and never ends: held up to the cap, then gone.
        const QByteArray endless = "<PKT><V>" + QByteArray(PacketStream::kMaxBuffered + 1000, 'x');
        QTest::newRow("past the cap") << endless + good << QStringList{goodText} << true;
        const QByteArray value(3 * 1024 * 1024, 'y');
        QTest::newRow("big packet under the cap")
            << "<PKT><V>" + value + "</V></PKT>" + Bytes("\0") + good
            << QStringList{QStringLiteral("<PKT><V>") + QString::fromLatin1(value) + QStringLiteral("</V></PKT>"),
                           goodText}
            << false;
    }

    void cap()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, delivered);
        QFETCH(bool, dropped);
        PacketStream stream;
        const QStringList texts = FeedInPieces(stream, bytes, 512);
        QCOMPARE(texts.size(), delivered.size());
        // Compared without printing megabytes on failure.
        for (qsizetype i = 0; i < delivered.size(); ++i)
            QVERIFY2(texts[i] == delivered[i], qPrintable(QStringLiteral("packet %1: %2 characters, %3 expected")
                                                              .arg(i).arg(texts[i].size()).arg(delivered[i].size())));
        QCOMPARE(stream.Dropped() > PacketStream::kMaxBuffered, dropped);
        // Dropped as soon as a piece took the held bytes past the cap.
        QVERIFY(stream.Dropped() < PacketStream::kMaxBuffered + 512 + 1);
        QCOMPARE(stream.Held(), 0);
    }

    // A block is what stands before its end marker, garbage included; its
    // terminator byte is taken with it, whatever its value.
    void blocksAsTheyArrived()
    {
        PacketStream stream;
        stream.Append(Bytes("junk<PKT><A>1</A></PKT>\xff<PKT><A>2</A></PKT>"));
        QCOMPARE(stream.NextBlock(), std::optional<QByteArray>(QByteArrayLiteral("junk<PKT><A>1</A></PKT>")));
        QCOMPARE(stream.NextBlock(), std::nullopt);  // its terminator is still to come
        QCOMPARE(stream.Held(), Bytes("<PKT><A>2</A></PKT>").size());
        stream.Append(Bytes("\0"));
        QCOMPARE(stream.NextBlock(), std::optional<QByteArray>(QByteArrayLiteral("<PKT><A>2</A></PKT>")));
        QCOMPARE(stream.Held(), 0);
    }

    // What a dropped connection left half received is no start for the next.
    void clearForgetsAHalfPacket()
    {
        PacketStream stream;
        stream.Append(Bytes("<PKT><A>half"));
        QCOMPARE(stream.Next(), QString());
        stream.Clear();
        QCOMPARE(stream.Held(), 0);
        stream.Append(Bytes("</A></PKT>\0<PKT><A>2</A></PKT>\0"));
        QCOMPARE(TakeAll(stream), QStringList{QStringLiteral("<PKT><A>2</A></PKT>")});
    }
};

QTEST_APPLESS_MAIN(PacketStreamTest)
#include "PacketStreamTest.moc"
