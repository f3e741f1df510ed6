// A window that a page of the real program opens with window.open, read from
// outside with the X tools under a real window manager: its frame's corner
// where the page asked and its page's area of the size asked, kept within the
// work area; the page's title and the program's icon on the X window; Ctrl+W
// typed at the keyboard closes it and nothing else.

#include "PushedProgram.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QCoreApplication>
#include <algorithm>
#include <QRegularExpression>
#include <QTest>

using namespace X11Tools;

namespace {

// The window manager's frame around a window: left, right, top, bottom.
QMargins FrameExtents(quint64 nWindow)
{
    const QStringList numbers = Property(nWindow, QStringLiteral("_NET_FRAME_EXTENTS")).split(QLatin1Char(','));
    if (numbers.size() != 4)
        return {};
    return QMargins(numbers[0].trimmed().toInt(), numbers[2].trimmed().toInt(), numbers[1].trimmed().toInt(),
                    numbers[3].trimmed().toInt());
}

// The page's area on the screen as xwininfo reads it: xdotool's geometry
// counts a window manager's frame once more.
QRect ClientArea(quint64 nWindow)
{
    const QString out = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(nWindow)});
    const auto value = [&](const QString& strName) {
        const QRegularExpressionMatch match = QRegularExpression(strName + QStringLiteral(":\\s*(-?\\d+)")).match(out);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    return QRect(value(QStringLiteral("Absolute upper-left X")), value(QStringLiteral("Absolute upper-left Y")),
                 value(QStringLiteral("Width")), value(QStringLiteral("Height")));
}

} // namespace

class PlainWindowDesktopTest : public QObject
{
    Q_OBJECT

    PushedProgram m_program;

    // Has a frame of the program open opener.html, which opens plain.html
    // with these features; plain.html then takes the title. The window once
    // it carries the title, else 0.
    quint64 OpenPlainWindow(const QString& strFrame, const QString& strFeatures, const QString& strTitle)
    {
        // The program completes the packet's address itself: it is given
        // unencoded, in plain letters.
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>%1</DLGTIT>"
                                      "<URL>%2opener.html?features=%3&title=%4</URL><RELAY>1</RELAY></PKT>")
                           .arg(strFrame, m_program.Pages().BaseUrl(), strFeatures, strTitle));
        return WaitForWindow(m_program.Pid(), QLatin1Char('^') + strTitle + QLatin1Char('$'), 30000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_program.Start(), m_program.Output().constData()); }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    void placeAndSize_data()
    {
        QTest::addColumn<QString>("features");
        QTest::addColumn<QRect>("asked");  // the frame's corner and the page's area
        QTest::addColumn<bool>("asAsked");
        QTest::newRow("as asked") << QStringLiteral("left=200,top=150,width=500,height=350")
                                  << QRect(200, 150, 500, 350) << true;
        QTest::newRow("past the bottom right") << QStringLiteral("left=1100,top=700,width=500,height=350")
                                               << QRect(1100, 700, 500, 350) << false;
    }
    void placeAndSize()
    {
        QFETCH(QString, features);
        QFETCH(QRect, asked);
        QFETCH(bool, asAsked);
        const QString strTitle = QStringLiteral("plain-%1").arg(asAsked);
        const quint64 nWindow = OpenPlainWindow(QStringLiteral("opener-%1").arg(asAsked), features, strTitle);
        QVERIFY2(nWindow, m_program.Output().constData());
        // Framed and placed: the frame is there once the window manager has
        // drawn it, and the window may move once more after that.
        QMargins frame;
        QRect client;
        const QRect work = WorkArea();
        const auto placed = [&] {
            const QRect outer = client.marginsAdded(frame);
            return client.size() == asked.size() && (asAsked ? outer.topLeft() == asked.topLeft() : work.contains(outer));
        };
        const bool bPlaced = Poll([&] {
            frame = FrameExtents(nWindow);
            client = ClientArea(nWindow);
            return !frame.isNull() && placed();
        }, 15000);
        QVERIFY2(bPlaced, qPrintable(QStringLiteral("page area (%1, %2, %3 x %4), frame %5 %6 %7 %8, work area %9 x %10")
                                         .arg(client.x()).arg(client.y()).arg(client.width()).arg(client.height())
                                         .arg(frame.left()).arg(frame.top()).arg(frame.right()).arg(frame.bottom())
                                         .arg(work.width()).arg(work.height()) + QString::fromUtf8(m_program.Output())));
        QCOMPARE(Property(nWindow, QStringLiteral("_NET_WM_NAME")), QStringLiteral("\"%1\"").arg(strTitle));
        // The program's icon, 32 × 32 and larger among its sizes.
        const QList<QSize> icons = IconSizes(nWindow);
        QVERIFY2(std::any_of(icons.begin(), icons.end(), [](const QSize& size) { return size.width() >= 32 && size.height() >= 32; }),
                 qPrintable(QStringLiteral("%1 icons").arg(icons.size())));
    }

    // Ctrl+W at the keyboard closes the window a page opened; its opener
    // and the main window stay, and so does the program.
    void ctrlWCloses()
    {
        const QString strTitle = QStringLiteral("plain-closing");
        const quint64 nWindow = OpenPlainWindow(QStringLiteral("opener-close"), QStringLiteral("left=300,top=200,width=400,height=300"),
                                                strTitle);
        QVERIFY2(nWindow, m_program.Output().constData());
        QVERIFY(PressKey(nWindow, QStringLiteral("ctrl+w")));
        QVERIFY(Poll([&] { return VisibleWindows(m_program.Pid(), QLatin1Char('^') + strTitle + QLatin1Char('$')).isEmpty(); },
                     10000));
        QCOMPARE(VisibleWindows(m_program.Pid(), QStringLiteral("^opener-close$")).size(), 1);
        QCOMPARE(m_program.Process().Process().state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(PlainWindowDesktopTest)
#include "PlainWindowDesktopTest.moc"
