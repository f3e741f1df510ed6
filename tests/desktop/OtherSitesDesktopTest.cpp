// Another site against a window of the service, in the real program on a
// real X server: links to it clicked with the mouse (the link in the page,
// the link into a new tab, and a link of the other site's frame that aims at
// the top window), and a window of the other site, which the service's page
// opened, that sends its opener there. Each address reaches the user's
// browser (a recording xdg-open on the program's PATH); the service's window
// keeps its page, which still gets what the server pushes; no window of the
// program shows the other site's page.
// "localhost" of the fixture server is the other site, 127.0.0.1 the service.

#include "PushedProgram.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace X11Tools;

class OtherSitesDesktopTest : public QObject
{
    Q_OBJECT

    PushedProgram m_program;
    QTemporaryDir m_records;  // the recording browser and what it notes
    quint64 m_window = 0;     // the frame that shows links.html
    int m_echoes = 0;

    QString Note() const { return m_records.filePath(QStringLiteral("notes/xdg-open")); }

    // The address the recording browser was last asked to open, if any.
    QString Opened() const
    {
        QFile note(Note());
        if (!note.open(QIODevice::ReadOnly))
            return QString();
        const QStringList lines = QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.size() == 2 ? lines[1] : QString();
    }

    // Waits until the browser was asked to open the address; forgets the note.
    bool WaitOpened(const QString& strUrl, int nTimeoutMs)
    {
        const bool bOpened = WaitFor([&] { return Opened() == strUrl; }, nTimeoutMs);
        QFile::remove(Note());
        return bOpened;
    }

    // The page of the frame is links.html still, with its bridge, and gets
    // what the server pushes: it answers a pushed packet.
    bool PageAnswersPushes()
    {
        const QString strEcho = QString::number(++m_echoes);
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>99</CMD><ECHO>%1</ECHO></PKT>").arg(strEcho));
        return WaitOpened(m_program.Pages().BaseUrl() + QStringLiteral("echo?n=") + strEcho, 15000);
    }

    // A click with the mouse at a point of a window.
    static void Click(quint64 nWindow, const QPoint& at)
    {
        Run(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), QString::number(nWindow)});
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(nWindow),
                                         QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                                         QStringLiteral("1")});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(m_records.filePath(QStringLiteral("notes"))));
        const QString strOpener = m_records.filePath(QStringLiteral("xdg-open"));
        QVERIFY(QFile::copy(qEnvironmentVariable("ZINTAR_FIXTURES") + QStringLiteral("/record-args.sh"), strOpener));
        QVERIFY(QFile::setPermissions(strOpener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("PATH"), m_records.path() + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        extra.insert(QStringLiteral("ZINTAR_RECORD_DIR"), m_records.filePath(QStringLiteral("notes")));
        QVERIFY2(m_program.Start(extra), m_program.Output().constData());
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>links</DLGTIT>"
                                      "<URL>%1links.html</URL><RELAY>1</RELAY></PKT>")
                           .arg(m_program.Pages().BaseUrl()));
        m_window = WaitForWindow(m_program.Pid(), QStringLiteral("^links$"), 30000);
        QVERIFY2(m_window, m_program.Output().constData());
        QVERIFY(WaitFor([&] {
            for (const auto& request : m_program.Pages().RequestsFor(QStringLiteral("/report/loaded"))) {
                if (request.query == QLatin1String("tag=links"))
                    return true;
            }
            return false;
        }, 30000));
        // Away from every box of the page until a click.
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("300")});
        QVERIFY(PageAnswersPushes());
    }

    void cleanupTestCase()
    {
        QVERIFY(m_program.Process().Stop());
        QCOMPARE(m_program.Process().Process().exitCode(), 0);
    }

    void clickedLink_data()
    {
        QTest::addColumn<QPoint>("at");  // in the page
        QTest::addColumn<QString>("tag");  // of the address in links.html
        QTest::newRow("in the page") << QPoint(170, 50) << "here";
        QTest::newRow("target=_blank") << QPoint(170, 130) << "blank";
        QTest::newRow("a frame of the other site, to the top") << QPoint(170, 230) << "frame";
    }
    void clickedLink()
    {
        QFETCH(QPoint, at);
        QFETCH(QString, tag);
        const QString strUrl = QStringLiteral("http://localhost:%1/evil.html?%2").arg(m_program.Pages().Port()).arg(tag);
        const int nWindows = VisibleWindows(m_program.Pid(), QStringLiteral(".*")).size();
        // A click right after the page changed may find the engine not ready
        // for it, as a user's that quick would: clicked again until the
        // address arrives.
        bool bOpened = false;
        for (int nTry = 0; nTry < 4 && !bOpened; ++nTry) {
            Click(m_window, at);
            bOpened = WaitOpened(strUrl, 5000);
        }
        Run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("5"), QStringLiteral("300")});
        QVERIFY2(bOpened, m_program.Output().constData());
        QVERIFY2(PageAnswersPushes(), m_program.Output().constData());
        QCOMPARE(Title(m_window), QStringLiteral("links"));
        QCOMPARE(VisibleWindows(m_program.Pid(), QStringLiteral(".*")).size(), nWindows);
        QVERIFY(VisibleWindows(m_program.Pid(), QStringLiteral("evil")).isEmpty());
        QVERIFY(m_program.Pages().RequestsFor(QStringLiteral("/evil.html")).isEmpty());
    }

    // The other site's window stays a window of the program, named after its
    // host; Ctrl+Shift+O and the button at the right of its bar hand its
    // address to the browser.
    void foreignWindowNavigatesItsOpener()
    {
        const QString strOther = QStringLiteral("http://localhost:%1/").arg(m_program.Pages().Port());
        m_program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>99</CMD><OPENER>1</OPENER></PKT>"));
        QVERIFY2(WaitOpened(strOther + QStringLiteral("evil.html?opener1"), 30000), m_program.Output().constData());
        QVERIFY2(PageAnswersPushes(), m_program.Output().constData());
        QCOMPARE(Title(m_window), QStringLiteral("links"));
        const quint64 nOther = WaitForWindow(m_program.Pid(), QStringLiteral("^localhost — navigate-opener$"), 15000);
        QVERIFY2(nOther, m_program.Output().constData());
        const QString strItself = strOther + QStringLiteral("navigate-opener.html?to=")
            + QString::fromLatin1(QUrl::toPercentEncoding(strOther + QStringLiteral("evil.html?opener1")));
        QVERIFY(PressKey(nOther, QStringLiteral("ctrl+shift+o")));
        QVERIFY(WaitOpened(strItself, 15000));
        Click(nOther, QPoint(Geometry(nOther).width() - 30, 12));
        QVERIFY(WaitOpened(strItself, 15000));
        QVERIFY(VisibleWindows(m_program.Pid(), QStringLiteral("evil")).isEmpty());
        QVERIFY(m_program.Pages().RequestsFor(QStringLiteral("/evil.html")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(OtherSitesDesktopTest)
#include "OtherSitesDesktopTest.moc"
