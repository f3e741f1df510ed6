// Page addresses in packets: full addresses as they are, page names under
// the start page.

#include "browser/BrowserHost.h"

#include <QTest>

class CompleteUrlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void completeUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("address");
        QTest::newRow("https unchanged") << "https://other.example/x" << "https://other.example/x";
        QTest::newRow("http unchanged") << "http://other.example/" << "http://other.example/";
        QTest::newRow("page name") << "chat.html?id=1" << "http://svc.example/chat.html?id=1";
        QTest::newRow("empty: the start page") << "" << "http://svc.example/";
        QTest::newRow("missing: a slash more") << "/" << "http://svc.example//";
        // Only the lower-case prefix counts as a full address.
        QTest::newRow("upper-case scheme is a page name") << "HTTP://x/" << "http://svc.example/HTTP://x/";
        QTest::newRow("prefix anywhere else") << "a/http" << "http://svc.example/a/http";
    }

    void completeUrl()
    {
        QFETCH(QString, url);
        QTEST(BrowserHost::CompleteUrl(url, QStringLiteral("http://svc.example/")), "address");
    }
};

QTEST_APPLESS_MAIN(CompleteUrlTest)
#include "CompleteUrlTest.moc"
