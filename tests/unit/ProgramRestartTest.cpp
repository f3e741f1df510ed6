// When the program may start itself again after its web engine lost the
// means to start page processes: not twice within ten minutes.

#include "app/ProgramRestart.h"

#include <QTest>

class ProgramRestartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void allowed_data()
    {
        const qint64 nNow = 1'800'000'000;
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("none yet") << nNow << qint64(0) << true;
        QTest::newRow("a minute ago") << nNow << nNow - 60 << false;
        QTest::newRow("just under ten minutes") << nNow << nNow - 599 << false;
        QTest::newRow("ten minutes") << nNow << nNow - 600 << true;
        QTest::newRow("an hour ago") << nNow << nNow - 3600 << true;
        // The clock was set back: the time of the last one says nothing.
        QTest::newRow("in the future") << nNow << nNow + 60 << true;
    }
    void allowed()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, last);
        QFETCH(bool, allowed);
        QCOMPARE(ProgramRestart::Allowed(now, last), allowed);
    }
};

QTEST_APPLESS_MAIN(ProgramRestartTest)
#include "ProgramRestartTest.moc"
