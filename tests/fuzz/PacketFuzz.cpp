// The packet text operations on any input: construction, the tag lookups and
// edits, the script text and the wire form. Besides running without a crash,
// a hang or runaway memory, every result keeps the rules that pages and the
// server rely on whatever the text holds.
//
// Input: the packet text, a tag name, a value and a list of operations,
// separated by the byte 0x01 (each part UTF-8; a missing part is empty).

#include "packet/Packet.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

// A check the fuzzer reports as a crash when it fails.
void Require(bool bHolds)
{
    if (!bHolds)
        std::abort();
}

// A script text goes into a double-quoted literal: no line end may stand in
// it, and every quote must be escaped by an odd run of backslashes.
bool IsSafeScriptText(const QString& strScript)
{
    if (strScript.contains(QLatin1Char('\n')) || strScript.contains(QLatin1Char('\r')))
        return false;
    for (qsizetype i = 0; i < strScript.size(); ++i) {
        if (strScript.at(i) != QLatin1Char('"'))
            continue;
        qsizetype nBackslashes = 0;
        while (nBackslashes < i && strScript.at(i - 1 - nBackslashes) == QLatin1Char('\\'))
            ++nBackslashes;
        if (nBackslashes % 2 == 0)
            return false;
    }
    return true;
}

void CheckWhole(const Packet& packet)
{
    Require(packet.ToUtf8() == packet.GetText().toUtf8() + QByteArray(2, '\0'));
    Require(IsSafeScriptText(packet.GetScriptText()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(pData), qsizetype(nSize)).split('\x01');
    const QString strText = QString::fromUtf8(parts.value(0));
    const QString strName = QString::fromUtf8(parts.value(1));
    const QString strValue = QString::fromUtf8(parts.value(2));
    const QByteArray ops = parts.value(3).left(32);

    Packet packet(strText);
    Require(!packet.GetText().contains(QLatin1Char('%')));
    CheckWhole(packet);
    for (const char op : ops) {
        switch (static_cast<unsigned char>(op) % 9) {
        case 0: {
            const QString strFound = packet.GetTag(strName, QStringLiteral("\x02"));
            // A value found is a piece of the text.
            Require(strFound == QStringLiteral("\x02") || packet.GetText().contains(strFound));
            break;
        }
        case 1: packet.GetTagInt(strName, -1); break;
        case 2: packet.AddTag(strName, strValue); break;
        case 3: packet.AddTagInt(strName, int(static_cast<unsigned char>(op)) - 128); break;
        case 4: packet.RemoveTag(strName); break;
        case 5: packet.SetTag(strName, strValue); break;
        case 6: packet.SetTagInt(strName, int(static_cast<unsigned char>(op)) * 1000); break;
        case 7: packet.SetText(strValue); break;
        case 8: {
            // A text built from the wire form reads the same.
            const Packet copy(QString::fromUtf8(packet.ToUtf8().chopped(2)));
            Require(copy.GetText() == QString::fromUtf8(packet.GetText().toUtf8()).replace(QLatin1Char('%'), QChar(0xFF05)));
            break;
        }
        }
        CheckWhole(packet);
    }
    return 0;
}
