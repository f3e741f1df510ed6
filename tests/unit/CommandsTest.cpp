// The table of who may ask for which command.

#include "packet/Commands.h"

#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(Asker)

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
            QVERIFY2(!seen.contains(rule.nCommand), qPrintable(QString::number(rule.nCommand)));
            seen.insert(rule.nCommand);
            QVERIFY(rule.askers != 0);
            QVERIFY(rule.pszWhat && *rule.pszWhat);
            QCOMPARE(Commands::Find(rule.nCommand), &rule);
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
                QCOMPARE(rule.nCommand, 26);
        }
    }
};

QTEST_APPLESS_MAIN(CommandsTest)
#include "CommandsTest.moc"
