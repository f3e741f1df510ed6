// Downloads of real pages in the real engine: a page of the service saves
// into the user-dirs.dirs download folder under the server's name, never over
// another file and never visible under its own name before it is whole; any
// other page asks with a save dialog; a broken transfer leaves nothing.

#include "FixtureServer.h"
#include "HeldResponseServer.h"
#include "HostWindow.h"
#include "LogRecorder.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "app/Strings.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/DownloadBurst.h"
#include "web/DownloadManager.h"
#include "web/WebNotifications.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <optional>

namespace {

DownloadManager* Downloads()
{
    return theApp().Web()->Downloads();
}

QString Js(const QString& strText)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{strText}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What the save dialog showed and how it was answered.
struct DialogAnswer
{
    QString strCaption;
    // Empty unless something of the dialog was missing.
    QString strProblem;
};

// Answers the next save dialog as a user would: writes the path into its
// file name field and presses its save button, or presses its cancel
// button when the path is empty. QFileDialog::selectFile leaves that field
// alone while it has the keyboard focus, so the field itself is filled; and
// not by typed keys, which open the field's completion list and leave it
// in front of the dialog when the field has no focus. Nothing here depends
// on which widget has the focus.
void AnswerSaveDialog(const QString& strPath, DialogAnswer* pAnswer)
{
    auto* pTimer = new QTimer(qApp);
    QObject::connect(pTimer, &QTimer::timeout, pTimer, [=] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!pDialog || !pDialog->isVisible())
            return;
        pTimer->deleteLater();
        pAnswer->strCaption = pDialog->windowTitle();
        auto* pEdit = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* pButtons = pDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* pSave = pButtons ? pButtons->button(QDialogButtonBox::Save) : nullptr;
        QPushButton* pCancel = pButtons ? pButtons->button(QDialogButtonBox::Cancel) : nullptr;
        if (!pEdit || !pSave || !pCancel) {
            pAnswer->strProblem = QStringLiteral("no file name field or buttons in the dialog");
            pDialog->reject();
            return;
        }
        if (strPath.isEmpty()) {
            pCancel->click();
            return;
        }
        pEdit->setText(strPath);
        if (pEdit->text() != strPath) {
            pAnswer->strProblem = QStringLiteral("the file name field holds '%1'").arg(pEdit->text());
            pDialog->reject();
            return;
        }
        pSave->click();
    });
    pTimer->start(20);
}

} // namespace

class DownloadTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<HostWindow> m_host;
    QString m_folder;
    std::unique_ptr<LogRecorder> m_log;
    // The titles of the program's notifications.
    QStringList m_notified;

    BrowserView* Open(const QString& strUrl)
    {
        m_host = std::make_unique<HostWindow>();
        BrowserView* pBrowser = m_host->Open(*theApp().Web(), strUrl);
        return pBrowser && WaitFor([&] { return !pBrowser->IsLoading(); }, 15000) ? pBrowser : nullptr;
    }
    BrowserView* OpenTrusted() { return Open(m_server.BaseUrl() + QStringLiteral("browser-asks.html")); }
    BrowserView* OpenForeign()
    {
        return Open(QStringLiteral("http://localhost:%1/browser-asks.html").arg(m_server.Port()));
    }

    QStringList FolderEntries() const
    {
        return QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The download folder comes from user-dirs.dirs, as on a desktop
        // whose folders have names of the user's language.
        const QString strConfig = qEnvironmentVariable("XDG_CONFIG_HOME");
        m_folder = strConfig + QStringLiteral("/../받은 파일");
        m_folder = QDir::cleanPath(m_folder);
        QVERIFY(QDir().mkpath(strConfig));
        QFile dirs(strConfig + QStringLiteral("/user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + m_folder.toUtf8() + "\"\n");
        dirs.close();
        QVERIFY(QDir().mkpath(m_folder));
        QCOMPARE(DownloadManager::Folder(), m_folder);
        m_server.ServeTheProgram();
        m_log = std::make_unique<LogRecorder>("zintar.web");
        connect(theApp().Web()->Notifications(), &WebNotifications::NotifyRequested, this,
                [this](const QString& strTitle) { m_notified.append(strTitle); });
    }

    void init()
    {
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
    }

    void cleanup() { m_host.reset(); }
    void cleanupTestCase() { m_log.reset(); }

    // A download of the service's page: under the server's Unicode name,
    // only a partial file while it runs (with its progress), whole once
    // complete; the second of the same name is numbered.
    void trustedDownloadSavedWholeUnderItsName()
    {
        const QByteArray body = QByteArray(300 * 1024, 'a') + QByteArray(300 * 1024, 'b');
        HeldResponseServer held(body, 300 * 1024,
            {"Content-Disposition: attachment; filename=\"x.txt\"; filename*=UTF-8''%EC%9D%B4%EB%A6%84.txt"});
        // The service's own file server.
        m_server.ServeTheProgram({held.Url()});
        BrowserView* pBrowser = OpenTrusted();
        QVERIFY(pBrowser);
        QSignalSpy completed(Downloads(), &DownloadManager::Completed);
        const QString strName = QStringLiteral("이름.txt");

        RunAndWait(pBrowser->page(), QStringLiteral("download('%1')").arg(held.Url()));
        ZTRY_VERIFY_WITH_TIMEOUT(Downloads()->ProgressText() == QStringLiteral("다운로드 1개: 50%"), 10000);
        QVERIFY2(!FolderEntries().contains(strName), qPrintable(FolderEntries().join(' ')));
        QVERIFY(!FolderEntries().isEmpty());
        held.Release();
        ZTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QCOMPARE(completed.first().first().toString(), m_folder + QLatin1Char('/') + strName);
        QCOMPARE(FolderEntries(), QStringList{strName});
        QVERIFY(ReadAll(m_folder + QLatin1Char('/') + strName) == body);
        QCOMPARE(Downloads()->ProgressText(), QString());

        RunAndWait(pBrowser->page(), QStringLiteral("download('%1')").arg(held.Url()));
        ZTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 10000);
        QCOMPARE(completed.last().first().toString(), m_folder + QStringLiteral("/이름 (1).txt"));
        QCOMPARE(FolderEntries(), (QStringList{QStringLiteral("이름 (1).txt"), strName}));
        QVERIFY(ReadAll(m_folder + QStringLiteral("/이름 (1).txt")) == body);
    }

    // <a download="…"> names the file; a name taken by a file of another
    // program is skipped, and that file is left as it was.
    void downloadAttributeNamesTheFile()
    {
        QFile other(m_folder + QStringLiteral("/보고서 2026.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("the user's own file");
        other.close();
        BrowserView* pBrowser = OpenTrusted();
        QVERIFY(pBrowser);
        QSignalSpy completed(Downloads(), &DownloadManager::Completed);
        RunAndWait(pBrowser->page(), QStringLiteral("downloadNamed()"));
        ZTRY_COMPARE_WITH_TIMEOUT(completed.size(), 1, 10000);
        QCOMPARE(completed.first().first().toString(), m_folder + QStringLiteral("/보고서 2026 (1).txt"));
        QCOMPARE(ReadAll(m_folder + QStringLiteral("/보고서 2026 (1).txt")), QByteArray("quarterly figures\n"));
        QCOMPARE(ReadAll(other.fileName()), QByteArray("the user's own file"));
    }

    // The names that servers suggest, saved as they show and as the file
    // system takes them: each bidirectional control dropped; a name too long
    // cut to fit with the program's partial suffix and the engine's (the
    // engine's partial file is the longest name on disk), and cut further
    // for its number when the name is taken.
    void savedNames_data()
    {
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QStringList>("saved");
        for (char16_t c : {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x200E, 0x200F, 0x061C}) {
            QTest::addRow("bidi U+%04X", unsigned(c))
                << QStringLiteral("invoice") + QChar(c) + QStringLiteral("txt.exe") << QStringList{QStringLiteral("invoicetxt.exe")};
        }
        // 304 bytes; 79 syllables and ".txt" with ".part.download" are 255.
        const QString han(1, QChar(0xD55C));
        QTest::newRow("300 bytes of Hangul, twice")
            << han.repeated(100) + QStringLiteral(".txt")
            << QStringList{han.repeated(79) + QStringLiteral(".txt"), han.repeated(77) + QStringLiteral(" (1).txt")};
    }
    void savedNames()
    {
        QFETCH(QString, suggested);
        QFETCH(QStringList, saved);
        HeldResponseServer held("named bytes", 0,
                                {"Content-Disposition: attachment; filename=\"x.bin\"; filename*=UTF-8''"
                                 + QUrl::toPercentEncoding(suggested)});
        held.Release();
        m_server.ServeTheProgram({held.Url()});
        BrowserView* pBrowser = OpenTrusted();
        QVERIFY(pBrowser);
        QSignalSpy completed(Downloads(), &DownloadManager::Completed);
        QSignalSpy failed(Downloads(), &DownloadManager::Failed);
        for (int i = 0; i < saved.size(); ++i) {
            RunAndWait(pBrowser->page(), QStringLiteral("download('%1')").arg(held.Url()));
            ZTRY_VERIFY_WITH_TIMEOUT(completed.size() == i + 1 || !failed.isEmpty(), 10000);
            QVERIFY2(failed.isEmpty(), qPrintable(failed.isEmpty() ? QString() : failed.first().at(1).toString()));
            QCOMPARE(completed.last().first().toString(), m_folder + QLatin1Char('/') + saved.at(i));
            QCOMPARE(ReadAll(completed.last().first().toString()), QByteArray("named bytes"));
        }
        QStringList sorted = saved;
        sorted.sort();
        QCOMPARE(FolderEntries(), sorted);
    }

    // A page that starts 200 downloads at once gets what the engine passes
    // on of them, ten of each frame: the engine drops the others in the
    // page's own process (the server never sees them). Every one that
    // reaches the program is saved; the user is told once of the page, and
    // the log says once what the engine dropped; another page is told of
    // again.
    void pageStartingManyDownloads()
    {
        BrowserView* pBrowser = Open(m_server.BaseUrl() + QStringLiteral("many-downloads.html"));
        QVERIFY(pBrowser);
        QWebEnginePage* pPage = pBrowser->page();
        ZTRY_VERIFY(RunAndWait(pPage, QStringLiteral("typeof inner.contentWindow.downloadMany")).toString()
                    == QStringLiteral("function"));
        // Connected after the program, so called after it.
        QStringList requested;
        const auto seen = connect(pPage->profile(), &QWebEngineProfile::downloadRequested, this,
                                  [&](QWebEngineDownloadRequest* pRequest) { requested.append(pRequest->downloadFileName()); },
                                  Qt::DirectConnection);
        QSignalSpy completed(Downloads(), &DownloadManager::Completed);
        m_notified.clear();
        m_log->Clear();
        m_server.Clear();
        const auto droppedLogs = [&] { return m_log->m_warnings.filter(QStringLiteral("dropped by the engine")).size(); };
        const auto toldOfMany = [&] { return m_notified.count(Strings::DownloadManyAtOnce()); };
        const auto savedAll = [&](int nCount) {
            return requested.size() == nCount && completed.size() == nCount;
        };
        constexpr int nPassed = DownloadBurst::kEngineLimit;

        QCOMPARE(RunAndWait(pPage, QStringLiteral("downloadMany(200, 'main')")).toInt(), 200);
        ZTRY_VERIFY_WITH_TIMEOUT(savedAll(nPassed), 20000);
        QCOMPARE(m_server.RequestsFor(QStringLiteral("/download.txt")).size(), nPassed);
        QCOMPARE(toldOfMany(), 1);
        QCOMPARE(droppedLogs(), 1);
        // The frame's burst is the page's too: no second word.
        QCOMPARE(RunAndWait(pPage, QStringLiteral("inner.contentWindow.downloadMany(200, 'frame')")).toInt(), 200);
        ZTRY_VERIFY_WITH_TIMEOUT(savedAll(2 * nPassed), 20000);
        QCOMPARE(toldOfMany(), 1);
        QCOMPARE(droppedLogs(), 1);

        HostWindow other;
        BrowserView* pOther = other.Open(*theApp().Web(), m_server.BaseUrl() + QStringLiteral("many-downloads.html"));
        QVERIFY(pOther && WaitFor([&] { return !pOther->IsLoading(); }, 15000));
        QCOMPARE(RunAndWait(pOther->page(), QStringLiteral("downloadMany(200, 'other')")).toInt(), 200);
        ZTRY_VERIFY_WITH_TIMEOUT(savedAll(3 * nPassed), 20000);
        disconnect(seen);
        QCOMPARE(toldOfMany(), 2);
        QCOMPARE(droppedLogs(), 2);

        QStringList saved;
        for (const QList<QVariant>& arguments : completed) {
            const QString strPath = arguments.first().toString();
            QCOMPARE(ReadAll(strPath), QByteArray("quarterly figures\n"));
            saved.append(QFileInfo(strPath).fileName());
        }
        saved.sort();
        QCOMPARE(FolderEntries(), saved);
        QCOMPARE(saved.filter(QStringLiteral("main")).size(), nPassed);
        QCOMPARE(saved.filter(QStringLiteral("frame")).size(), nPassed);
        QCOMPARE(saved.filter(QStringLiteral("other")).size(), nPassed);
    }

    // A foreign page's download goes where the save dialog says; a cancelled
    // dialog saves nothing.
    void foreignDownloadAsksWhere()
    {
        HeldResponseServer held("foreign bytes", 0, {"Content-Disposition: attachment; filename=\"f.bin\""});
        held.Release();
        // A file of the service's server, which the foreign page in the
        // service's window may reach.
        m_server.ServeTheProgram({held.Url()});
        BrowserView* pBrowser = OpenForeign();
        QVERIFY(pBrowser);
        QSignalSpy completed(Downloads(), &DownloadManager::Completed);
        QTemporaryDir chosenDir;
        const QString strChosen = chosenDir.path() + QStringLiteral("/chosen.bin");
        DialogAnswer answer;
        AnswerSaveDialog(strChosen, &answer);
        RunAndWait(pBrowser->page(), QStringLiteral("download('%1')").arg(held.Url()));
        ZTRY_VERIFY_WITH_TIMEOUT(completed.size() == 1 || !answer.strProblem.isEmpty(), 10000);
        QVERIFY2(answer.strProblem.isEmpty(), qPrintable(answer.strProblem));
        QCOMPARE(answer.strCaption, QStringLiteral("다운로드 저장"));
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().toString(), strChosen);
        QCOMPARE(ReadAll(strChosen), QByteArray("foreign bytes"));
        QCOMPARE(FolderEntries(), QStringList{});

        // The request as the engine has it once the program has answered it
        // (connected after the program, so called after it).
        std::optional<QWebEngineDownloadRequest::DownloadState> cancelledState;
        const auto seen = connect(pBrowser->page()->profile(), &QWebEngineProfile::downloadRequested, this,
                                  [&](QWebEngineDownloadRequest* pRequest) { cancelledState = pRequest->state(); },
                                  Qt::DirectConnection);
        answer = DialogAnswer();
        AnswerSaveDialog(QString(), &answer);
        RunAndWait(pBrowser->page(), QStringLiteral("download('%1')").arg(held.Url()));
        ZTRY_VERIFY_WITH_TIMEOUT(cancelledState.has_value(), 10000);
        disconnect(seen);
        QVERIFY2(answer.strProblem.isEmpty(), qPrintable(answer.strProblem));
        QCOMPARE(answer.strCaption, QStringLiteral("다운로드 저장"));
        QCOMPARE(*cancelledState, QWebEngineDownloadRequest::DownloadCancelled);
        QCOMPARE(completed.size(), 1);
        QCOMPARE(QDir(chosenDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("chosen.bin")});
        // The engine may have begun the transfer into a file of its own in the
        // download folder while the dialog was open; it removes that file
        // once the request is cancelled, on a thread of its own.
        WaitFor([&] { return FolderEntries().isEmpty(); }, 5000);
        QVERIFY2(FolderEntries().isEmpty(), qPrintable(FolderEntries().join(QLatin1Char(' '))));
    }

    // A transfer the server breaks off is reported with its reason and
    // leaves no file behind, partial or whole.
    void brokenDownloadLeavesNothing()
    {
        HeldResponseServer held(QByteArray(200 * 1024, 'z'), 100 * 1024,
                                {"Content-Disposition: attachment; filename=\"broken.bin\""});
        m_server.ServeTheProgram({held.Url()});
        BrowserView* pBrowser = OpenTrusted();
        QVERIFY(pBrowser);
        QSignalSpy failed(Downloads(), &DownloadManager::Failed);
        RunAndWait(pBrowser->page(), QStringLiteral("download('%1')").arg(held.Url()));
        ZTRY_VERIFY_WITH_TIMEOUT(!Downloads()->ProgressText().isEmpty(), 10000);
        held.Cut();
        // The engine tries once more by itself before it gives up.
        ZTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 10000);
        QCOMPARE(failed.first().at(0).toString(), QStringLiteral("broken.bin"));
        QCOMPARE(failed.first().at(1).toString(), QStringLiteral("네트워크 오류"));
        ZTRY_COMPARE(FolderEntries(), QStringList{});
    }
};

ZINTAR_TEST_MAIN(DownloadTest)
#include "DownloadTest.moc"
