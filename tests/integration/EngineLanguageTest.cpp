// The web engine speaks the program's language whatever the system's locale
// (this test runs under LANG=C.UTF-8): its own error texts are Korean, and a
// page's script dialogs carry the program's name as their title.

#include "FixtureServer.h"
#include "HostWindow.h"
#include "MessageBoxCatcher.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "web/WebProfile.h"
#include "web/BrowserView.h"

#include <QRegularExpression>
#include <QTcpServer>

namespace {

const QRegularExpression kHangul(QStringLiteral("[\\x{AC00}-\\x{D7A3}]"));

} // namespace

class EngineLanguageTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;
    std::unique_ptr<HostWindow> m_host;

    BrowserView* Open(const QString& strUrl)
    {
        m_host = std::make_unique<HostWindow>();
        m_host->show();
        return m_host->Open(*theApp().Web(), strUrl);
    }

    QString PlainText(BrowserView* pBrowser)
    {
        QString strText;
        bool bDone = false;
        pBrowser->page()->toPlainText([&](const QString& strResult) {
            strText = strResult;
            bDone = true;
        });
        WaitFor([&] { return bDone; });
        return strText;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(qEnvironmentVariable("LANG"), QStringLiteral("C.UTF-8"));
        m_server.ServeTheProgram();
    }

    void cleanup() { m_host.reset(); }

    // alert, confirm (both answers) and the texts as the page gave them.
    void scriptDialogsCarryTheProgramsTitle()
    {
        BrowserView* pBrowser = Open(m_server.BaseUrl() + QStringLiteral("index.html"));
        QVERIFY(pBrowser);
        QVERIFY(WaitFor([&] { return !pBrowser->IsLoading(); }, 15000));
        {
            MessageBoxCatcher catcher(QMessageBox::Ok);
            RunAndWait(pBrowser->page(), QStringLiteral("alert('알림 <b>1</b>')"));
            QCOMPARE(RunAndWait(pBrowser->page(), QStringLiteral("confirm('계속할까요?')")), QVariant(true));
            QCOMPARE(catcher.m_seen.size(), 2);
            for (const MessageBoxCatcher::Seen& seen : catcher.m_seen)
                QCOMPARE(seen.strTitle, QStringLiteral("Zintar"));
            QCOMPARE(catcher.Texts(), (QStringList{QStringLiteral("알림 <b>1</b>"), QStringLiteral("계속할까요?")}));
        }
        MessageBoxCatcher refuse(QMessageBox::Cancel);
        QCOMPARE(RunAndWait(pBrowser->page(), QStringLiteral("confirm('계속할까요?')")), QVariant(false));
        QCOMPARE(refuse.m_seen.size(), 1);
    }

    // The engine's own page for a failed load (under the program's notice)
    // is written in Korean.
    void engineErrorTextIsKorean()
    {
        quint16 nPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            nPort = probe.serverPort();
        }
        BrowserView* pBrowser = Open(QStringLiteral("http://127.0.0.1:%1/").arg(nPort));
        QVERIFY(pBrowser);
        QString strText;
        QVERIFY(WaitFor([&] {
            strText = PlainText(pBrowser);
            return strText.contains(QStringLiteral("ERR_CONNECTION_REFUSED"));
        }, 15000));
        QVERIFY2(strText.contains(kHangul), qPrintable(strText));
        QVERIFY2(!strText.contains(QStringLiteral("This site can")), qPrintable(strText));
    }
};

ZINTAR_TEST_MAIN(EngineLanguageTest)
#include "EngineLanguageTest.moc"
