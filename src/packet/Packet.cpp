#include "packet/Packet.h"

#include <QStringView>

#include <algorithm>
#include <climits>

namespace {

const QString kPacketEnd = QStringLiteral("</PKT>");
constexpr QChar kFullwidthPercent(0xFF05);

QString OpeningTag(const QString& name)
{
    return QLatin1Char('<') + name + QLatin1Char('>');
}

QString ClosingTag(const QString& name)
{
    return QLatin1String("</") + name + QLatin1Char('>');
}

QString Element(const QString& name, const QString& value)
{
    return OpeningTag(name) + value + ClosingTag(name);
}

// Text from a page or the server is later put into formatted output, where a
// '%' would be read as a directive; the fullwidth sign reads the same to a
// person and means nothing to a formatter, so a stored text never holds '%'.
QString WithoutPercent(QString text)
{
    text.replace(QLatin1Char('%'), kFullwidthPercent);
    return text;
}

// The white space the C library skips before a number.
bool IsCSpace(QChar c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a base-10 number the way the C library's string-to-long does with a
// 32-bit long: leading white space, an optional sign, the digits up to the
// first non-digit; no digits read as 0, and anything outside the 32-bit range
// reads as the nearer limit, however many digits follow.
int ReadDecimal(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }

    // The magnitude stops growing one past INT_MAX, which is exactly what
    // INT_MIN needs; nothing larger can change the result, and it never wraps.
    constexpr qint64 kCeiling = qint64(INT_MAX) + 1;
    qint64 magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        magnitude = std::min(magnitude * 10 + (text[i].unicode() - u'0'), kCeiling);

    if (negative)
        return int(-magnitude);
    return int(std::min(magnitude, qint64(INT_MAX)));
}

} // namespace

Packet::Packet(const QString& text)
    : m_text(WithoutPercent(text))
{
}

Packet::Packet(int nKind)
    : m_text(QLatin1String("<PKT><GBN>") + QString::number(nKind) + QLatin1String("</GBN></PKT>"))
{
}

QString Packet::GetText() const
{
    return m_text;
}

void Packet::SetText(const QString& text)
{
    m_text = WithoutPercent(text);
}

QString Packet::GetScriptText() const
{
    // The text goes into a double-quoted script literal and must arrive as it
    // is. A backslash is doubled first, so that no backslash in a value can
    // turn the escape of a following quote into the end of the literal (and
    // the rest of the packet into script). A CR LF pair becomes one "\n" and a
    // lone CR is dropped, so Windows and Unix line ends reach the page alike.
    // Single quotes need nothing.
    QString text = m_text;
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return text;
}

QString Packet::GetTag(const QString& name, const QString& def) const
{
    const qsizetype open = m_text.indexOf(OpeningTag(name));
    if (open < 0)
        return def;
    const qsizetype valueStart = m_text.indexOf(QLatin1Char('>'), open) + 1;

    // The closing tag is looked for from the start of the text too, not from
    // the value, because that is how every other reader of these packets
    // finds it. A stray closing tag earlier in the text then ends the value
    // before it starts, which reads as empty, never as a negative length.
    const qsizetype close = m_text.indexOf(ClosingTag(name));
    if (close < 0)
        return def;
    return m_text.mid(valueStart, std::max<qsizetype>(close - valueStart, 0));
}

int Packet::GetTagInt(const QString& name, int nDefault) const
{
    // The default takes the same path as a found value, so only a missing tag
    // gives it back; a present but empty or wordy value reads as 0.
    QString value = GetTag(name, QString::number(nDefault));
    // Pages send amounts with thousands separators ("1,234").
    value.remove(QLatin1Char(','));
    return ReadDecimal(value);
}

void Packet::AddTag(const QString& name, const QString& value)
{
    // A text without an end marker is not a packet we can extend; it is left
    // as it is rather than guessing where the element would go.
    const qsizetype end = m_text.indexOf(kPacketEnd);
    if (end < 0)
        return;
    // Values from our own code go in as they are: only text that arrives
    // from outside has its '%' replaced.
    m_text.insert(end, Element(name, value));
}

void Packet::AddTagInt(const QString& name, int nValue)
{
    AddTag(name, QString::number(nValue));
}

void Packet::RemoveTag(const QString& name)
{
    // Only elements that read exactly like the first one go; an element of
    // the same name with another value stays, and so does a later one that
    // GetTag would never have reached anyway.
    const QString value = GetTag(name, QString());
    m_text.remove(Element(name, value));
}

void Packet::SetTag(const QString& name, const QString& value)
{
    RemoveTag(name);
    AddTag(name, value);
}

void Packet::SetTagInt(const QString& name, int nValue)
{
    RemoveTag(name);
    AddTagInt(name, nValue);
}

QByteArray Packet::ToUtf8() const
{
    // The server expects two zero bytes after every packet, so both are part
    // of the data and counted by size().
    QByteArray bytes = m_text.toUtf8();
    bytes.append('\0');
    bytes.append('\0');
    return bytes;
}

bool Packet::AsksOfProgram() const
{
    const int kind = GetTagInt(QStringLiteral("GBN"), 0);
    return kind == int(PacketKind::Command) || kind == int(PacketKind::MaxStateQuery)
        || kind == int(PacketKind::Settings);
}
