#include "packet/Packet.h"

#include <QRegularExpression>
#include <QTest>

#include <climits>
#include <memory>
#include <thread>
#include <vector>

// Packets are read by plain substring search from the start of the text, so
// most cases here are texts where a smarter parser would give another answer.
class PacketTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textConstructor_data();
    void textConstructor();
    void kindConstructor_data();
    void kindConstructor();
    void setText_data();
    void setText();
    void getTag_data();
    void getTag();
    void getTagInt_data();
    void getTagInt();
    void addTag_data();
    void addTag();
    void addTagInt_data();
    void addTagInt();
    void removeTag_data();
    void removeTag();
    void setTag_data();
    void setTag();
    void setTagInt_data();
    void setTagInt();
    void getScriptText_data();
    void getScriptText();
    void toUtf8_data();
    void toUtf8();
    void packetsShareNothing();
};

namespace {

const QString kFullwidthPercent = QString(QChar(0xFF05));

// Columns every edit test starts with: the packet before, and the tag edited.
void addEditColumns()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("name");
}

} // namespace

void PacketTest::textConstructor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    const QString fw = kFullwidthPercent;
    QTest::newRow("percent between letters") << "a%b" << "a" + fw + "b";
    QTest::newRow("every percent, not just the first") << "%%x%" << fw + fw + "x" + fw;
    QTest::newRow("url escape in a value")
        << "<PKT><URL>/a%20b</URL></PKT>" << "<PKT><URL>/a" + fw + "20b</URL></PKT>";
    QTest::newRow("no percent: unchanged") << "<PKT><A>1</A></PKT>" << "<PKT><A>1</A></PKT>";
    QTest::newRow("fullwidth percent stays") << fw << fw;
    QTest::newRow("empty") << "" << "";
}

void PacketTest::textConstructor()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);

    const Packet packet(text);
    QCOMPARE(packet.GetText(), stored);
}

void PacketTest::kindConstructor_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("creation record") << 0 << "<PKT><GBN>0</GBN></PKT>";
    QTest::newRow("negative") << -1 << "<PKT><GBN>-1</GBN></PKT>";
    QTest::newRow("command") << 9000 << "<PKT><GBN>9000</GBN></PKT>";
    QTest::newRow("keep-alive") << 900000 << "<PKT><GBN>900000</GBN></PKT>";
    QTest::newRow("largest") << INT_MAX << "<PKT><GBN>2147483647</GBN></PKT>";
    QTest::newRow("smallest") << INT_MIN << "<PKT><GBN>-2147483648</GBN></PKT>";
}

void PacketTest::kindConstructor()
{
    QFETCH(int, kind);
    QFETCH(QString, text);

    const Packet packet(kind);
    QCOMPARE(packet.GetText(), text);
    // The kind must read back through the same path every handler uses.
    QCOMPARE(packet.GetTagInt("GBN", 12345), kind);
}

void PacketTest::setText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");

    const QString fw = kFullwidthPercent;
    QTest::newRow("percent replaced") << "50%" << "50" + fw;
    QTest::newRow("packet with percent")
        << "<PKT><P>%d%s</P></PKT>" << "<PKT><P>" + fw + "d" + fw + "s</P></PKT>";
    QTest::newRow("replaces, does not append") << "<PKT></PKT>" << "<PKT></PKT>";
    QTest::newRow("empty clears") << "" << "";
}

void PacketTest::setText()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);

    Packet packet(9000);
    packet.SetText(text);
    QCOMPARE(packet.GetText(), stored);
}

void PacketTest::getTag_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("def");
    QTest::addColumn<QString>("value");

    const QString cmd = "<PKT><GBN>9000</GBN><CMD>20</CMD></PKT>";
    QTest::newRow("present") << cmd << "CMD" << "d" << "20";
    QTest::newRow("missing gives the default") << cmd << "URL" << "none" << "none";
    QTest::newRow("empty element is empty, not the default")
        << "<PKT><XX></XX></PKT>" << "XX" << "d" << "";
    QTest::newRow("first of two") << "<PKT><A>1</A><A>2</A></PKT>" << "A" << "d" << "1";
    QTest::newRow("closing tag before opening tag clamps to empty")
        << "<PKT><A>x</B></A><B>y</B></PKT>" << "B" << "d" << "";
    QTest::newRow("missing closing tag gives the default")
        << "<PKT><A>1</PKT>" << "A" << "d" << "d";
    QTest::newRow("closing tag without opening gives the default")
        << "<PKT>1</A></PKT>" << "A" << "d" << "d";
    QTest::newRow("earlier value holding the tag wins")
        << "<PKT><MSG><CMD>5</CMD></MSG><CMD>20</CMD></PKT>" << "CMD" << "d" << "5";
    QTest::newRow("no nesting: value ends at the first closing tag")
        << "<PKT><A>1<A>2</A></A></PKT>" << "A" << "d" << "1<A>2";
    QTest::newRow("names are case-sensitive") << "<PKT><cmd>1</cmd></PKT>" << "CMD" << "d" << "d";
    QTest::newRow("longer name is another tag")
        << "<PKT><CMDX>1</CMDX></PKT>" << "CMD" << "d" << "d";
    QTest::newRow("markup characters and white space kept verbatim")
        << "<PKT><URL> http://h/?a=1&b=<2>\n</URL></PKT>" << "URL" << "d"
        << " http://h/?a=1&b=<2>\n";
    QTest::newRow("Hangul value") << QStringLiteral("<PKT><DLGTIT>알림 창</DLGTIT></PKT>")
                                  << "DLGTIT" << "d" << QStringLiteral("알림 창");
    QTest::newRow("no packet frame needed") << "hello<A>1</A>" << "A" << "d" << "1";
}

void PacketTest::getTag()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, def);
    QFETCH(QString, value);

    const Packet packet(text);
    QCOMPARE(packet.GetTag(name, def), value);
    QCOMPARE(packet.GetText(), text);
}

void PacketTest::getTagInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("def");
    QTest::addColumn<int>("value");

    const QString cmd = "<PKT><GBN>9000</GBN><CMD>20</CMD></PKT>";
    QTest::newRow("kind") << cmd << "GBN" << 7 << 9000;
    QTest::newRow("command") << cmd << "CMD" << 7 << 20;
    QTest::newRow("missing gives the default") << cmd << "XX" << 7 << 7;
    QTest::newRow("missing gives the smallest default unchanged") << cmd << "XX" << INT_MIN << INT_MIN;
    QTest::newRow("missing closing tag gives the default") << "<PKT><XX>5</PKT>" << "XX" << 7 << 7;
    QTest::newRow("earlier value holding the tag wins")
        << "<PKT><MSG><CMD>5</CMD></MSG><CMD>20</CMD></PKT>" << "CMD" << 7 << 5;
    QTest::newRow("clamped to empty reads 0")
        << "<PKT><A>x</B></A><B>y</B></PKT>" << "B" << 7 << 0;

    // Values of a present tag <V>...</V>.
    struct Case { const char* row; const char* value; int number; };
    const Case cases[] = {
        {"empty reads 0, not the default", "", 0},
        {"word reads 0", "abc", 0},
        {"thousands separator", "1,234", 1234},
        {"commas go before the sign is read", ",,-,5", -5},
        {"blank, sign, digits, then letters", "  -5abc", -5},
        {"every C white space skipped", "\t\n\v\f\r 42", 42},
        {"plus sign", "+17", 17},
        {"sign without digits", "- 5", 0},
        {"two signs", "+-5", 0},
        {"stops at a blank", "12 34", 12},
        {"hexadecimal is not read", "0x1F", 0},
        {"leading zeros beyond ten digits", "000000000000000000042", 42},
        {"largest", "2147483647", INT_MAX},
        {"one past the largest saturates", "2147483648", INT_MAX},
        {"eleven nines saturate", "99999999999", INT_MAX},
        {"past 64 bits still saturates", "18446744073709551617", INT_MAX},
        {"forty digits saturate", "9999999999999999999999999999999999999999", INT_MAX},
        {"smallest", "-2147483648", INT_MIN},
        {"one below the smallest saturates", "-2147483649", INT_MIN},
        {"negative past 64 bits saturates", "-18446744073709551617", INT_MIN},
        {"digits after a fullwidth percent are not read", "\xEF\xBC\x85" "50", 0},
    };
    for (const Case& c : cases)
        QTest::newRow(c.row) << "<PKT><V>" + QString::fromUtf8(c.value) + "</V></PKT>" << "V" << 7
                             << c.number;
}

void PacketTest::getTagInt()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, def);
    QFETCH(int, value);

    const Packet packet(text);
    QCOMPARE(packet.GetTagInt(name, def), value);
}

void PacketTest::addTag_data()
{
    addEditColumns();
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("before the end")
        << "<PKT><GBN>9000</GBN></PKT>" << "URL" << "http://h/"
        << "<PKT><GBN>9000</GBN><URL>http://h/</URL></PKT>";
    QTest::newRow("percent stored unchanged") << "<PKT></PKT>" << "P" << "50%" << "<PKT><P>50%</P></PKT>";
    QTest::newRow("same name twice gives two elements")
        << "<PKT><A>1</A></PKT>" << "A" << "2" << "<PKT><A>1</A><A>2</A></PKT>";
    QTest::newRow("empty value") << "<PKT></PKT>" << "A" << "" << "<PKT><A></A></PKT>";
    QTest::newRow("before the first of two ends")
        << "<PKT></PKT></PKT>" << "A" << "1" << "<PKT><A>1</A></PKT></PKT>";
    QTest::newRow("no end: nothing added") << "hello" << "A" << "1" << "hello";
    QTest::newRow("empty text: nothing added") << "" << "A" << "1" << "";
}

void PacketTest::addTag()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, after);

    Packet packet(before);
    packet.AddTag(name, value);
    QCOMPARE(packet.GetText(), after);
}

void PacketTest::addTagInt_data()
{
    addEditColumns();
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("command") << "<PKT><GBN>9000</GBN></PKT>" << "CMD" << 20
                             << "<PKT><GBN>9000</GBN><CMD>20</CMD></PKT>";
    QTest::newRow("zero") << "<PKT></PKT>" << "N" << 0 << "<PKT><N>0</N></PKT>";
    QTest::newRow("smallest") << "<PKT></PKT>" << "N" << INT_MIN << "<PKT><N>-2147483648</N></PKT>";
    QTest::newRow("same name twice gives two elements")
        << "<PKT><N>1</N></PKT>" << "N" << 1 << "<PKT><N>1</N><N>1</N></PKT>";
    QTest::newRow("no end: nothing added") << "hello" << "N" << 1 << "hello";
}

void PacketTest::addTagInt()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QString, after);

    Packet packet(before);
    packet.AddTagInt(name, value);
    QCOMPARE(packet.GetText(), after);
}

void PacketTest::removeTag_data()
{
    addEditColumns();
    QTest::addColumn<QString>("after");

    QTest::newRow("only the first of two values")
        << "<PKT><A>1</A><A>2</A></PKT>" << "A" << "<PKT><A>2</A></PKT>";
    QTest::newRow("every copy of the first element")
        << "<PKT><A>1</A><B>x</B><A>1</A></PKT>" << "A" << "<PKT><B>x</B></PKT>";
    QTest::newRow("empty elements")
        << "<PKT><XX></XX><Y>1</Y><XX></XX></PKT>" << "XX" << "<PKT><Y>1</Y></PKT>";
    QTest::newRow("also inside another value")
        << "<PKT><MSG><CMD>5</CMD></MSG><CMD>5</CMD></PKT>" << "CMD" << "<PKT><MSG></MSG></PKT>";
    QTest::newRow("missing tag: unchanged") << "<PKT><B>1</B></PKT>" << "A" << "<PKT><B>1</B></PKT>";
    QTest::newRow("missing closing tag: unchanged") << "<PKT><A>1</PKT>" << "A" << "<PKT><A>1</PKT>";
    QTest::newRow("clamped first value: the real element stays")
        << "<PKT><A>x</B></A><B>y</B></PKT>" << "B" << "<PKT><A>x</B></A><B>y</B></PKT>";
    QTest::newRow("names are case-sensitive") << "<PKT><a>1</a></PKT>" << "A" << "<PKT><a>1</a></PKT>";
    QTest::newRow("no packet frame needed") << "hello<A>1</A>" << "A" << "hello";
}

void PacketTest::removeTag()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, after);

    Packet packet(before);
    packet.RemoveTag(name);
    QCOMPARE(packet.GetText(), after);
}

void PacketTest::setTag_data()
{
    addEditColumns();
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("first of two replaced, new one last")
        << "<PKT><A>1</A><A>2</A></PKT>" << "A" << "3" << "<PKT><A>2</A><A>3</A></PKT>";
    QTest::newRow("moves to the end")
        << "<PKT><A>1</A><B>2</B></PKT>" << "A" << "9" << "<PKT><B>2</B><A>9</A></PKT>";
    QTest::newRow("same value still moves")
        << "<PKT><A>1</A><B>2</B></PKT>" << "A" << "1" << "<PKT><B>2</B><A>1</A></PKT>";
    QTest::newRow("missing tag added") << "<PKT><B>2</B></PKT>" << "A" << "1" << "<PKT><B>2</B><A>1</A></PKT>";
    QTest::newRow("percent stored unchanged") << "<PKT></PKT>" << "P" << "50%" << "<PKT><P>50%</P></PKT>";
    QTest::newRow("no end: removed, nothing added") << "hello<A>1</A>" << "A" << "2" << "hello";
    QTest::newRow("no end, no tag: unchanged") << "hello" << "A" << "2" << "hello";
}

void PacketTest::setTag()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, after);

    Packet packet(before);
    packet.SetTag(name, value);
    QCOMPARE(packet.GetText(), after);
}

void PacketTest::setTagInt_data()
{
    addEditColumns();
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("after");

    QTest::newRow("kind changed and moved to the end")
        << "<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>" << "GBN" << 7503
        << "<PKT><CMD>1</CMD><GBN>7503</GBN></PKT>";
    QTest::newRow("first of two replaced")
        << "<PKT><A>1</A><A>2</A></PKT>" << "A" << -3 << "<PKT><A>2</A><A>-3</A></PKT>";
    QTest::newRow("missing tag added") << "<PKT></PKT>" << "A" << 0 << "<PKT><A>0</A></PKT>";
    QTest::newRow("no end: removed, nothing added") << "hello<A>1</A>" << "A" << 2 << "hello";
}

void PacketTest::setTagInt()
{
    QFETCH(QString, before);
    QFETCH(QString, name);
    QFETCH(int, value);
    QFETCH(QString, after);

    Packet packet(before);
    packet.SetTagInt(name, value);
    QCOMPARE(packet.GetText(), after);
}

void PacketTest::getScriptText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");

    // Written with raw strings: what is shown is exactly the characters.
    QTest::newRow("line end and quotes") << "<PKT>\r\n\"hi\"</PKT>" << R"(<PKT>\n\"hi\"</PKT>)";
    QTest::newRow("lone CR disappears") << "a\rb" << "ab";
    QTest::newRow("lone LF") << "a\nb" << R"(a\nb)";
    QTest::newRow("CR before a line end") << "a\r\r\nb" << R"(a\nb)";
    QTest::newRow("LF then CR: the CR goes") << "a\n\rb" << R"(a\nb)";
    QTest::newRow("two line ends") << "\r\n\r\n" << R"(\n\n)";
    QTest::newRow("backslash doubled, single quote unchanged") << R"(a\b'c)" << R"(a\\b'c)";
    QTest::newRow("backslash before a quote") << R"(\")" << R"(\\\")";
    // A value cannot end the literal early and run the rest as script.
    QTest::newRow("forged end of literal") << R"(<V>x\");alert(1);//</V>)" << R"(<V>x\\\");alert(1);//</V>)";
    QTest::newRow("backslash n stays two characters") << R"(a\nb)" << R"(a\\nb)";
    QTest::newRow("nothing to escape") << "<PKT><A>1</A></PKT>" << "<PKT><A>1</A></PKT>";
}

void PacketTest::getScriptText()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);

    const Packet packet(text);
    QCOMPARE(packet.GetScriptText(), escaped);
    // The escaped form is a copy; the packet itself is not changed.
    QCOMPARE(packet.GetText(), text);
}

void PacketTest::toUtf8_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("size");

    QTest::newRow("empty packet") << "<PKT></PKT>" << QByteArray("<PKT></PKT>\0\0", 13) << 13;
    QTest::newRow("Hangul syllable takes three bytes")
        << QStringLiteral("<PKT><A>가</A></PKT>")
        << QByteArray("<PKT><A>\xEA\xB0\x80</A></PKT>\0\0", 23) << 23;
    QTest::newRow("character outside the basic plane takes four bytes")
        << QStringLiteral("<A>\U0001F600</A>")
        << QByteArray("<A>\xF0\x9F\x98\x80</A>\0\0", 13) << 13;
    QTest::newRow("percent replaced on construction goes out fullwidth")
        << "50%" << QByteArray("50\xEF\xBC\x85\0\0", 7) << 7;
    QTest::newRow("empty text is the two zeros") << "" << QByteArray("\0\0", 2) << 2;
}

void PacketTest::toUtf8()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(int, size);

    const Packet packet(text);
    const QByteArray wire = packet.ToUtf8();
    QCOMPARE(wire.size(), size);
    QCOMPARE(wire, bytes);
}

// A packet has no lock and is used on one thread at a time; what it does
// promise is that packets share nothing. Packets made from one text and
// edited on several threads at once each end as their own edits made them,
// while the packet they came from, only read meanwhile, stays as it was.
// A packet that kept its text (or a part of it) anywhere but in itself
// would tear here, or crash.
void PacketTest::packetsShareNothing()
{
    constexpr int kThreads = 4;
    constexpr int kEdits = 400;
    const Packet original(QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>"));
    std::vector<std::unique_ptr<Packet>> copies;
    for (int t = 0; t < kThreads; ++t)
        copies.push_back(std::make_unique<Packet>(original.GetText()));

    std::vector<std::thread> threads;
    std::vector<int> origReads(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&original, &origReads, pPacket = copies[t].get(), t] {
            const QString name = QStringLiteral("T%1").arg(t);
            for (int i = 0; i < kEdits; ++i) {
                pPacket->AddTagInt(name, i);
                pPacket->SetTagInt(QStringLiteral("LAST"), i);
                (void)pPacket->ToUtf8();
                origReads[t] += original.GetTagInt(QStringLiteral("CMD"), 0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    QCOMPARE(original.GetText(), QStringLiteral("<PKT><GBN>9000</GBN><CMD>1</CMD></PKT>"));
    for (int t = 0; t < kThreads; ++t) {
        QCOMPARE(origReads[t], kEdits);
        const QString text = copies[t]->GetText();
        QVERIFY(text.startsWith("<PKT><GBN>9000</GBN><CMD>1</CMD>"));
        QVERIFY(text.endsWith("</PKT>"));
        for (int other = 0; other < kThreads; ++other) {
            if (other != t)
                QVERIFY2(!text.contains(QStringLiteral("<T%1>").arg(other)), qPrintable(text.left(200)));
        }
        const QString name = QStringLiteral("T%1").arg(t);
        const QRegularExpression element("<" + name + ">(\\d+)</" + name + ">");
        int expected = 0;
        for (const QRegularExpressionMatch& m : element.globalMatch(text)) {
            QCOMPARE(m.captured(1).toInt(), expected);
            ++expected;
        }
        QCOMPARE(expected, kEdits);
        QCOMPARE(copies[t]->GetTagInt(QStringLiteral("LAST"), -1), kEdits - 1);
        QCOMPARE(text.count(QStringLiteral("<LAST>")), 1);
    }
}

QTEST_APPLESS_MAIN(PacketTest)

#include "PacketTest.moc"
