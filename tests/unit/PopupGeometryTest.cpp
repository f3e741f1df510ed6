// Where an alarm pop-up goes: its place from the packet, where it is made and
// where its appearance starts, every step of the appearance, and the
// companion window of a chat pop-up.

#include "browser/PopupGeometry.h"
#include "packet/Packet.h"

#include <QHash>
#include <QTest>

Q_DECLARE_METATYPE(WinRect)

// How a failed comparison shows a rectangle.
char* toString(const WinRect& r)
{
    return QTest::toString(QStringLiteral("(%1, %2)-(%3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}

namespace {
// 1920 x 1080 with a 40-pixel panel at the bottom.
constexpr WinRect kWork{0, 0, 1920, 1040};
// The default pop-up in that work area's corner.
constexpr WinRect kCorner{1700, 860, 1920, 1040};
} // namespace

class PopupGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void target_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<int>("type");
        QTest::addColumn<WinRect>("work");
        QTest::addColumn<QString>("stored");  // chat profile, "XX=50 YY=60 ..."
        QTest::addColumn<WinRect>("rect");
        QTest::newRow("no tags: 220 x 180 in the corner") << "<PKT></PKT>" << 3 << kWork << "" << kCorner;
        QTest::newRow("panel on the right") << "<PKT></PKT>" << 3 << WinRect{0, 0, 1880, 1080} << ""
                                            << WinRect{1660, 900, 1880, 1080};
        QTest::newRow("top-left with a size") << "<PKT><XX>0</XX><YY>0</YY><WW>300</WW><HH>200</HH></PKT>" << 3
                                              << kWork << "" << WinRect{0, 0, 300, 200};
        QTest::newRow("the corner fits the size given") << "<PKT><WW>300</WW><HH>200</HH></PKT>" << 3 << kWork
                                                        << "" << WinRect{1620, 840, 1920, 1040};
        QTest::newRow("place off the screen is kept") << "<PKT><XX>-50</XX><YY>5000</YY></PKT>" << 3 << kWork
                                                      << "" << WinRect{-50, 5000, 170, 5180};
        QTest::newRow("chat takes the stored geometry")
            << "<PKT><XX>10</XX><YY>20</YY><WW>300</WW><HH>200</HH></PKT>" << 2 << kWork
            << "XX=50 YY=60 WW=400 HH=500" << WinRect{50, 60, 450, 560};
        QTest::newRow("chat without stored geometry uses the packet")
            << "<PKT><XX>10</XX><YY>20</YY></PKT>" << 2 << kWork << "" << WinRect{10, 20, 230, 200};
        QTest::newRow("chat with only a stored size keeps the packet's place")
            << "<PKT></PKT>" << 2 << kWork << "WW=400 HH=300" << WinRect{1700, 860, 2100, 1160};
        QTest::newRow("an alarm ignores the chat geometry") << "<PKT><XX>10</XX><YY>20</YY></PKT>" << 3 << kWork
                                                            << "XX=50 YY=60 WW=400 HH=500"
                                                            << WinRect{10, 20, 230, 200};
    }

    // The packet's place and size, by default the work area's bottom-right
    // corner; a chat pop-up's stored geometry wins, entry by entry.
    void target()
    {
        QFETCH(QString, packet);
        QFETCH(int, type);
        QFETCH(WinRect, work);
        QFETCH(QString, stored);
        QHash<QString, int> values;
        for (const QString& pair : stored.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            values.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1).toInt());
        const PopupGeometry::ChatProfile chat = [&](const QString& strEntry, int nDefault) {
            return values.value(strEntry, nDefault);
        };
        QTEST(PopupGeometry::Target(Packet(packet), WindowKind(type), work, chat), "rect");
    }

    void creationAndStart_data()
    {
        QTest::addColumn<int>("anim");
        QTest::addColumn<WinRect>("created");
        QTest::addColumn<QPoint>("start");
        QTest::newRow("fade: at its place") << 1 << kCorner << QPoint(1700, 860);
        QTest::newRow("rise: from one height below") << 2 << WinRect{1700, 1040, 1920, 1220} << QPoint(1700, 1040);
        QTest::newRow("from the right: made below, starts one width right")
            << 3 << WinRect{1700, 1040, 1920, 1220} << QPoint(1920, 860);
        QTest::newRow("unknown 0: below, and stays there") << 0 << WinRect{1700, 1040, 1920, 1220}
                                                           << QPoint(1700, 1040);
        QTest::newRow("unknown 7: below, and stays there") << 7 << WinRect{1700, 1040, 1920, 1220}
                                                           << QPoint(1700, 1040);
    }

    void creationAndStart()
    {
        QFETCH(int, anim);
        QFETCH(WinRect, created);
        QFETCH(QPoint, start);
        QCOMPARE(PopupGeometry::Creation(kCorner, anim), created);
        QCOMPARE(PopupGeometry::StartPlace(kCorner, anim, created), start);
    }

    void stepCount_data()
    {
        QTest::addColumn<int>("animTime");
        QTest::addColumn<int>("steps");
        QTest::newRow("10") << 10 << 10;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("0 is one step") << 0 << 1;
        QTest::newRow("negative is one step") << -5 << 1;
    }

    void stepCount()
    {
        QFETCH(int, animTime);
        QTEST(PopupGeometry::StepCount(animTime), "steps");
    }

    void animation_data()
    {
        QTest::addColumn<int>("anim");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QList<int>>("percents");  // step 1 to the last
        QTest::addColumn<QList<QPoint>>("places");   // empty: never moves
        QTest::newRow("fade, 10 steps") << 1 << 10 << QList<int>{20, 20, 30, 40, 50, 60, 70, 80, 90, 100}
                                        << QList<QPoint>{};
        QTest::newRow("rise, 5 steps: a fifth of the height each")
            << 2 << 5 << QList<int>{20, 40, 60, 80, 100}
            << QList<QPoint>{{1700, 1004}, {1700, 968}, {1700, 932}, {1700, 896}, {1700, 860}};
        QTest::newRow("from the right, 5 steps: a fifth of the width each")
            << 3 << 5 << QList<int>{20, 40, 60, 80, 100}
            << QList<QPoint>{{1876, 860}, {1832, 860}, {1788, 860}, {1744, 860}, {1700, 860}};
        QTest::newRow("from the right, 7 steps: cut toward zero")
            << 3 << 7 << QList<int>{20, 28, 42, 57, 71, 85, 100}
            << QList<QPoint>{{1889, 860}, {1858, 860}, {1826, 860}, {1795, 860}, {1763, 860}, {1732, 860},
                             {1700, 860}};
        QTest::newRow("rise, 1 step: in place and opaque at once") << 2 << 1 << QList<int>{100}
                                                                   << QList<QPoint>{{1700, 860}};
        QTest::newRow("fade, 1 step") << 1 << 1 << QList<int>{100} << QList<QPoint>{};
        QTest::newRow("unknown appearance fades without moving") << 9 << 3 << QList<int>{33, 66, 100}
                                                                 << QList<QPoint>{};
    }

    // Each step's opacity (step x 100 / steps, cut, never below 20) and
    // place; the last step is opaque at the target.
    void animation()
    {
        QFETCH(int, anim);
        QFETCH(int, steps);
        QFETCH(QList<int>, percents);
        QFETCH(QList<QPoint>, places);
        for (int s = 1; s <= steps; ++s) {
            const PopupGeometry::Step step = PopupGeometry::AnimationStep(kCorner, anim, s, steps);
            QCOMPARE(step.percent, percents[s - 1]);
            QCOMPARE(step.last, s == steps);
            if (places.isEmpty())
                QVERIFY2(!step.place, qPrintable(QStringLiteral("moves at step %1").arg(s)));
            else if (!step.place)
                QFAIL(qPrintable(QStringLiteral("no move at step %1").arg(s)));
            else
                QCOMPARE(*step.place, places[s - 1]);
        }
    }

    // A long appearance of a tall window: height x step does not fit 32 bits.
    void longAppearanceDoesNotOverflow()
    {
        const WinRect tall{0, 0, 100, 30000};
        const PopupGeometry::Step step = PopupGeometry::AnimationStep(tall, 2, 99999, 100000);
        QVERIFY(step.place);
        QCOMPARE(*step.place, QPoint(0, 30000 - 29999));
        QCOMPARE(step.percent, 99);
    }

    void companion_data()
    {
        QTest::addColumn<WinRect>("popup");
        QTest::addColumn<WinRect>("work");
        QTest::addColumn<WinRect>("movedPopup");
        QTest::addColumn<WinRect>("companion");
        QTest::newRow("room on the right: a pixel's gap") << WinRect{100, 100, 320, 280} << kWork
                                                          << WinRect{100, 100, 320, 280}
                                                          << WinRect{321, 100, 541, 280};
        QTest::newRow("50 pixels from the edge: both shift, the companion ends at the edge")
            << WinRect{1650, 860, 1870, 1040} << kWork << WinRect{1479, 860, 1699, 1040}
            << WinRect{1700, 860, 1920, 1040};
        QTest::newRow("just fits") << WinRect{1479, 860, 1699, 1040} << kWork << WinRect{1479, 860, 1699, 1040}
                                   << WinRect{1700, 860, 1920, 1040};
        QTest::newRow("shifts past the left edge when it must") << WinRect{50, 0, 270, 180}
                                                                << WinRect{0, 0, 300, 400}
                                                                << WinRect{-141, 0, 79, 180}
                                                                << WinRect{80, 0, 300, 180};
    }

    void companion()
    {
        QFETCH(WinRect, popup);
        QFETCH(WinRect, work);
        const PopupGeometry::Companion beside = PopupGeometry::CompanionBeside(popup, work);
        QTEST(beside.popup, "movedPopup");
        QTEST(beside.companion, "companion");
    }
};

QTEST_APPLESS_MAIN(PopupGeometryTest)
#include "PopupGeometryTest.moc"
