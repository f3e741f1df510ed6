#include "packet/PacketStream.h"

#include <algorithm>

namespace {

const QByteArray kPacketEnd = QByteArrayLiteral("</PKT>");
const QString kPacketStart = QStringLiteral("<PKT>");

// A block of the stream as text: UTF-8, and nothing after a zero byte counts.
QString TextOf(QByteArrayView block)
{
    const qsizetype nZero = block.indexOf('\0');
    return QString::fromUtf8(nZero < 0 ? block : block.first(nZero));
}

} // namespace

void PacketStream::Append(QByteArrayView bytes)
{
    m_held.append(bytes.data(), bytes.size());
}

void PacketStream::Clear()
{
    m_held.clear();
    m_searched = 0;
}

qsizetype PacketStream::MarkerSearchStart() const
{
    // An end marker at the very start is not one: a packet has a beginning.
    return std::max<qsizetype>(1, m_searched);
}

std::optional<QByteArray> PacketStream::NextBlock()
{
    const qsizetype nSize = m_held.size();
    const qsizetype nMarker = m_held.indexOf(kPacketEnd, MarkerSearchStart());
    const qsizetype nBlock = nMarker < 0 ? -1 : nMarker + kPacketEnd.size();
    if (nMarker >= 0 && nBlock < nSize) {
        QByteArray block = m_held.left(nBlock);
        m_held.remove(0, nBlock + 1);
        m_searched = 0;
        return block;
    }
    if (nSize > kMaxBuffered) {
        m_dropped += nSize;
        Clear();
        return std::nullopt;
    }
    // No marker: one may still begin in the last few bytes. A marker without
    // the terminator byte after it: that byte has not arrived yet.
    m_searched = nMarker < 0 ? std::max<qsizetype>(0, nSize - kPacketEnd.size() + 1) : nMarker;
    return std::nullopt;
}

QString PacketStream::Next()
{
    while (const std::optional<QByteArray> block = NextBlock()) {
        const QString text = TextOf(*block);
        // A block without "<PKT>" is dropped, and the next may still be good.
        const qsizetype nStart = text.indexOf(kPacketStart);
        if (nStart >= 0)
            return text.mid(nStart);
    }
    return QString();
}
