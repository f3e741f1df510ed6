// How the downloads a page starts make bursts: what reaches the program of
// a page's downloads, at the times they reach it.

#include "web/DownloadBurst.h"

#include <QTest>

Q_DECLARE_METATYPE(QList<qint64>)

class DownloadBurstTest : public QObject
{
    Q_OBJECT

    static QList<qint64> Evenly(int nCount, qint64 nStartMs, qint64 nGapMs)
    {
        QList<qint64> times;
        for (int i = 0; i < nCount; ++i)
            times.append(nStartMs + i * nGapMs);
        return times;
    }

private Q_SLOTS:
    void news_data()
    {
        QTest::addColumn<QList<qint64>>("times");
        // Which of the downloads (by index) brings news, and which.
        QTest::addColumn<QString>("expected");
        // What the engine lets through of a page's 200 at once.
        QTest::newRow("ten at once") << Evenly(10, 0, 2) << QStringLiteral("5:many 9:limit");
        QTest::newRow("a handful at once") << Evenly(5, 0, 2) << QString();
        QTest::newRow("six at once") << Evenly(6, 0, 2) << QStringLiteral("5:many");
        QTest::newRow("one a second") << Evenly(20, 0, 1000) << QString();
        // Each close to the one before: one burst, though longer than a second.
        QTest::newRow("a chain") << Evenly(10, 0, 900) << QStringLiteral("5:many 9:limit");
        // Told once a page: a second burst brings nothing.
        QTest::newRow("two bursts") << Evenly(10, 0, 2) + Evenly(10, 5000, 2) << QStringLiteral("5:many 9:limit");
        // A first burst of six, a second that reaches the limit.
        QTest::newRow("limit later") << Evenly(6, 0, 2) + Evenly(10, 5000, 2) << QStringLiteral("5:many 15:limit");
        // A pause breaks a run of many into bursts of a handful.
        QTest::newRow("handfuls apart") << Evenly(5, 0, 2) + Evenly(5, 2000, 2) + Evenly(5, 4000, 2) << QString();
    }
    void news()
    {
        QFETCH(QList<qint64>, times);
        QFETCH(QString, expected);
        DownloadBurst burst;
        QStringList news;
        for (int i = 0; i < times.size(); ++i) {
            switch (burst.Count(times.at(i))) {
            case DownloadBurst::News::ManyAtOnce:
                news.append(QStringLiteral("%1:many").arg(i));
                break;
            case DownloadBurst::News::EngineLimitReached:
                news.append(QStringLiteral("%1:limit").arg(i));
                break;
            case DownloadBurst::News::None:
                break;
            }
        }
        QCOMPARE(news.join(QLatin1Char(' ')), expected);
    }
};

QTEST_APPLESS_MAIN(DownloadBurstTest)
#include "DownloadBurstTest.moc"
