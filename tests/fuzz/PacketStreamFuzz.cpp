// The push stream cutter on any bytes, fed in pieces of a size the input
// picks (as reads from the socket come). Besides running without a crash, a
// hang or runaway memory: what it yields plus what it holds plus what it
// dropped equals what it was fed, less one terminator byte per block; it
// never holds more than its cap and a piece; and every packet it hands on
// begins with "<PKT>".
//
// Input: one byte for the piece size, then the stream.

#include "packet/PacketStream.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0)
        return 0;
    const qsizetype nPiece = pData[0] % 64 + 1;
    const QByteArrayView stream(reinterpret_cast<const char*>(pData) + 1, qsizetype(nSize) - 1);

    PacketStream blocks;
    PacketStream texts;
    qint64 nFed = 0;
    qint64 nYielded = 0;
    qint64 nTerminators = 0;
    for (qsizetype nAt = 0; nAt < stream.size(); nAt += nPiece) {
        const QByteArrayView piece = stream.sliced(nAt, std::min(nPiece, stream.size() - nAt));
        blocks.Append(piece);
        texts.Append(piece);
        nFed += piece.size();
        while (const std::optional<QByteArray> block = blocks.NextBlock()) {
            Require(block->endsWith("</PKT>"));
            nYielded += block->size();
            ++nTerminators;
        }
        for (QString text = texts.Next(); !text.isEmpty(); text = texts.Next())
            Require(text.startsWith(QLatin1String("<PKT>")));
        Require(nYielded + nTerminators + blocks.Held() + blocks.Dropped() == nFed);
        Require(blocks.Held() <= PacketStream::kMaxBuffered + nPiece);
        Require(texts.Held() == blocks.Held());
    }
    return 0;
}
