#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Cuts the push server's byte stream into packet texts. From the server a
// packet is UTF-8 text ending in "</PKT>" and one terminator byte of any
// value; what stands before "<PKT>" in such a block is not part of it, and
// nothing after a zero byte in it counts.
class PacketStream
{
public:
    // Bytes held without a complete packet among them. A stream that runs
    // this long without ending a packet is not sending packets: what was
    // held is dropped, and the stream goes on from there.
    static constexpr qsizetype kMaxBuffered = 4 * 1024 * 1024;

    void Append(QByteArrayView bytes);
    // The next complete packet's text, or an empty text when none is
    // complete yet (a block without "<PKT>" is skipped).
    QString Next();
    // The next complete block as it arrived, up to and including "</PKT>"
    // (its terminator byte is consumed too), or nothing when none is
    // complete yet. Drops what is held once it is past kMaxBuffered.
    std::optional<QByteArray> NextBlock();
    void Clear();

    // Bytes held, waiting for the rest of a packet.
    qsizetype Held() const { return m_held.size(); }
    // Bytes dropped so far for running past kMaxBuffered.
    qint64 Dropped() const { return m_dropped; }

private:
    // Where the next search for "</PKT>" may start.
    qsizetype MarkerSearchStart() const;

    QByteArray m_held;
    // m_held before this position holds no usable "</PKT>", so the search
    // for one does not start over each time a few bytes arrive.
    qsizetype m_searched = 0;
    qint64 m_dropped = 0;
};
