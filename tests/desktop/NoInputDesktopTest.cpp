// The real program in its own process on a desktop with a compositor, and
// nobody touching anything: the pointer is parked away from its windows and
// no input event is sent. What the server and the pages ask for must still
// reach the screen: the pop-up's fade, its slide and its close, a frame's
// opacity, always-on-top. Everything is read from outside, with the X tools,
// so the program's event loop gets no help from the test.

#include "PushedProgram.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <optional>
#include <set>

using namespace X11Tools;

namespace {

constexpr quint32 kOpaque = 0xffffffffu;
// What the program shows as 20 percent, the faintest a window may be.
constexpr quint32 kFaintest = quint32(51.0 / 255.0 * kOpaque + 0.5);

QString Text(std::optional<quint32> level)
{
    return level ? QString::number(*level) : QStringLiteral("unreadable");
}

QString Levels(const std::set<quint32>& levels)
{
    QStringList texts;
    for (quint32 n : levels)
        texts.append(QString::number(n * 100.0 / kOpaque, 'f', 1) + QLatin1Char('%'));
    return texts.join(QStringLiteral(", "));
}

// A pop-up seen from outside. Its X window is made anew once, when its page
// arrives (the web view needs a window that can show GL content), so a window
// that has gone is looked up again by its title.
class PopupWindow
{
public:
    PopupWindow(qint64 nPid, const QString& strTitle) : m_pid(nPid), m_title(strTitle) {}

    // As soon as it is mapped: the fade has begun by then.
    bool Find(int nTimeoutMs)
    {
        // Kept once seen: a later search can fail while windows come and go.
        bool bFound = false;
        WaitFor([&] { return bFound = bFound || FindAgain(); }, nTimeoutMs);
        return bFound;
    }

    std::optional<quint32> Opacity()
    {
        std::optional<quint32> level = X11Tools::Opacity(m_window);
        if (!level && FindAgain())
            level = X11Tools::Opacity(m_window);
        return level;
    }

    std::optional<QRect> Place()
    {
        if (!Exists() && !FindAgain())
            return std::nullopt;
        return Geometry(m_window);
    }

private:
    bool Exists() const
    {
        return !Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(m_window)}).isEmpty();
    }

    bool FindAgain()
    {
        const QList<quint64> windows = VisibleWindows(m_pid, m_title);
        if (windows.size() != 1)
            return false;
        m_window = windows.front();
        return true;
    }

    qint64 m_pid;
    QString m_title;
    quint64 m_window = 0;
};

} // namespace

class NoInputDesktopTest : public QObject
{
    Q_OBJECT

    PushedProgram m_program;
    quint64 m_mainWindow = 0;

    void Push(const QString& strPacket) { m_program.Push(strPacket); }

    QString Popup(const QString& strTitle, const QString& strTags) const
    {
        return QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>%1popup.html</URL><DLGTIT>%2</DLGTIT>%3</PKT>")
            .arg(m_program.Pages().BaseUrl(), strTitle, strTags);
    }


private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_program.Start(), m_program.Output().constData());
        m_mainWindow = m_program.MainWindow();
        // Away from every window of the program, and then left alone.
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("300")});
        QVERIFY(!Geometry(m_mainWindow).contains(5, 300));
    }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    // A default alarm fades in over a second in steps the compositor sees,
    // ends opaque, and closes by itself three seconds later.
    void popupFadesInAndClosesOnScreen()
    {
        Push(Popup(QStringLiteral("fade"), QString()));
        PopupWindow popup(m_program.Pid(), QStringLiteral("^fade$"));
        QVERIFY(popup.Find(15000));

        // Every level it takes from its first sight on counts, until it is
        // opaque after having been faint.
        std::set<quint32> levels;
        bool bMidShot = false;
        const bool bOpaque = Poll([&] {
            const std::optional<quint32> level = popup.Opacity();
            if (!level)
                return false;
            levels.insert(*level);
            if (!bMidShot && *level > kOpaque / 2 && *level < kOpaque) {
                Screenshot(QStringLiteral("popup-mid-fade"));
                bMidShot = true;
            }
            return *level == kOpaque && *levels.begin() < kOpaque;
        }, 5000);
        QVERIFY2(bOpaque, qPrintable(QStringLiteral("levels seen: ") + Levels(levels)));
        Screenshot(QStringLiteral("popup-opaque"));
        std::set<quint32> between;
        for (quint32 n : levels) {
            if (n > kFaintest && n < kOpaque)
                between.insert(n);
        }
        QVERIFY2(between.size() >= 4, qPrintable(QStringLiteral("levels seen: ") + Levels(levels)));

        QVERIFY2(WaitFor([&] { return VisibleWindows(m_program.Pid(), QStringLiteral("^fade$")).isEmpty(); },
                         8000), "the pop-up did not close by itself");
    }

    // An alarm that slides in from the right is seen at several places on
    // its way into the corner.
    void popupSlidesInOnScreen()
    {
        const QRect work = WorkArea();
        const QPoint corner(work.x() + work.width() - 220, work.y() + work.height() - 180);
        Push(Popup(QStringLiteral("slide"), QStringLiteral("<ANIM>3</ANIM><CLOSESEC>1</CLOSESEC>")));
        PopupWindow popup(m_program.Pid(), QStringLiteral("^slide$"));
        QVERIFY(popup.Find(15000));

        std::set<int> lefts;
        const bool bArrived = Poll([&] {
            const std::optional<QRect> place = popup.Place();
            if (place)
                lefts.insert(place->x());
            return place && place->topLeft() == corner;
        }, 5000);
        QVERIFY2(bArrived, qPrintable(QStringLiteral("%1 places seen").arg(lefts.size())));
        QVERIFY2(lefts.size() >= 4, qPrintable(QStringLiteral("%1 places seen").arg(lefts.size())));
    }

    // The page asks for its window's opacity because a packet arrived: the
    // change reaches the compositor at once, both ways.
    void frameOpacityReachesTheScreen()
    {
        Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>21</CMD><V>50</V><RELAY>1</RELAY></PKT>"));
        std::optional<quint32> level;
        const auto isHalf = [&] {
            level = Opacity(m_mainWindow);
            return level && qAbs(double(*level) / kOpaque - 127.0 / 255.0) < 0.01;
        };
        QVERIFY2(Poll(isHalf, 3000), qPrintable(Text(level)));
        Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>21</CMD><V>100</V><RELAY>1</RELAY></PKT>"));
        QVERIFY2(Poll([&] { return (level = Opacity(m_mainWindow)) == kOpaque; }, 3000), qPrintable(Text(level)));
    }

    // The server switches always-on-top: the window manager learns it at once.
    void alwaysOnTopReachesTheWindowManager()
    {
        Push(QStringLiteral("<PKT><GBN>7502</GBN><TOP>ON</TOP></PKT>"));
        QVERIFY2(Poll([&] { return HasState(m_mainWindow, "_NET_WM_STATE_ABOVE"); }, 3000),
                 qPrintable(Property(m_mainWindow, QStringLiteral("_NET_WM_STATE"))));
        Push(QStringLiteral("<PKT><GBN>7502</GBN><TOP>OFF</TOP></PKT>"));
        QVERIFY2(Poll([&] { return !HasState(m_mainWindow, "_NET_WM_STATE_ABOVE"); }, 3000),
                 qPrintable(Property(m_mainWindow, QStringLiteral("_NET_WM_STATE"))));
    }
};

QTEST_GUILESS_MAIN(NoInputDesktopTest)
#include "NoInputDesktopTest.moc"
