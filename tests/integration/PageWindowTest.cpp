// Full screen and printing of real pages in the real engine (offscreen): a
// page of the service takes its window full screen and gives it back at the
// same place and size; window.print() (in the page or in one of its frames)
// and Ctrl+P open the print dialog, printing to a PDF file gives a PDF of the
// page in its print styles, a long print leaves the next one working, and a
// window closed during a print keeps its page until the file is written.

#include "FixtureServer.h"
#include "MessageBoxCatcher.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QScreen>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>

#include <functional>

#include <csignal>

namespace {

// A window of its own around the browser, as a frame is: with a minimum and
// a maximum size that the screen does not keep to.
class Window : public QWidget
{
public:
    Window()
    {
        setMinimumSize(300, 200);
        setMaximumSize(700, 500);
        setGeometry(40, 50, 640, 480);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (m_pBrowser)
            m_pBrowser->setGeometry(rect());
    }
    QPointer<BrowserView> m_pBrowser;
};

// The text of a PDF file, as pdftotext reads it.
QString PdfText(const QString& strPath)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {strPath, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(10000))
        return QStringLiteral("<pdftotext did not finish>");
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace

class PageWindowTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<Window> m_window;

    QString Trusted() const { return m_server.BaseUrl() + QStringLiteral("browser-asks.html"); }
    QString Foreign() const { return QStringLiteral("http://localhost:%1/browser-asks.html").arg(m_server.Port()); }

    BrowserView* Open(const QString& strUrl)
    {
        m_window = std::make_unique<Window>();
        return OpenIn(m_window.get(), strUrl);
    }

    static BrowserView* OpenIn(Window* pWindow, const QString& strUrl)
    {
        pWindow->show();
        auto* pBrowser = new BrowserView(theApp().Web()->Handler(), theApp().Web()->Profile(), pWindow, true);
        pWindow->m_pBrowser = pBrowser;
        pBrowser->setGeometry(pWindow->rect());
        pBrowser->show();
        pBrowser->LoadUrl(QUrl(strUrl));
        return WaitFor([&] { return !pBrowser->IsLoading(); }, 15000) ? pBrowser : nullptr;
    }

    // A click into the page's box, which asks for full screen: the page may
    // ask only in answer to the user. Right after a load the engine can
    // drop a click that the page never sees, as it would a user's that
    // quick: the box is clicked until the page has seen a click. False when
    // it never did.
    static bool ClickBox(BrowserView* pBrowser)
    {
        RunAndWait(pBrowser->page(), QStringLiteral(
            "window.answers.clicks = 0;"
            "document.getElementById('box').onclick = () => { ++window.answers.clicks;"
            " document.getElementById('box').requestFullscreen()"
            ".then(() => window.answers.fullscreen = 'entered', (e) => window.answers.fullscreen = 'refused'); }; true"));
        const QPoint at(RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('box').getBoundingClientRect().left + 20")).toInt(),
                        RunAndWait(pBrowser->page(), QStringLiteral("document.getElementById('box').getBoundingClientRect().top + 20")).toInt());
        return WaitFor([&] {
            QTest::mouseClick(pBrowser->focusProxy(), Qt::LeftButton, {}, at);
            return WaitFor([&] { return RunAndWait(pBrowser->page(), QStringLiteral("window.answers.clicks")).toInt() > 0; },
                           1000);
        }, 15000);
    }

    static QString FullScreenAnswer(BrowserView* pBrowser)
    {
        return RunAndWait(pBrowser->page(), QStringLiteral("window.answers.fullscreen || ''")).toString();
    }

    static bool PageInFullScreen(BrowserView* pBrowser)
    {
        return RunAndWait(pBrowser->page(), QStringLiteral("document.fullscreenElement !== null")).toBool();
    }

private Q_SLOTS:
    void initTestCase() { m_server.ServeTheProgram(); }
    void cleanup() { m_window.reset(); }

    void fullScreenLeft_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("page's exit") << false;
    }
    // The window fills the screen, past its maximum size, and comes back to
    // its place and size, by Esc or when the page leaves full screen itself.
    void fullScreenLeft()
    {
        QFETCH(bool, byEscape);
        BrowserView* pBrowser = Open(Trusted());
        QVERIFY(pBrowser);
        const QRect before = m_window->geometry();
        QVERIFY(ClickBox(pBrowser));
        ZTRY_COMPARE(FullScreenAnswer(pBrowser), QStringLiteral("entered"));
        ZTRY_VERIFY(m_window->isFullScreen());
        ZTRY_COMPARE(m_window->geometry(), m_window->screen()->geometry());
        QVERIFY(PageInFullScreen(pBrowser));

        if (byEscape)
            QTest::keyClick(pBrowser->focusProxy(), Qt::Key_Escape);
        else
            RunAndWait(pBrowser->page(), QStringLiteral("document.exitFullscreen(); true"));
        ZTRY_VERIFY(!m_window->isFullScreen());
        ZTRY_COMPARE(m_window->geometry(), before);
        ZTRY_VERIFY(!PageInFullScreen(pBrowser));
        QCOMPARE(m_window->maximumSize(), QSize(700, 500));
        QCOMPARE(m_window->minimumSize(), QSize(300, 200));
    }

    // A foreign page is refused: its window stays as it is.
    void foreignFullScreenRefused()
    {
        BrowserView* pBrowser = Open(Foreign());
        QVERIFY(pBrowser);
        const QRect before = m_window->geometry();
        QVERIFY(ClickBox(pBrowser));
        ZTRY_COMPARE(FullScreenAnswer(pBrowser), QStringLiteral("refused"));
        QVERIFY(!m_window->isFullScreen());
        QCOMPARE(m_window->geometry(), before);
    }

    // window.print() in the page; the print dialog that opens is answered
    // with "print to a PDF file" at strPdf. False when no dialog opened.
    static bool PrintToFile(BrowserView* pBrowser, const QString& strPdf, const QString& strScreenshot = QString())
    {
        return PrintToFile(pBrowser, strPdf, QStringLiteral("window.print()"), {}, strScreenshot);
    }
    // The same, with the print asked by the page's strPrint, or by ask()
    // when it is given.
    static bool PrintToFile(BrowserView* pBrowser, const QString& strPdf, const QString& strPrint,
                            const std::function<void()>& ask, const QString& strScreenshot = QString())
    {
        if (ask)
            ask();
        else
            RunAndWait(pBrowser->page(), QStringLiteral("setTimeout(() => %1, 0); true").arg(strPrint));
        QPrintDialog* pDialog = nullptr;
        if (!WaitFor([&] {
                pDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                return pDialog && pDialog->isVisible();
            }))
            return false;
        if (pDialog->parentWidget() != pBrowser->window())
            return false;
        if (!strScreenshot.isEmpty())
            pDialog->grab().save(strScreenshot);
        auto* pPrinters = pDialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* pFile = pDialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!pPrinters || !pFile)
            return false;
        // The last entry is the PDF file, after any printer the system has.
        pPrinters->setCurrentIndex(pPrinters->count() - 1);
        pFile->setText(strPdf);
        static_cast<QDialog*>(pDialog)->accept();
        return true;
    }

    // Printing to a PDF file prints what the print styles show, not the
    // screen's, as text.
    void printToPdf()
    {
        BrowserView* pBrowser = Open(Trusted());
        QVERIFY(pBrowser);
        QTemporaryDir dir;
        const QString strPdf = dir.path() + QStringLiteral("/page.pdf");
        const QString strShots = qEnvironmentVariable("ZINTAR_SCREENSHOT_DIR", QDir::tempPath());
        QSignalSpy finished(pBrowser->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pBrowser, strPdf, strShots + QStringLiteral("/print-dialog.png")));
        ZTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        ZTRY_VERIFY_WITH_TIMEOUT(PdfText(strPdf).contains(QStringLiteral("printed page text")), 15000);
        QVERIFY(!PdfText(strPdf).contains(QStringLiteral("shown on screen only")));
    }

    // A long page printed to a PDF file, and then a page in another window
    // that prints: its print dialog opens, and its PDF is written too.
    void printAgainAfterLongPrint()
    {
        QTemporaryDir dir;
        BrowserView* pLong = Open(m_server.BaseUrl() + QStringLiteral("long-print.html?repeat=4"));
        QVERIFY(pLong);
        QSignalSpy longFinished(pLong->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pLong, dir.filePath(QStringLiteral("long.pdf"))));
        ZTRY_COMPARE_WITH_TIMEOUT(longFinished.count(), 1, 60000);
        QVERIFY(longFinished.at(0).at(1).toBool());
        QVERIFY(PdfText(dir.filePath(QStringLiteral("long.pdf"))).contains(QStringLiteral("last printed paragraph")));

        Window other;
        BrowserView* pOther = OpenIn(&other, Trusted());
        QVERIFY(pOther);
        QSignalSpy otherFinished(pOther->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pOther, dir.filePath(QStringLiteral("other.pdf"))));
        ZTRY_COMPARE_WITH_TIMEOUT(otherFinished.count(), 1, 15000);
        QVERIFY(PdfText(dir.filePath(QStringLiteral("other.pdf"))).contains(QStringLiteral("printed page text")));
    }

    // window.print() inside an iframe of the page opens the dialog too, and
    // what is printed holds the frame's text.
    void printFromFrame()
    {
        QTemporaryDir dir;
        BrowserView* pBrowser = Open(m_server.BaseUrl() + QStringLiteral("parent.html?a=browser-asks.html"));
        QVERIFY(pBrowser);
        ZTRY_VERIFY(RunAndWait(pBrowser->page(), QStringLiteral(
            "document.querySelector('iframe').contentDocument?.readyState === 'complete'")).toBool());
        QSignalSpy finished(pBrowser->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pBrowser, dir.filePath(QStringLiteral("frame.pdf")),
                            QStringLiteral("document.querySelector('iframe').contentWindow.print()"), {}));
        ZTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QVERIFY(PdfText(dir.filePath(QStringLiteral("frame.pdf"))).contains(QStringLiteral("printed page text")));
    }

    // Ctrl+P prints the page as its window.print() does.
    void ctrlPPrints()
    {
        QTemporaryDir dir;
        BrowserView* pBrowser = Open(Trusted());
        QVERIFY(pBrowser);
        QSignalSpy finished(pBrowser->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pBrowser, dir.filePath(QStringLiteral("keys.pdf")), QString(), [&] {
            QTest::keyClick(pBrowser->focusProxy(), Qt::Key_P, Qt::ControlModifier);
        }));
        ZTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 15000);
        QVERIFY(PdfText(dir.filePath(QStringLiteral("keys.pdf"))).contains(QStringLiteral("printed page text")));
    }

    void closedWhilePrinting_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("written") << true;
        QTest::newRow("not written") << false;
    }
    // A service window closed while its long page is being printed to a
    // file goes out of sight at once, and its page lives on until the file
    // is whole, or until the user was told that it was not written.
    void closedWhilePrinting()
    {
        QFETCH(bool, writable);
        MessageBoxCatcher catcher;
        QTemporaryDir dir;
        const QString strPdf = writable ? dir.filePath(QStringLiteral("closed.pdf"))
                                        : QStringLiteral("/nonexistent-folder/closed.pdf");
        QPointer<PageWindow> pFrame = new PageWindow(theApp().Context());
        pFrame->CreateFromPacket(Packet(QStringLiteral(
            "<PKT><TP>3</TP><DLGTIT>closing</DLGTIT><URL>long-print.html?repeat=8</URL></PKT>")));
        pFrame->show();
        QVERIFY(WaitFor([&] { return pFrame->View()->Browser() && !pFrame->View()->Browser()->IsLoading(); }, 15000));
        BrowserView* pBrowser = pFrame->View()->Browser();
        QSignalSpy finished(pBrowser->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pBrowser, strPdf));
        QVERIFY(pFrame->close());
        QVERIFY(!pFrame->isVisible());
        // Deleted as the program's own loop would delete it (a test's
        // waiting loop does not run what was left to the outer one).
        QVERIFY(WaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return pFrame.isNull();
        }, 60000));
        if (writable) {
            QCOMPARE(finished.count(), 1);
            QVERIFY(PdfText(strPdf).contains(QStringLiteral("last printed paragraph")));
            QVERIFY(catcher.Texts().isEmpty());
        } else {
            QCOMPARE(catcher.Texts(), QStringList{QStringLiteral("인쇄하지 못했습니다.")});
        }
    }

    void takenElsewhereWhilePrinting_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("another site") << QStringLiteral("http://localhost:%1/browser-asks.html").arg(m_server.Port());
        // A port that was free a moment ago: the load is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        QTest::newRow("an address that does not answer")
            << QStringLiteral("http://127.0.0.1:%1/gone.html").arg(closed.serverPort());
    }
    // A frame of the service asked to show another address while its long
    // page is being printed into a file (a linked frame opened again does
    // that): the file is written, the frame goes to the address after it,
    // and prints in that frame later open their dialog again. The engine
    // would lose a print whose document went to another page process (a
    // page of another site, or the error page of a load that failed) and
    // never tell of it.
    void takenElsewhereWhilePrinting()
    {
        QFETCH(QString, elsewhere);
        MessageBoxCatcher catcher;
        QTemporaryDir dir;
        std::unique_ptr<PageWindow> pFrame(new PageWindow(theApp().Context()));
        pFrame->CreateFromPacket(Packet(QStringLiteral(
            "<PKT><TP>3</TP><DLGTIT>elsewhere</DLGTIT><URL>long-print.html?repeat=4</URL></PKT>")));
        pFrame->show();
        QVERIFY(WaitFor([&] { return pFrame->View()->Browser() && !pFrame->View()->Browser()->IsLoading(); }, 15000));
        BrowserView* pBrowser = pFrame->View()->Browser();
        QList<QUrl> loaded;
        connect(pBrowser->page(), &QWebEnginePage::loadingChanged, pFrame.get(), [&](const QWebEngineLoadingInfo& info) {
            if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
                loaded.append(info.url());
        });
        QSignalSpy finished(pBrowser->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pBrowser, dir.filePath(QStringLiteral("long.pdf"))));
        pFrame->Navigate(elsewhere);
        ZTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY(finished.at(0).at(1).toBool());
        QVERIFY(PdfText(dir.filePath(QStringLiteral("long.pdf"))).contains(QStringLiteral("last printed paragraph")));
        ZTRY_VERIFY_WITH_TIMEOUT(loaded.contains(QUrl(elsewhere)), 15000);

        pFrame->Navigate(QStringLiteral("browser-asks.html"));
        QVERIFY(WaitFor([&] { return !pBrowser->IsLoading() && loaded.contains(QUrl(Trusted())); }, 15000));
        QSignalSpy again(pBrowser->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pBrowser, dir.filePath(QStringLiteral("again.pdf"))));
        ZTRY_COMPARE_WITH_TIMEOUT(again.count(), 1, 15000);
        QVERIFY(PdfText(dir.filePath(QStringLiteral("again.pdf"))).contains(QStringLiteral("printed page text")));
        QVERIFY(catcher.Texts().isEmpty());
    }

    // A page process that ends while the page prints takes the print with
    // it: the user is told that it was not written, and the page, back
    // again, prints anew.
    void printEndsWithItsPageProcess()
    {
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
        QSKIP("Qt WebEngine 6.4 ends the whole program (a failed check, SIGTRAP) when a page process dies during "
              "its print, before the program hears of it");
#endif
        MessageBoxCatcher catcher;
        QTemporaryDir dir;
        BrowserView* pBrowser = Open(m_server.BaseUrl() + QStringLiteral("long-print.html?repeat=8"));
        QVERIFY(pBrowser);
        QVERIFY(PrintToFile(pBrowser, dir.filePath(QStringLiteral("lost.pdf"))));
        const qint64 nPid = pBrowser->page()->renderProcessPid();
        QVERIFY(nPid > 0);
        QCOMPARE(::kill(pid_t(nPid), SIGKILL), 0);
        ZTRY_COMPARE_WITH_TIMEOUT(catcher.Texts(), QStringList{QStringLiteral("인쇄하지 못했습니다.")}, 15000);
        QVERIFY(WaitFor([&] { return !pBrowser->IsLoading(); }, 15000));
        QSignalSpy finished(pBrowser->page(), &QWebEnginePage::pdfPrintingFinished);
        QVERIFY(PrintToFile(pBrowser, dir.filePath(QStringLiteral("again.pdf"))));
        ZTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 60000);
        QVERIFY(PdfText(dir.filePath(QStringLiteral("again.pdf"))).contains(QStringLiteral("last printed paragraph")));
    }

    // A print that cannot be written is reported to the user.
    void printFailureReported()
    {
        MessageBoxCatcher catcher;
        BrowserView* pBrowser = Open(Trusted());
        QVERIFY(pBrowser);
        QVERIFY(PrintToFile(pBrowser, QStringLiteral("/nonexistent-folder/page.pdf")));
        ZTRY_COMPARE_WITH_TIMEOUT(catcher.Texts(), QStringList{QStringLiteral("인쇄하지 못했습니다.")}, 15000);
    }
};

ZINTAR_TEST_MAIN(PageWindowTest)
#include "PageWindowTest.moc"
