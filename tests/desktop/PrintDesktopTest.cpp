// Printing in the real program, seen from outside under a real window
// manager, as root and as an unprivileged user (the engine's sandbox on):
// after a long page was printed to a PDF file, a page in another window
// that prints opens its print dialog again; Ctrl+P typed into a window
// opens the dialog for its page. The dialogs are found, filled and
// answered with the X tools, as a user would at the keyboard.

#include "PushedProgram.h"
#include "ToolRun.h"
#include "Wait.h"
#include "X11Tools.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace X11Tools;

namespace {

const QString kDialogTitle = QStringLiteral("^인쇄$");
const uint kUnprivilegedUser = 65534;

// The program, and a folder for its PDF files that it can write to as
// whichever user it runs as.
struct PrintingProgram
{
    PushedProgram program;
    // In /tmp itself: a session's folders are not open to another user.
    QTemporaryDir prints{QStringLiteral("/tmp/zintar-prints-XXXXXX")};

    bool Start(std::optional<uint> user)
    {
        if (user && (!program.RunAs(*user)
                     || QProcess::execute(QStringLiteral("chown"), {QString::number(*user), prints.path()}) != 0))
            return false;
        return program.Start();
    }

    QString Pdf(const QString& strName) const { return QDir(prints.path()).filePath(strName + QStringLiteral(".pdf")); }

    // A window of the service with the long page (?QUERY added), which asks
    // to be printed once it has loaded.
    void OpenPrintingFrame(const QString& strFrame, const QString& strQuery)
    {
        program.Push(QStringLiteral("<PKT><GBN>9000</GBN><CMD>20</CMD><DLGTIT>%1</DLGTIT>"
                                    "<URL>%2long-print.html?print&%3</URL><RELAY>1</RELAY></PKT>")
                         .arg(strFrame, program.Pages().BaseUrl(), strQuery));
    }

    quint64 WaitForDialog(int nTimeoutMs = 30000) { return WaitForWindow(program.Pid(), kDialogTitle, nTimeoutMs); }

    bool DialogsGone()
    {
        return WaitFor([&] { return VisibleWindows(program.Pid(), kDialogTitle).isEmpty(); }, 10000);
    }
};

// Types the file into the dialog's output field (Alt+F, its mnemonic) and
// prints, at the keyboard.
bool PrintInto(quint64 nDialog, const QString& strPdf)
{
    return PressKey(nDialog, QStringLiteral("alt+f"))
        && QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+a"),
                                                         QStringLiteral("BackSpace"), QStringLiteral("type"),
                                                         QStringLiteral("--delay"), QStringLiteral("5"), strPdf}) == 0
        && PressKey(nDialog, QStringLiteral("Return"));
}

QString PdfText(const QString& strPdf)
{
    return QString::fromUtf8(ToolRun::Of(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")}).output);
}

} // namespace

class PrintDesktopTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void longPrintThenAnother_data()
    {
        QTest::addColumn<bool>("unprivileged");
        QTest::newRow("as the user who runs the test") << false;
        QTest::newRow("as an unprivileged user") << true;
    }
    // A page of 3,000 long paragraphs printed into a PDF file of some
    // 800 kB; then a page in a new window asks to print, and its dialog
    // opens and prints as the first did; then Ctrl+P in that window.
    void longPrintThenAnother()
    {
        QFETCH(bool, unprivileged);
        if (unprivileged && geteuid() != 0)
            QSKIP("only root can run the program as another user");
        PrintingProgram p;
        QVERIFY2(p.Start(unprivileged ? std::optional<uint>(kUnprivilegedUser) : std::nullopt), p.program.Output().constData());

        p.OpenPrintingFrame(QStringLiteral("long"), QStringLiteral("repeat=8"));
        const quint64 nFirst = p.WaitForDialog();
        QVERIFY2(nFirst, p.program.Output().constData());
        QVERIFY(PrintInto(nFirst, p.Pdf(QStringLiteral("long"))));
        // Seen once in a few dozen runs under load: the long file not there
        // after a minute; what the program said, and what the folder holds.
        QVERIFY2(WaitFor([&] { return PdfText(p.Pdf(QStringLiteral("long"))).contains(QStringLiteral("last printed paragraph")); }, 60000),
                 qPrintable(QString::fromUtf8(p.program.Output()) + QStringLiteral(" files: ")
                            + QDir(p.prints.path()).entryList(QDir::Files).join(QLatin1Char(' '))));
        QVERIFY2(QFileInfo(p.Pdf(QStringLiteral("long"))).size() > 500000, qPrintable(QString::number(QFileInfo(p.Pdf(QStringLiteral("long"))).size())));
        QVERIFY(p.DialogsGone());

        p.OpenPrintingFrame(QStringLiteral("next"), QStringLiteral("paragraphs=3"));
        const quint64 nNext = p.WaitForDialog();
        QVERIFY2(nNext, p.program.Output().constData());
        QVERIFY(PrintInto(nNext, p.Pdf(QStringLiteral("next"))));
        QVERIFY(WaitFor([&] { return PdfText(p.Pdf(QStringLiteral("next"))).contains(QStringLiteral("last printed paragraph")); }, 30000));
        QVERIFY(p.DialogsGone());

        // Ctrl+P at the keyboard, in the window that printed last.
        const quint64 nWindow = WaitForWindow(p.program.Pid(), QStringLiteral("^next$"));
        QVERIFY(nWindow);
        QVERIFY(PressKey(nWindow, QStringLiteral("ctrl+p")));
        const quint64 nByKey = p.WaitForDialog(15000);
        QVERIFY2(nByKey, p.program.Output().constData());
        QVERIFY(PressKey(nByKey, QStringLiteral("Escape")));
        QVERIFY(p.DialogsGone());
        QVERIFY(p.program.Process().Stop());
    }
};

QTEST_GUILESS_MAIN(PrintDesktopTest)
#include "PrintDesktopTest.moc"
