// The program's pages and its push connection take the user's proxy, from
// the environment or the Proxy setting, through small loopback proxies of the
// test's own that connect every host name to 127.0.0.1 and keep what they
// were asked for; hosts in no_proxy are reached directly.

#include "FixtureServer.h"
#include "PushTestServer.h"
#include "TestProxy.h"
#include "Wait.h"
#include "ZintarProcess.h"

#include <QSettings>
#include <QTest>

namespace {

const QString kPagesHost = QStringLiteral("pages.zintar.test");
const QString kPushHost = QStringLiteral("push.zintar.test");

} // namespace

class ProxyTest : public QObject
{
    Q_OBJECT

    FixtureServer m_pages;

    static QString Pretty(const QStringList& list) { return list.isEmpty() ? QStringLiteral("-") : list.join(' '); }

private Q_SLOTS:
    // env: variables as "name=value" with HTTP and SOCKS for the proxies'
    // addresses; setting: the Proxy setting ("" none); via: the proxy that
    // must carry both the page and the push connection ("" none).
    void pagesAndPushTakeTheProxy_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("via");
        QTest::newRow("HTTP proxy from the environment") << QStringList{"http_proxy=HTTP"} << "" << "HTTP";
        QTest::newRow("SOCKS5 proxy from the environment") << QStringList{"all_proxy=SOCKS"} << "" << "SOCKS";
        QTest::newRow("upper-case variable") << QStringList{"ALL_PROXY=SOCKS"} << "" << "SOCKS";
        QTest::newRow("setting before the environment") << QStringList{"http_proxy=HTTP"} << "SOCKS" << "SOCKS";
        QTest::newRow("HTTP proxy from the setting") << QStringList{"all_proxy=SOCKS"} << "HTTP" << "HTTP";
    }

    void pagesAndPushTakeTheProxy()
    {
        QFETCH(QStringList, env);
        QFETCH(QString, setting);
        QFETCH(QString, via);
        TestProxy httpProxy(TestProxy::Http);
        TestProxy socksProxy(TestProxy::Socks5);
        auto address = [&](QString strText) {
            return strText.replace(QLatin1String("HTTP"), httpProxy.Url()).replace(QLatin1String("SOCKS"), socksProxy.Url());
        };
        PushTestServer push;
        m_pages.Clear();

        ZintarProcess::Home home;
        if (!setting.isEmpty()) {
            QSettings file(home.ConfigFile(), QSettings::IniFormat);
            file.setValue(QStringLiteral("Settings/Proxy"), address(setting));
        }
        QProcessEnvironment environment = home.Environment();
        for (const char* pName : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY",
                                  "ALL_PROXY", "NO_PROXY"})
            environment.remove(QLatin1String(pName));
        for (const QString& strVariable : env)
            environment.insert(strVariable.section('=', 0, 0), address(strVariable.section('=', 1)));
        ZintarProcess program(home);
        program.Process().setProcessEnvironment(environment);
        QByteArray output;
        auto said = [&] { return (output += program.Output()).constData(); };
        const QString strStart = QStringLiteral("http://%1:%2/push-echo.html?svr=%3&port=%4")
                                     .arg(kPagesHost)
                                     .arg(m_pages.Port())
                                     .arg(kPushHost)
                                     .arg(push.Port());
        program.Start({QStringLiteral("--start-url"), strStart});

        // The page came through the proxy, and named the push server.
        QVERIFY2(WaitFor([&] { return !m_pages.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); }, 30000),
                 qPrintable(QStringLiteral("http: %1; socks: %2; pages: %3; %4")
                                .arg(Pretty(httpProxy.Targets()), Pretty(socksProxy.Targets()))
                                .arg(m_pages.Requests().size())
                                .arg(QString::fromUtf8(said()))));
        QVERIFY2(WaitFor([&] { return push.Received(0).startsWith("<PKT><GBN>7501</GBN>"); }, 15000),
                 said());
        // A packet from the server reaches the page, whose answer reaches
        // the server: both ways through the proxy.
        push.Write(QByteArray("<PKT><GBN>77</GBN></PKT>\0", 25));
        QVERIFY2(WaitFor([&] { return push.Received(0).contains("<GBN>78</GBN><ECHO>round trip</ECHO>"); }, 10000),
                 said());

        const TestProxy& used = via == QLatin1String("HTTP") ? httpProxy : socksProxy;
        const TestProxy& unused = via == QLatin1String("HTTP") ? socksProxy : httpProxy;
        const QString strPage = QStringLiteral("%1:%2").arg(kPagesHost).arg(m_pages.Port());
        const QString strPush = QStringLiteral("%1:%2").arg(kPushHost).arg(push.Port());
        QVERIFY2(used.Targets().contains(strPage), qPrintable(Pretty(used.Targets())));
        QVERIFY2(used.Targets().contains(strPush), qPrintable(Pretty(used.Targets())));
        QVERIFY2(unused.Targets().isEmpty(), qPrintable(Pretty(unused.Targets())));
        QCOMPARE(push.ConnectionCount(), 1);
        QVERIFY(program.Stop());
    }

    // Hosts in no_proxy go direct: the engine is told that the pages' name
    // is 127.0.0.1, so the page loads without the proxy; the push host
    // resolves nowhere, so its direct attempt fails (and is told) instead of
    // being carried by the proxy.
    void noProxyHostsGoDirect()
    {
        TestProxy httpProxy(TestProxy::Http);
        PushTestServer push;
        m_pages.Clear();
        ZintarProcess::Home home;
        QProcessEnvironment environment = home.Environment();
        environment.insert(QStringLiteral("http_proxy"), httpProxy.Url());
        environment.insert(QStringLiteral("no_proxy"), QStringLiteral("example.org, .zintar.test"));
        environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                           environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"))
                               + QStringLiteral(" --host-resolver-rules=\"MAP %1 127.0.0.1\"").arg(kPagesHost));
        ZintarProcess program(home);
        program.Process().setProcessEnvironment(environment);
        QByteArray output;
        auto said = [&] { return (output += program.Output()).constData(); };
        program.Start({QStringLiteral("--start-url"), QStringLiteral("http://%1:%2/push-echo.html?svr=%3&port=%4")
                                                          .arg(kPagesHost)
                                                          .arg(m_pages.Port())
                                                          .arg(kPushHost)
                                                          .arg(push.Port())});
        QVERIFY2(WaitFor([&] { return !m_pages.RequestsFor(QStringLiteral("/report/loaded")).isEmpty(); }, 30000),
                 said());
        const QByteArray failure = QStringLiteral("cannot connect to %1:%2: host not found").arg(kPushHost).arg(push.Port()).toUtf8();
        QVERIFY2(WaitFor([&] { return QByteArray(said()).contains(failure); }, 15000), said());
        QVERIFY2(httpProxy.Targets().isEmpty(), qPrintable(Pretty(httpProxy.Targets())));
        QCOMPARE(push.ConnectionCount(), 0);
        QVERIFY(program.Stop());
    }
};

QTEST_GUILESS_MAIN(ProxyTest)
#include "ProxyTest.moc"
