// Where a window a page opened with window.open goes: the page's corner and
// the size of its area, kept within the screen's available area, with room
// for the frame the window manager draws, and never smaller than a minimum.

#include "web/PlainWindow.h"

#include <QTest>

class PlainWindowPlacementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placed_data()
    {
        // A second screen right of a first one, with a 40-pixel panel at its bottom.
        const QRect available(1920, 0, 1280, 984);
        const QMargins none;
        const QMargins frame(4, 24, 4, 4);
        QTest::addColumn<QRect>("requested");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("placed");
        QTest::newRow("as asked") << QRect(2000, 100, 400, 300) << available << none << QRect(2000, 100, 400, 300);
        QTest::newRow("as asked, framed") << QRect(2000, 100, 400, 300) << available << frame << QRect(2000, 100, 400, 300);
        QTest::newRow("left of the screen") << QRect(100, 100, 400, 300) << available << none << QRect(1920, 100, 400, 300);
        QTest::newRow("past the right edge, framed") << QRect(3000, 100, 400, 300) << available << frame
                                                     << QRect(3200 - 408, 100, 400, 300);
        QTest::newRow("over the panel, framed") << QRect(2000, 900, 400, 300) << available << frame
                                                << QRect(2000, 984 - 328, 400, 300);
        QTest::newRow("above the top") << QRect(2000, -50, 400, 300) << available << none << QRect(2000, 0, 400, 300);
        QTest::newRow("tiny") << QRect(2000, 100, 10, 1) << available << none << QRect(2000, 100, 100, 100);
        QTest::newRow("wider than the screen") << QRect(2000, 100, 3000, 300) << available << none
                                               << QRect(1920, 100, 1280, 300);
        QTest::newRow("larger than the screen, framed") << QRect(0, 0, 3000, 2000) << available << frame
                                                        << QRect(1920, 0, 1272, 956);
        // A screen too small for the minimum: the screen wins.
        QTest::newRow("screen below the minimum") << QRect(0, 0, 300, 300) << QRect(0, 0, 80, 60) << none
                                                  << QRect(0, 0, 80, 60);
    }
    void placed()
    {
        QFETCH(QRect, requested);
        QFETCH(QRect, available);
        QFETCH(QMargins, frame);
        QFETCH(QRect, placed);
        QCOMPARE(PlainWindow::Placed(requested, available, frame), placed);
    }
};

QTEST_APPLESS_MAIN(PlainWindowPlacementTest)
#include "PlainWindowPlacementTest.moc"
