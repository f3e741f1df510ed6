// Where frames go: a new frame from its packet, the frame a page opens beside
// its own, a linked frame following its parent, a page's geometry request.

#include "browser/FrameGeometry.h"
#include "packet/Packet.h"

#include <QTest>

Q_DECLARE_METATYPE(WinRect)
using OptRect = std::optional<WinRect>;
Q_DECLARE_METATYPE(OptRect)

namespace {
// 1920 x 1080 with a 40-pixel panel at the bottom.
constexpr WinRect kWork{0, 0, 1920, 1040};
// A second screen to its right, 1280 x 1024 with a 30-pixel panel at its top.
constexpr WinRect kSecondWork{1920, 30, 3200, 1054};
}

class FrameGeometryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void creation_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("chatStored");  // chat profile holds 50, 60, 1300, 800
        QTest::addColumn<WinRect>("rect");
        QTest::newRow("no geometry: centred default") << "<PKT></PKT>" << 3 << false
                                                      << WinRect{360, 135, 1560, 905};
        QTest::newRow("given geometry") << "<PKT><XX>10</XX><YY>20</YY><WW>1300</WW><HH>900</HH></PKT>" << 3
                                        << false << WinRect{10, 20, 1310, 920};
        QTest::newRow("negative XX") << "<PKT><XX>-1</XX><YY>20</YY><WW>500</WW></PKT>" << 3 << false
                                     << WinRect{360, 135, 1560, 905};
        QTest::newRow("negative YY") << "<PKT><XX>5</XX><YY>-3</YY></PKT>" << 3 << false
                                     << WinRect{360, 135, 1560, 905};
        QTest::newRow("YY below the work area") << "<PKT><XX>5</XX><YY>1041</YY></PKT>" << 3 << false
                                                << WinRect{360, 135, 1560, 905};
        QTest::newRow("YY at the bottom is kept") << "<PKT><XX>5</XX><YY>1040</YY></PKT>" << 3 << false
                                                  << WinRect{5, 1040, 1205, 1810};
        QTest::newRow("huge XX is kept") << "<PKT><XX>99999</XX><YY>0</YY></PKT>" << 3 << false
                                         << WinRect{99999, 0, 101199, 770};
        QTest::newRow("type 2 takes the stored chat geometry")
            << "<PKT><XX>10</XX><YY>20</YY></PKT>" << 2 << true << WinRect{50, 60, 1350, 860};
        QTest::newRow("type 2 without stored geometry uses the packet")
            << "<PKT><XX>10</XX><YY>20</YY></PKT>" << 2 << false << WinRect{10, 20, 1210, 790};
        QTest::newRow("type 3 ignores the chat geometry") << "<PKT><XX>10</XX><YY>20</YY></PKT>" << 3 << true
                                                          << WinRect{10, 20, 1210, 790};
    }

    void creation()
    {
        QFETCH(QString, packet);
        QFETCH(int, type);
        QFETCH(bool, chatStored);
        const FrameGeometry::ChatProfile chat = [&](const QString& strEntry, int nDefault) {
            if (!chatStored)
                return nDefault;
            static const QHash<QString, int> stored{{"XX", 50}, {"YY", 60}, {"WW", 1300}, {"HH", 800}};
            return stored.value(strEntry, nDefault);
        };
        QTEST(FrameGeometry::Creation(Packet(packet), WindowKind(type), kWork, chat), "rect");
    }

    void centringTruncatesTowardZero()
    {
        // A work area narrower than the default gives a negative half, cut toward zero.
        const WinRect small{0, 0, 1199, 771};
        QCOMPARE(FrameGeometry::Creation(Packet(QStringLiteral("<PKT></PKT>")), WindowKind::Ordinary, small, {}),
                 (WinRect{0, 0, 1200, 770}));
        const WinRect odd{0, 0, 1921, 1041};
        QCOMPARE(FrameGeometry::Creation(Packet(QStringLiteral("<PKT></PKT>")), WindowKind::Ordinary, odd, {}),
                 (WinRect{360, 135, 1560, 905}));
    }

    // A new frame over the window that asked for it never covers that window
    // exactly, and stays in the work area.
    void offsetFrom_data()
    {
        QTest::addColumn<WinRect>("opener");
        QTest::addColumn<WinRect>("own");
        QTest::addColumn<WinRect>("rect");
        QTest::newRow("room below and to the right")
            << WinRect{360, 135, 1560, 905} << WinRect{0, 0, 1200, 770} << WinRect{392, 167, 1592, 937};
        QTest::newRow("at the bottom-right corner: up and to the left")
            << WinRect{720, 270, 1920, 1040} << WinRect{0, 0, 1200, 770} << WinRect{688, 238, 1888, 1008};
        QTest::newRow("a smaller frame over a larger window")
            << WinRect{0, 0, 1920, 1040} << WinRect{0, 0, 400, 300} << WinRect{32, 32, 432, 332};
        // As on a screen barely taller than a frame: no room either way down,
        // the frame stays in the height, and is still set off across.
        QTest::newRow("no room on one axis")
            << WinRect{40, 0, 1240, 1040} << WinRect{0, 0, 1200, 1040} << WinRect{72, 0, 1272, 1040};
        QTest::newRow("opener off to the left: inside")
            << WinRect{-900, 100, 300, 870} << WinRect{0, 0, 1200, 770} << WinRect{0, 132, 1200, 902};
        QTest::newRow("larger than the work area: cut to it")
            << WinRect{0, 0, 1920, 1040} << WinRect{0, 0, 2500, 1200} << WinRect{0, 0, 1920, 1040};
        // The frame is made in the middle of the primary screen; the window
        // that asked is on the second one, to the right.
        QTest::newRow("on the second screen: stays there")
            << WinRect{2000, 200, 3200, 970} << WinRect{360, 135, 1560, 905} << WinRect{1968, 232, 3168, 1002};
    }

    void offsetFrom()
    {
        QFETCH(WinRect, opener);
        QFETCH(WinRect, own);
        QTEST(FrameGeometry::OffsetFrom(opener, own, {kWork, kSecondWork}), "rect");
    }

    void givesPlace_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<bool>("gives");
        QTest::newRow("none") << "<PKT><WW>400</WW><HH>300</HH></PKT>" << false;
        QTest::newRow("XX") << "<PKT><XX>0</XX></PKT>" << true;
        QTest::newRow("YY") << "<PKT><YY>10</YY></PKT>" << true;
        QTest::newRow("empty tags") << "<PKT><XX></XX><YY></YY></PKT>" << false;
    }

    void givesPlace()
    {
        QFETCH(QString, packet);
        QTEST(FrameGeometry::GivesPlace(Packet(packet)), "gives");
    }

    // A remembered window rectangle, on the screens there are now: the
    // primary one (1920 x 1040 above its panel) and one to its right
    // (1280 x 1024, a panel of 30 at its top).
    void keptInside_data()
    {
        QTest::addColumn<WinRect>("stored");
        QTest::addColumn<WinRect>("rect");
        QTest::newRow("inside: unchanged") << WinRect{50, 30, 1250, 800} << WinRect{50, 30, 1250, 800};
        QTest::newRow("over the bottom panel: up")
            << WinRect{100, 500, 1300, 1270} << WinRect{100, 270, 1300, 1040};
        QTest::newRow("partly off the left") << WinRect{-300, 10, 900, 780} << WinRect{0, 10, 1200, 780};
        QTest::newRow("mostly on the second screen: into its area")
            << WinRect{2000, 0, 3200, 770} << WinRect{2000, 30, 3200, 800};
        QTest::newRow("off to the right of every screen: the primary's")
            << WinRect{5000, 40, 6200, 810} << WinRect{720, 40, 1920, 810};
        QTest::newRow("far below every screen: the primary's")
            << WinRect{100, 3000, 1300, 3770} << WinRect{100, 270, 1300, 1040};
        QTest::newRow("larger than the screen it is on: cut to it")
            << WinRect{1920, 0, 3500, 1200} << WinRect{1920, 30, 3200, 1054};
    }

    void keptInside()
    {
        QFETCH(WinRect, stored);
        const QList<WinRect> areas{kWork, kSecondWork};
        QTEST(FrameGeometry::KeptInside(stored, areas), "rect");
    }

    void maxTrackHeight_data()
    {
        QTest::addColumn<OptRect>("taskbar");
        QTest::addColumn<int>("height");
        QTest::newRow("panel at the bottom") << OptRect(WinRect{0, 1040, 1920, 1080}) << 1040;
        QTest::newRow("no panel") << OptRect() << 1080;
        QTest::newRow("panel at the top leaves the screen") << OptRect(WinRect{0, 0, 1920, 30}) << 1080;
        QTest::newRow("panel on the right") << OptRect(WinRect{1880, 0, 1920, 1080}) << 1080;
    }

    void maxTrackHeight()
    {
        QFETCH(OptRect, taskbar);
        QTEST(FrameGeometry::MaxTrackHeight(WinRect{0, 0, 1920, 1080}, taskbar), "height");
    }

    void linkedChild_data()
    {
        QTest::addColumn<WinRect>("frame");
        QTest::addColumn<WinRect>("child");
        QTest::addColumn<WinRect>("movedFrame");
        QTest::addColumn<bool>("move");
        QTest::newRow("room on the right") << WinRect{0, 100, 600, 900} << WinRect{600, 100, 1200, 900}
                                           << WinRect{0, 100, 600, 900} << true;
        QTest::newRow("near the right edge: both shift left")
            << WinRect{1000, 50, 1600, 850} << WinRect{1320, 50, 1920, 850} << WinRect{720, 50, 1320, 850} << true;
        QTest::newRow("exactly fits") << WinRect{720, 0, 1320, 800} << WinRect{1320, 0, 1920, 800}
                                      << WinRect{720, 0, 1320, 800} << true;
        QTest::newRow("frame would leave on the left: it stays")
            << WinRect{500, 0, 1700, 770} << WinRect{720, 0, 1920, 770} << WinRect{-480, 0, 720, 770} << false;
    }

    void linkedChild()
    {
        QFETCH(WinRect, frame);
        const FrameGeometry::Beside beside = FrameGeometry::LinkedChild(frame, kWork);
        QTEST(beside.child, "child");
        QTEST(beside.frame, "movedFrame");
        QTEST(beside.moveFrame, "move");
    }

    void followParent_data()
    {
        QTest::addColumn<WinRect>("parent");
        QTest::addColumn<WinRect>("own");
        QTest::addColumn<OptRect>("moved");
        QTest::newRow("to the parent's right edge, same size")
            << WinRect{100, 200, 700, 800} << WinRect{0, 0, 300, 400} << OptRect(WinRect{700, 200, 1000, 600});
        QTest::newRow("corner would leave the desktop")
            << WinRect{1500, 0, 1800, 400} << WinRect{0, 0, 300, 400} << OptRect();
        // The desktop's right edge itself lies outside it.
        QTest::newRow("corner on the right edge") << WinRect{1520, 0, 1620, 400} << WinRect{0, 0, 300, 400}
                                                  << OptRect();
        QTest::newRow("corner just inside") << WinRect{1519, 0, 1619, 400} << WinRect{0, 0, 300, 400}
                                            << OptRect(WinRect{1619, 0, 1919, 400});
    }

    void followParent()
    {
        QFETCH(WinRect, parent);
        QFETCH(WinRect, own);
        QTEST(FrameGeometry::FollowParent(parent, own, WinRect{0, 0, 1920, 1080}), "moved");
    }

    void requested_data()
    {
        QTest::addColumn<QString>("packet");
        QTest::addColumn<bool>("logout");
        QTest::addColumn<WinRect>("rect");
        QTest::newRow("missing tags keep the frame") << "<PKT></PKT>" << false << WinRect{100, 100, 1300, 870};
        QTest::newRow("only XX") << "<PKT><XX>5</XX></PKT>" << false << WinRect{5, 100, 1205, 870};
        QTest::newRow("all four") << "<PKT><XX>1</XX><YY>2</YY><WW>3</WW><HH>4</HH></PKT>" << false
                                  << WinRect{1, 2, 4, 6};
        QTest::newRow("logout: bottom-right 400 x 600") << "<PKT></PKT>" << true << WinRect{1520, 440, 1920, 1040};
        QTest::newRow("logout with geometry") << "<PKT><XX>0</XX><YY>0</YY></PKT>" << true
                                              << WinRect{0, 0, 400, 600};
    }

    void requested()
    {
        QFETCH(QString, packet);
        QFETCH(bool, logout);
        QTEST(FrameGeometry::Requested(Packet(packet), WinRect{100, 100, 1300, 870}, kWork, logout), "rect");
    }
};

QTEST_APPLESS_MAIN(FrameGeometryTest)
#include "FrameGeometryTest.moc"
