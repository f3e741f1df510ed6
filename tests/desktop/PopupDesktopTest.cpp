// The alarm pop-up on a real desktop (Xvfb, openbox, compositor, a tray
// panel at the bottom, PulseAudio with a null sink): where it lands, that it
// leaves the focus alone, how it fades and slides in, that it closes, that the
// page can move and size it, and that it chimes only when asked to.

#include "FixtureServer.h"
#include "PageLoad.h"
#include "PageScript.h"
#include "TestMain.h"
#include "TestTimings.h"
#include "Wait.h"
#include "X11Tools.h"

#include "app/AppSettings.h"
#include "browser/AlarmPopup.h"
#include "browser/AlarmSound.h"
#include "sound/SoundPlayer.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSoundEffect>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace X11Tools;

namespace {

constexpr QRgb kPageColour = qRgb(230, 120, 30);  // popup.html
constexpr quint32 kOpaque = 0xffffffffu;

QString Hex(QRgb c)
{
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

// The pop-up's opacity as the compositor reads it; opaque when not set.
quint32 ShownOpacity(quint64 nWindow)
{
    return X11Tools::Opacity(nWindow).value_or(kOpaque);
}

// How long the alarm's chime sounds, from the program's own sound.
int ChimeMs()
{
    QFile file(QStringLiteral(":/alarm.wav"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wav = file.readAll();
    const qsizetype nData = wav.indexOf("data");
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(wav.constData() + at); };
    const quint32 nBytesPerSecond = u32(28);
    return nData > 0 && nBytesPerSecond > 0 ? int(qint64(u32(nData + 4)) * 1000 / nBytesPerSecond) : 0;
}

bool WindowExists(quint64 nWindow)
{
    QProcess process;
    process.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(nWindow)});
    return process.waitForFinished(5000) && process.exitCode() == 0;
}

} // namespace

class PopupDesktopTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    // The window the user is working in while alarms come and go.
    std::unique_ptr<QWidget> m_pHolder;
    quint64 m_nHolder = 0;

    static AlarmPopup* Open(const QString& strTags)
    {
        return AlarmPopup::CreateFromPacket(theApp().Context(), 
            Packet(QStringLiteral("<PKT><GBN>9000</GBN><CMD>22</CMD><URL>popup.html</URL>%1</PKT>").arg(strTags)));
    }

    static void Send(AlarmPopup* pPopup, const QString& strText)
    {
        const QString strJs = QString::fromUtf8(QJsonDocument(QJsonArray{strText}).toJson(QJsonDocument::Compact));
        RunAndWait(pPopup->Browser()->page(), QStringLiteral("send(%1[0])").arg(strJs));
    }

    // The default place: 220 x 180 in the bottom-right corner of the work area.
    static QRect Corner()
    {
        const QRect work = WorkArea();
        return QRect(work.x() + work.width() - 220, work.y() + work.height() - 180, 220, 180);
    }

    static void Xdotool(const QStringList& arguments) { Run(QStringLiteral("xdotool"), arguments); }

private Q_SLOTS:
    void initTestCase()
    {
        m_server.ServeTheProgram();

        // A window with a page of its own, active: the engine is warm and
        // there is a focus to keep.
        m_pHolder = std::make_unique<QWidget>();
        m_pHolder->setWindowTitle(QStringLiteral("holder"));
        m_pHolder->setGeometry(100, 100, 500, 300);
        m_pHolder->show();
        theApp().Web()->CreateBrowser(m_pHolder.get(), m_server.BaseUrl() + QStringLiteral("colour.html"),
                                          QRect(0, 0, 500, 300));
        QVERIFY(WaitFor([&] { return !m_server.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); }, 20000));
        m_nHolder = m_pHolder->winId();
        Xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(m_nHolder)});
        ZTRY_COMPARE(ActiveWindow(), m_nHolder);
        QVERIFY2(WorkArea().height() < 800, "the tray panel shrinks the work area");
    }

    // Pop-ups open at once; their steps and their close are the program's
    // own unless a case shortens them.
    void init() { theApp().Context().SetTimings(TestTimings::QuickStart()); }

    void cleanup()
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (qobject_cast<AlarmPopup*>(pWidget))
                delete pWidget;
        }
    }

    void cleanupTestCase() { m_pHolder.reset(); }

    // The default alarm: on the panel's top edge at the right, above the
    // other windows, faint at first and opaque after about a second, without
    // taking the focus (not even when clicked), gone three seconds later.
    void defaultPopupOnTheDesktop()
    {
        const QRect corner = Corner();
        const QImage before = Screenshot(QStringLiteral("popup-before"));
        QVERIFY(!before.isNull());

        // A three-second fade rather than the default second: the page is
        // then sure to be shown half-way even on a busy machine. Place,
        // steps and the close are those of the default alarm.
        QPointer<AlarmPopup> pPopup = Open(QStringLiteral("<ANIM_TIME>30</ANIM_TIME>"));
        QList<quint32> opacities;
        QImage midFade;
        // Its X window is made anew when the page arrives: ask for the
        // current one each time.
        const auto watch = [&] {
            if (!pPopup)
                return true;
            const quint32 nOpacity = ShownOpacity(pPopup->winId());
            if (opacities.isEmpty() || opacities.last() != nOpacity)
                opacities.append(nOpacity);
            // Half-way, once the page shows inside.
            if (midFade.isNull() && nOpacity > kOpaque / 10 * 4 && nOpacity < kOpaque / 10 * 7 && pPopup->Browser()
                && !pPopup->Browser()->IsLoading())
                midFade = Screenshot(QStringLiteral("popup-mid-fade"));
            return nOpacity == kOpaque && opacities.size() > 1;
        };
        QVERIFY(Poll(watch, 10000));
        QVERIFY(pPopup);
        const quint64 nWindow = pPopup->winId();
        QElapsedTimer sinceOpaque;
        sinceOpaque.start();
        QStringList seen;
        for (quint32 n : opacities)
            seen.append(QString::number(n * 100.0 / kOpaque, 'f', 0));
        const QString strSeen = seen.join(QLatin1Char(' '));
        QVERIFY2(opacities.first() < kOpaque / 4, qPrintable(strSeen));  // 20 %
        QVERIFY2(opacities.size() >= 4, qPrintable(strSeen));            // in steps
        QVERIFY2(std::is_sorted(opacities.begin(), opacities.end()), qPrintable(strSeen));

        QCOMPARE(Geometry(nWindow), corner);
        QVERIFY(HasState(nWindow, "_NET_WM_STATE_ABOVE"));
        QCOMPARE(ActiveWindow(), m_nHolder);

        // Mid-fade the page shows blended with what lies behind it; at the
        // end it covers it.
        QVERIFY(!midFade.isNull());
        const QPoint centre = corner.center();
        const QRgb behind = before.pixel(centre);
        const QRgb blended = midFade.pixel(centre);
        QVERIFY2(!NearColour(blended, kPageColour, 20) && !NearColour(blended, behind, 20),
                 qPrintable(Hex(blended) + QLatin1Char(' ') + Hex(behind)));
        QImage opaque;
        QVERIFY(WaitFor([&] {
            opaque = Screenshot(QStringLiteral("popup-opaque"));
            return NearColour(opaque.pixel(centre), kPageColour);
        }, 5000));

        // A click on it leaves the focus where it was.
        Xdotool({QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y())});
        Xdotool({QStringLiteral("click"), QStringLiteral("1")});
        Pause(300);
        QCOMPARE(ActiveWindow(), m_nHolder);

        ZTRY_VERIFY_WITH_TIMEOUT(!pPopup, 8000);
        QVERIFY2(sinceOpaque.elapsed() > 2000, qPrintable(QString::number(sinceOpaque.elapsed())));
        ZTRY_VERIFY(!WindowExists(nWindow));
        QCOMPARE(ActiveWindow(), m_nHolder);
    }

    void slideIn_data()
    {
        QTest::addColumn<int>("anim");
        QTest::newRow("rise from below") << 2;
        QTest::newRow("slide in from the right") << 3;
    }

    // Seen by the window manager, step by step: up from below the corner, or
    // in from its right, ending in the corner; then it closes by itself
    // (after three seconds of a tenth of the program's).
    void slideIn()
    {
        QFETCH(int, anim);
        Intervals timings = theApp().Context().Timings();
        timings.popupCloseSecondMs = 100;
        theApp().Context().SetTimings(timings);
        const QRect corner = Corner();
        QPointer<AlarmPopup> pPopup = Open(QStringLiteral("<ANIM>%1</ANIM><ANIM_TIME>5</ANIM_TIME><CLOSESEC>3</CLOSESEC>").arg(anim));
        QList<QPoint> places;
        QVERIFY(Poll([&] {
            if (!pPopup)
                return true;
            const QRect geometry = Geometry(pPopup->winId());
            const QPoint place = geometry.topLeft();
            // Not on screen yet (no geometry): nothing to see.
            if (geometry.isValid() && place != QPoint(0, 0) && (places.isEmpty() || places.last() != place))
                places.append(place);
            return pPopup->Step() >= 5 && place == corner.topLeft();
        }, 5000));
        QVERIFY(pPopup);
        QStringList seen;
        for (const QPoint& p : places)
            seen.append(QStringLiteral("%1,%2").arg(p.x()).arg(p.y()));
        const QByteArray strSeen = seen.join(QLatin1Char(' ')).toUtf8();
        // Made one height below its place; a slide from the right then starts
        // one width to the right.
        // (The window manager may still settle that first place before the
        // slide begins, so every place off the slide's line goes.)
        while (!places.isEmpty() && (anim == 3 ? places.first().y() != corner.y() : places.first().x() != corner.x()))
            places.removeFirst();
        QVERIFY2(places.size() >= 4, strSeen.constData());
        for (qsizetype i = 1; i < places.size(); ++i) {
            const QPoint step = places[i] - places[i - 1];
            const bool bTowardTarget = anim == 2 ? step.x() == 0 && step.y() < 0 : step.y() == 0 && step.x() < 0;
            QVERIFY2(bTowardTarget, strSeen.constData());
        }
        QVERIFY2(anim == 2 ? places.first().y() > corner.y() : places.first().x() > corner.x(), strSeen.constData());
        QCOMPARE(ActiveWindow(), m_nHolder);
        ZTRY_VERIFY_WITH_TIMEOUT(!pPopup, 5000);
    }

    // The page's mousedown asks for a move (command 10) or a resize from the
    // bottom-right corner (14); the pop-up then follows the held button.
    void pageDrivenMoveAndResize_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QRect>("result");
        QTest::newRow("move") << 10 << QPoint(450, 300) << QRect(500, 300, 300, 200);
        QTest::newRow("resize from the bottom-right corner") << 14 << QPoint(590, 390) << QRect(300, 200, 500, 300);
    }

    void pageDrivenMoveAndResize()
    {
        QFETCH(int, command);
        QFETCH(QPoint, press);
        QFETCH(QRect, result);
        AlarmPopup* pPopup = Open(QStringLiteral("<XX>300</XX><YY>200</YY><WW>300</WW><HH>200</HH>"
                                                 "<ANIM_TIME>1</ANIM_TIME><CLOSESEC>0</CLOSESEC>"));
        QVERIFY(WaitLoaded(pPopup));
        // A press right after the load does not reach the page yet.
        Pause(500);
        const quint64 nWindow = pPopup->winId();
        ZTRY_COMPARE(Geometry(nWindow), QRect(300, 200, 300, 200));
        RunAndWait(pPopup->Browser()->page(), QStringLiteral("window.pressCommand = %1").arg(command));
        Xdotool({QStringLiteral("mousemove"), QString::number(press.x()), QString::number(press.y())});
        Pause(200);
        Xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        Pause(500);  // the request travels from the page to the window
        for (int i = 1; i <= 10; ++i) {
            Xdotool({QStringLiteral("mousemove"), QString::number(press.x() + 20 * i), QString::number(press.y() + 10 * i)});
            Pause(30);
        }
        Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
        ZTRY_COMPARE(Geometry(nWindow), result);
        QCOMPARE(ActiveWindow(), m_nHolder);
    }

    // Command 24: the pop-up, never the active window, asks for attention.
    void flashAsksForAttention()
    {
        AlarmPopup* pPopup = Open(QStringLiteral("<ANIM_TIME>1</ANIM_TIME><CLOSESEC>0</CLOSESEC>"));
        QVERIFY(WaitLoaded(pPopup));
        const quint64 nWindow = pPopup->winId();
        QVERIFY(!HasState(nWindow, "_NET_WM_STATE_DEMANDS_ATTENTION"));
        Send(pPopup, QStringLiteral("<PKT><GBN>9000</GBN><CMD>24</CMD></PKT>"));
        ZTRY_VERIFY(HasState(nWindow, "_NET_WM_STATE_DEMANDS_ATTENTION"));
        QCOMPARE(ActiveWindow(), m_nHolder);
    }

    void sound_data()
    {
        QTest::addColumn<int>("sound");
        QTest::addColumn<bool>("heard");
        QTest::newRow("SOUND 0 is silent") << 0 << false;
        QTest::newRow("SOUND 1 chimes") << 1 << true;
    }

    // What reaches the sound server while an alarm opens, recorded from the
    // null sink's monitor.
    void sound()
    {
        QFETCH(int, sound);
        QFETCH(bool, heard);
        const QString strSink = qEnvironmentVariable("ZINTAR_SINK");
        if (strSink.isEmpty())
            QSKIP("no sound server in this session (ZINTAR_SOUND=1)");
        const QString strFile = qEnvironmentVariable("ZINTAR_SESSION_DIR") + QStringLiteral("/sound-%1.wav").arg(sound);
        QProcess recorder;
        recorder.start(QStringLiteral("parecord"), {QStringLiteral("--device=%1.monitor").arg(strSink),
                                                    QStringLiteral("--file-format=wav"), strFile});
        QVERIFY(recorder.waitForStarted(5000));
        // Recording once the file grows past its header.
        QVERIFY(WaitFor([&] { return QFileInfo(strFile).size() > 4096; }, 5000));
        const int nChimeMs = ChimeMs();
        QVERIFY(nChimeMs > 300);
        QPointer<AlarmPopup> pPopup = Open(QStringLiteral("<SOUND>%1</SOUND><ANIM_TIME>1</ANIM_TIME><CLOSESEC>0</CLOSESEC>").arg(sound));
        // As long as the chime sounds (or would), and the way to the sink.
        Pause(nChimeMs + 500);
        // SIGINT, so that the recorder writes the file's header; by its PID.
        ::kill(pid_t(recorder.processId()), SIGINT);
        if (!recorder.waitForFinished(5000)) {
            recorder.kill();
            recorder.waitForFinished(5000);
            QFAIL("parecord did not stop on SIGINT");
        }
        QProcess sox;
        sox.start(QStringLiteral("sox"), {strFile, QStringLiteral("-n"), QStringLiteral("stat")});
        QVERIFY(sox.waitForFinished(10000));
        const QString strStat = QString::fromUtf8(sox.readAllStandardError());
        const QRegularExpressionMatch peak = QRegularExpression(QStringLiteral("Maximum amplitude:\\s+([-0-9.]+)")).match(strStat);
        const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("Length \\(seconds\\):\\s+([0-9.]+)")).match(strStat);
        QVERIFY2(peak.hasMatch() && length.hasMatch(), qPrintable(strStat));
        // The recording spans the alarm.
        QVERIFY2(length.captured(1).toDouble() > nChimeMs / 1000.0, qPrintable(strStat));
        const double dPeak = peak.captured(1).toDouble();
        if (heard) {
            QVERIFY2(dPeak > 0.2, qPrintable(strStat));
            // The sound stays loaded for the next alarm.
            QVERIFY(AlarmSound::Player());
            QPointer<QSoundEffect> pEffect = qobject_cast<QSoundEffect*>(AlarmSound::Player()->Effect());
            QVERIFY(pEffect);
            QCOMPARE(pEffect->status(), QSoundEffect::Ready);
            QPointer<AlarmPopup> pNext = Open(QStringLiteral("<SOUND>1</SOUND><ANIM_TIME>1</ANIM_TIME><CLOSESEC>0</CLOSESEC>"));
            ZTRY_VERIFY(pNext->Step() > 0);
            QCOMPARE(AlarmSound::Player()->Effect(), pEffect.data());
        } else {
            QVERIFY2(dPeak < 0.001, qPrintable(strStat));
        }
        QVERIFY(pPopup);
    }
};

ZINTAR_TEST_MAIN(PopupDesktopTest)
#include "PopupDesktopTest.moc"
