// Full screen and printing of real pages in the real engine (offscreen): a
// page of the service takes its window full screen and gives it back at the
// same place and size; window.print() opens the print dialog, and printing
// to a PDF file gives a PDF of the page in its print styles.

#include "FixtureServer.h"
#include "MessageBoxCatcher.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "web/WebProfile.h"
#include "web/BrowserView.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QSignalSpy>
#include <QScreen>
#include <QTemporaryDir>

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
        m_window->show();
        auto* pBrowser = new BrowserView(theApp().Web()->Handler(), theApp().Web()->Profile(),
                                           m_window.get(), true);
        m_window->m_pBrowser = pBrowser;
        pBrowser->setGeometry(m_window->rect());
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
    bool PrintToFile(BrowserView* pBrowser, const QString& strPdf, const QString& strScreenshot = QString())
    {
        RunAndWait(pBrowser->page(), QStringLiteral("setTimeout(() => window.print(), 0); true"));
        QPrintDialog* pDialog = nullptr;
        if (!WaitFor([&] {
                pDialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                return pDialog && pDialog->isVisible();
            }))
            return false;
        if (pDialog->parentWidget() != m_window.get())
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
