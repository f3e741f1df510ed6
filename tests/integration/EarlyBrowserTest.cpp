// The main browser window's page loads before the window exists, as at
// start-up, and the window takes it when it opens (offscreen, real pages):
// what the page asked before it had a window is done and answered then, in
// order, and the page is not loaded a second time.

#include "FixtureServer.h"
#include "HeldResponseServer.h"
#include "PageScript.h"
#include "TestMain.h"
#include "Wait.h"

#include "app/ZintarApp.h"
#include "browser/PageWindow.h"
#include "browser/PageWindowView.h"
#include "mainframe/AppShell.h"
#include "packet/Packet.h"
#include "web/WebProfile.h"
#include "web/BrowserView.h"
#include "web/PageHandler.h"
#include "web/EarlyBrowser.h"

#include <QPointer>

namespace {

const QSize kPageSize(1200, 770);

WebProfile& Browsers()
{
    return *theApp().Web();
}

// The main browser window once it holds a browser, or null.
PageWindowView* MainView()
{
    for (const AppShell::FrameEntry& entry : Main()->Frames()) {
        if (entry.frame && entry.frame->Kind() == WindowKind::Main && entry.frame->View()->Browser())
            return entry.frame->View();
    }
    return nullptr;
}

QStringList Received(BrowserView* pBrowser)
{
    return RunAndWait(pBrowser->page(), QStringLiteral("window.received")).toStringList();
}

// The reply to a place request: the request with the window's place and size.
QString PlaceReply(int nCall, const WinRect& rect)
{
    return QStringLiteral("<PKT><GBN>9000</GBN><CMD>19</CMD><CALL>%1</CALL><XX>%2</XX><YY>%3</YY>"
                          "<WW>%4</WW><HH>%5</HH></PKT>")
        .arg(nCall)
        .arg(rect.left)
        .arg(rect.top)
        .arg(rect.Width())
        .arg(rect.Height());
}

} // namespace

class EarlyBrowserTest : public QObject
{
    Q_OBJECT

    FixtureServer m_server;

    void UseStartPage(const QString& strUrl)
    {
        AppSettings settings;
        settings.startUrl = strUrl;
        settings.trustedOrigins = {AppSettings::OriginOf(strUrl)};
        theApp().SetSettings(settings);
        Browsers().Handler()->SetTrustedOrigins(settings.trustedOrigins);
    }

private Q_SLOTS:
    void cleanup()
    {
        DeleteAllPageWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The page has loaded and made its requests long before its window: none
    // is acted on while there is no window; then the window takes the same
    // page, its two place requests are answered with the window's place, in
    // the order asked, and the window it asked for opens.
    void requestsWaitForTheWindow()
    {
        const QString strStart = m_server.BaseUrl() + QStringLiteral("early.html");
        UseStartPage(strStart);
        m_server.Clear();
        Browsers().MakeEarlyBrowser(strStart, kPageSize);
        QPointer<EarlyBrowser> pEarly = Browsers().WaitingEarlyBrowser();
        QVERIFY(pEarly);
        QPointer<BrowserView> pBrowser = pEarly->Browser();
        ZTRY_VERIFY_WITH_TIMEOUT(!m_server.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(), 15000);
        ZTRY_COMPARE(pEarly->KeptCount(), qsizetype(3));
        QVERIFY(Received(pBrowser).isEmpty());

        theApp().CreateMainFrame();
        ZTRY_VERIFY(MainView());
        PageWindowView* pView = MainView();
        QCOMPARE(pView->Browser(), pBrowser.data());
        QCOMPARE(pBrowser->parentWidget(), pView);
        QVERIFY(!pEarly);
        QVERIFY(!Browsers().WaitingEarlyBrowser());
        const WinRect rect = pView->Frame()->WindowRect();
        ZTRY_COMPARE(Received(pBrowser), (QStringList{PlaceReply(1, rect), PlaceReply(2, rect)}));
        ZTRY_VERIFY(Main()->FindFrameByTitle(Packet(QStringLiteral("<PKT><DLGTIT>opened early</DLGTIT></PKT>"))));
        QCOMPARE(m_server.RequestsFor(QStringLiteral("/early.html")).size(), 1);

        // The page's requests from now on go straight to its window.
        RunAndWait(pBrowser->page(), QStringLiteral("send('<PKT><GBN>9000</GBN><CMD>19</CMD><CALL>3</CALL></PKT>')"));
        ZTRY_COMPARE(Received(pBrowser).size(), 3);
        QCOMPARE(Received(pBrowser).last(), PlaceReply(3, rect));
    }

    // The window opens while the page still loads: the page's early request
    // and a packet queued for the page meanwhile wait for the load, and then
    // arrive in the order they were queued.
    void queuedPacketsWaitForTheLoad()
    {
        const QByteArray page =
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body><script>"
            "window.received = [];"
            "function JSRecv(text) { window.received.push(text); }"
            "Zintar.jsPacket('<PKT><GBN>9000</GBN><CMD>19</CMD><CALL>7</CALL></PKT>', '');"
            "</script>";
        HeldResponseServer held(page + QByteArray(4096, ' ') + "<p>the rest</p></body></html>", page.size() + 4096,
                                {"Content-Type: text/html; charset=utf-8"});
        const QString strStart = held.Url(QStringLiteral("start"));
        UseStartPage(strStart);
        Browsers().MakeEarlyBrowser(strStart, kPageSize);
        QPointer<EarlyBrowser> pEarly = Browsers().WaitingEarlyBrowser();
        QPointer<BrowserView> pBrowser = pEarly->Browser();
        ZTRY_COMPARE_WITH_TIMEOUT(pEarly->KeptCount(), qsizetype(1), 15000);
        QVERIFY(pBrowser->IsLoading());

        theApp().CreateMainFrame();
        ZTRY_VERIFY(MainView());
        PageWindowView* pView = MainView();
        QCOMPARE(pView->Browser(), pBrowser.data());
        pView->Frame()->EnqueuePacket(std::make_unique<Packet>(QStringLiteral("<PKT>queued</PKT>")));
        ZTRY_COMPARE(pView->WaitingCount(), size_t(2));
        QVERIFY(pBrowser->IsLoading());

        held.Release();
        const WinRect rect = pView->Frame()->WindowRect();
        ZTRY_COMPARE_WITH_TIMEOUT(Received(pBrowser), (QStringList{PlaceReply(7, rect), QStringLiteral("<PKT>queued</PKT>")}),
                                  15000);
    }

    // A window for another address makes a browser of its own and leaves
    // the early one waiting for its window.
    void otherAddressesGetTheirOwnBrowser()
    {
        const QString strStart = m_server.BaseUrl() + QStringLiteral("early.html");
        UseStartPage(strStart);
        Browsers().MakeEarlyBrowser(strStart, kPageSize);
        QPointer<EarlyBrowser> pEarly = Browsers().WaitingEarlyBrowser();
        QWidget host;
        BrowserView* pOwn = Browsers().CreateBrowser(&host, m_server.BaseUrl() + QStringLiteral("recv.html"),
                                                       QRect(0, 0, 300, 200));
        QCOMPARE(Browsers().WaitingEarlyBrowser(), pEarly.data());
        QVERIFY(pEarly->Browser());
        QVERIFY(pEarly->Browser()->parentWidget() == pEarly);
        QVERIFY(pOwn);
        QCOMPARE(pOwn->parentWidget(), &host);
        QVERIFY(pOwn != pEarly->Browser());
        // A second early browser takes the first one's place, page and all.
        Browsers().MakeEarlyBrowser(strStart, kPageSize);
        QVERIFY(!pEarly);
    }
};

ZINTAR_TEST_MAIN(EarlyBrowserTest)
#include "EarlyBrowserTest.moc"
