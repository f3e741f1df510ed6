// The command table: who may ask for which command, and that running a
// command through it calls that row's handler, for those who may ask, and
// nothing else.

#include "packet/Commands.h"
#include "packet/Packet.h"

#include <QSet>
#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(Asker)

namespace {

using Commands::ShellHandler;
using Commands::WindowHandler;

// A window that only notes which of its commands ran.
class WindowRecorder : public WindowCommands
{
public:
    std::vector<WindowHandler> ran;

    void HideOrClose(Packet&) override { ran.push_back(&WindowCommands::HideOrClose); }
    void Minimize(Packet&) override { ran.push_back(&WindowCommands::Minimize); }
    void MaximizeOrRestore(Packet&) override { ran.push_back(&WindowCommands::MaximizeOrRestore); }
    void MoveOrResize(Packet&) override { ran.push_back(&WindowCommands::MoveOrResize); }
    void TellOrSetPlace(Packet&) override { ran.push_back(&WindowCommands::TellOrSetPlace); }
    void OpenWindow(Packet&) override { ran.push_back(&WindowCommands::OpenWindow); }
    void SetOpacity(Packet&) override { ran.push_back(&WindowCommands::SetOpacity); }
    void OpenAddress(Packet&) override { ran.push_back(&WindowCommands::OpenAddress); }
    void Flash(Packet&) override { ran.push_back(&WindowCommands::Flash); }
    void SetLinked(Packet&) override { ran.push_back(&WindowCommands::SetLinked); }
    void TellHistory(Packet&) override { ran.push_back(&WindowCommands::TellHistory); }
};

// A shell that only notes which of its commands ran.
class ShellRecorder : public ShellCommands
{
public:
    std::vector<ShellHandler> ran;

    void StartProgram(const Packet&, const CommandSender&) override { ran.push_back(&ShellCommands::StartProgram); }
    void OpenFrame(const Packet&, const CommandSender&) override { ran.push_back(&ShellCommands::OpenFrame); }
    void ShowAlarm(const Packet&, const CommandSender&) override { ran.push_back(&ShellCommands::ShowAlarm); }
    void CloseChats(const Packet&, const CommandSender&) override { ran.push_back(&ShellCommands::CloseChats); }
    void ShowBalloon(const Packet&, const CommandSender&) override { ran.push_back(&ShellCommands::ShowBalloon); }
    void StoreAlarmConfig(const Packet&, const CommandSender&) override
    {
        ran.push_back(&ShellCommands::StoreAlarmConfig);
    }
    void NameServer(const Packet&, const CommandSender&) override { ran.push_back(&ShellCommands::NameServer); }
};

Packet CommandPacket(int nCommand)
{
    return Packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>%1</CMD></PKT>").arg(nCommand));
}

constexpr Asker kAskers[] = {Asker::MainPage, Asker::FramePage, Asker::PopupPage, Asker::Server};

} // namespace

class CommandsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whoMayAsk_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<Asker>("asker");
        QTest::addColumn<bool>("allowed");
        // Programs start only at a frame's page's request: never on the
        // server's word, never from an alarm's page.
        QTest::newRow("6 main page") << 6 << Asker::MainPage << true;
        QTest::newRow("6 frame page") << 6 << Asker::FramePage << true;
        QTest::newRow("6 pop-up page") << 6 << Asker::PopupPage << false;
        QTest::newRow("6 server") << 6 << Asker::Server << false;
        // The user's browser opens only for a page.
        QTest::newRow("23 pop-up page") << 23 << Asker::PopupPage << true;
        QTest::newRow("23 server") << 23 << Asker::Server << false;
        // A window's own requests are its page's, not the server's.
        QTest::newRow("1 server") << 1 << Asker::Server << false;
        QTest::newRow("3 pop-up page") << 3 << Asker::PopupPage << true;
        QTest::newRow("10 pop-up page") << 10 << Asker::PopupPage << true;
        QTest::newRow("18 server") << 18 << Asker::Server << false;
        QTest::newRow("19 pop-up page") << 19 << Asker::PopupPage << false;
        QTest::newRow("21 server") << 21 << Asker::Server << false;
        QTest::newRow("41 pop-up page") << 41 << Asker::PopupPage << false;
        // What concerns the whole program a pop-up's page may not change.
        QTest::newRow("22 pop-up page") << 22 << Asker::PopupPage << false;
        QTest::newRow("25 pop-up page") << 25 << Asker::PopupPage << false;
        QTest::newRow("30 pop-up page") << 30 << Asker::PopupPage << false;
        QTest::newRow("40 pop-up page") << 40 << Asker::PopupPage << false;
        QTest::newRow("26 pop-up page") << 26 << Asker::PopupPage << true;
        QTest::newRow("20 pop-up page") << 20 << Asker::PopupPage << true;
        // The server's own commands.
        for (int nCommand : {20, 22, 25, 26, 30, 40})
            QTest::addRow("%d server", nCommand) << nCommand << Asker::Server << true;
        // Numbers the program does not know, from anyone.
        for (int nCommand : {0, 4, 5, 9, 27, 28, 31, 42, -6, 9000})
            QTest::addRow("unknown %d", nCommand) << nCommand << Asker::MainPage << false;
    }

    void whoMayAsk()
    {
        QFETCH(int, command);
        QFETCH(Asker, asker);
        QFETCH(bool, allowed);
        QCOMPARE(Commands::MayAsk(command, asker), allowed);
    }

    // Each command once, each with someone who may ask and a description,
    // and the one found by number is its own.
    void tableIsWellFormed()
    {
        QSet<int> seen;
        for (const Commands::Rule& rule : Commands::Table()) {
            const int nCommand = int(rule.command);
            QVERIFY2(!seen.contains(nCommand), qPrintable(QString::number(nCommand)));
            seen.insert(nCommand);
            QVERIFY(rule.askers != 0);
            QVERIFY(rule.what && *rule.what);
            QCOMPARE(Commands::Find(nCommand), &rule);
            // Whoever carries it out has the function that does it.
            QCOMPARE(rule.window != nullptr, rule.doer != Commands::Doer::MainFrame);
            QCOMPARE(rule.shell != nullptr, rule.doer != Commands::Doer::Window);
        }
        QCOMPARE(seen.size(), 25);
    }

    // Every command the main frame carries out for a page is one that only
    // pages of frames, or the server, may ask for, except the balloon: a
    // pop-up's page reaches the main frame with nothing else.
    void popupReachesTheMainFrameOnlyWithABalloon()
    {
        for (const Commands::Rule& rule : Commands::Table()) {
            if (rule.doer == Commands::Doer::MainFrame && (rule.askers & unsigned(Asker::PopupPage)))
                QCOMPARE(rule.command, Command::Balloon);
        }
    }

    // Every row, asked by everyone: a page's window runs the row's own
    // handler once when that page may ask and the window has a part in it,
    // and hands the rest of what it may ask on; the shell runs the row's
    // own handler once for a sender who may ask. Whoever may not ask gets
    // nothing run.
    void everyRowRunsItsHandler()
    {
        for (const Commands::Rule& rule : Commands::Table()) {
            for (Asker asker : kAskers) {
                const QByteArray what = QByteArray::number(int(rule.command)) + " asked by "
                                        + QByteArray::number(unsigned(asker));
                const bool bMay = (rule.askers & unsigned(asker)) != 0;
                if (asker != Asker::Server) {
                    WindowRecorder window;
                    Packet packet = CommandPacket(int(rule.command));
                    const Commands::Outcome outcome = Commands::RunInWindow(packet, asker, window);
                    if (!bMay) {
                        QVERIFY2(outcome == Commands::Outcome::Refused && window.ran.empty(), what);
                    } else if (rule.window) {
                        QVERIFY2(outcome == Commands::Outcome::Done, what);
                        QVERIFY2(window.ran == std::vector<WindowHandler>{rule.window}, what);
                    } else {
                        QVERIFY2(outcome == Commands::Outcome::ForShell && window.ran.empty(), what);
                    }
                }
                ShellRecorder shell;
                const bool bRan = Commands::RunInShell(CommandPacket(int(rule.command)), {asker, nullptr}, shell);
                const bool bShellRuns = bMay && rule.shell;
                QVERIFY2(bRan == bShellRuns, what);
                QVERIFY2(shell.ran == (bShellRuns ? std::vector<ShellHandler>{rule.shell} : std::vector<ShellHandler>{}),
                         what);
            }
        }
    }

    // A number outside the table, or none, runs nothing for anyone.
    void nothingOutsideTheTableRuns()
    {
        QStringList texts{QStringLiteral("<PKT><GBN>9000</GBN></PKT>"),
                          QStringLiteral("<PKT><GBN>9000</GBN><CMD>x</CMD></PKT>")};
        for (int nCommand : {0, 4, 5, 7, 8, 9, 27, 28, 31, 39, 42, -1, -6, 9000, 1 << 20})
            texts.append(CommandPacket(nCommand).GetText());
        for (const QString& strText : std::as_const(texts)) {
            for (Asker asker : kAskers) {
                Packet packet(strText);
                WindowRecorder window;
                ShellRecorder shell;
                QVERIFY2(Commands::RunInWindow(packet, asker, window) == Commands::Outcome::Refused, qPrintable(strText));
                QVERIFY2(!Commands::RunInShell(packet, {asker, nullptr}, shell), qPrintable(strText));
                QVERIFY(window.ran.empty() && shell.ran.empty());
            }
        }
    }
};

QTEST_APPLESS_MAIN(CommandsTest)
#include "CommandsTest.moc"
