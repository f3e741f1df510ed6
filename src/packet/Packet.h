#pragma once

#include <QByteArray>
#include <QString>

// The kinds ("GBN") of packets that the program itself reads or makes.
enum class PacketKind : int {
    // From the server: after its dispatch, the main page's waiting packets go.
    ClearQueue = 3025,
    // The first packet of every connection, with the tag ZINTARSEQ.
    Greeting = 7501,
    Settings = 7502,
    MaxStateQuery = 7503,
    Command = 9000,
    // Sent on a live connection every keep-alive interval.
    KeepAlive = 900000,
};

// One PKT packet: a flat tagged text <PKT><TAG>value</TAG>...</PKT>.
//
// Every lookup is a plain substring search from the start of the text, and
// every edit rebuilds the string; that is what the pages and the server rely
// on (first occurrence wins, no escaping, insertion order kept), so nothing
// here parses the text in any other way.
//
// A packet has no lock: it is used on one thread at a time, as everything
// that handles packets runs on the program's one thread. Packets share
// nothing with each other, so one made from another's text is its own.
class Packet
{
public:
    // From text: every '%' becomes U+FF05 (fullwidth percent sign), so a packet
    // received from a page or the server never holds a '%'.
    explicit Packet(const QString& text);
    // From a kind: "<PKT><GBN>kind</GBN></PKT>".
    explicit Packet(int nKind);
    explicit Packet(PacketKind kind)
        : Packet(int(kind))
    {
    }

    Packet(const Packet&) = delete;
    Packet& operator=(const Packet&) = delete;

    QString GetText() const;
    void SetText(const QString& text);
    // The text escaped for a double-quoted script string literal.
    QString GetScriptText() const;

    // Its "GBN" is this kind.
    bool Is(PacketKind kind) const { return GetTagInt(QStringLiteral("GBN"), 0) == int(kind); }
    // A page's packet that asks the program or its window for something (a
    // command, the window's state, a setting), rather than only going on to
    // the server.
    bool AsksOfProgram() const;

    QString GetTag(const QString& name, const QString& def) const;
    int GetTagInt(const QString& name, int nDefault) const;
    void AddTag(const QString& name, const QString& value);
    void AddTagInt(const QString& name, int nValue);
    void RemoveTag(const QString& name);
    void SetTag(const QString& name, const QString& value);
    void SetTagInt(const QString& name, int nValue);

    // The wire form: UTF-8 bytes of the text followed by two zero bytes, both
    // of which belong to the data sent.
    QByteArray ToUtf8() const;

private:
    QString m_text;
};
