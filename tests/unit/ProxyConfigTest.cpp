// Which proxy a connection to a host takes: the Proxy setting, else the
// environment's variables as the web engine reads them; loopback always
// direct.

#include "net/ProxyConfig.h"

#include <QTest>

namespace {

QProcessEnvironment Environment(const QStringList& variables)
{
    QProcessEnvironment environment;
    for (const QString& strVariable : variables)
        environment.insert(strVariable.section(QLatin1Char('='), 0, 0), strVariable.section(QLatin1Char('='), 1));
    return environment;
}

} // namespace

class ProxyConfigTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The proxy taken for a host, as a URL ("none": direct).
    void proxyForHost_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("proxy");
        const QStringList noEnv;
        QTest::newRow("nothing set") << "" << noEnv << "push.example" << "none";
        QTest::newRow("all_proxy SOCKS5") << "" << QStringList{"all_proxy=socks5://p:1080"} << "push.example"
                                          << "socks5://p:1080";
        QTest::newRow("socks5h is SOCKS5") << "" << QStringList{"all_proxy=socks5h://p:9"} << "h" << "socks5://p:9";
        QTest::newRow("SOCKS default port") << "" << QStringList{"all_proxy=socks5://p"} << "h" << "socks5://p:1080";
        QTest::newRow("http_proxy") << "" << QStringList{"http_proxy=http://p:3128/"} << "h" << "http://p:3128";
        QTest::newRow("bare host:port is HTTP") << "" << QStringList{"http_proxy=p:3128"} << "h" << "http://p:3128";
        QTest::newRow("https_proxy last") << "" << QStringList{"https_proxy=http://s:1"} << "h" << "http://s:1";
        QTest::newRow("all_proxy before http_proxy")
            << "" << QStringList{"http_proxy=http://p:1", "all_proxy=socks5://s:2"} << "h" << "socks5://s:2";
        QTest::newRow("http_proxy before https_proxy")
            << "" << QStringList{"https_proxy=http://s:2", "http_proxy=http://p:1"} << "h" << "http://p:1";
        QTest::newRow("upper case") << "" << QStringList{"HTTP_PROXY=http://p:1"} << "h" << "http://p:1";
        QTest::newRow("lower case wins") << "" << QStringList{"HTTP_PROXY=http://u:1", "http_proxy=http://l:1"} << "h"
                                         << "http://l:1";
        QTest::newRow("SOCKS4 is not supported") << "" << QStringList{"all_proxy=socks4://p:1"} << "h" << "none";
        const QStringList withNoProxy{"http_proxy=http://p:1", "no_proxy=example.com, .corp.test,10.1.2.3,intra:8080"};
        QTest::newRow("no_proxy: the host") << "" << withNoProxy << "example.com" << "none";
        QTest::newRow("no_proxy: a name under it") << "" << withNoProxy << "push.example.com" << "none";
        QTest::newRow("no_proxy: not a longer name") << "" << withNoProxy << "badexample.com" << "http://p:1";
        QTest::newRow("no_proxy: leading dot") << "" << withNoProxy << "a.corp.test" << "none";
        QTest::newRow("no_proxy: leading dot, the domain") << "" << withNoProxy << "corp.test" << "none";
        QTest::newRow("no_proxy: address") << "" << withNoProxy << "10.1.2.3" << "none";
        QTest::newRow("no_proxy: port ignored") << "" << withNoProxy << "intra" << "none";
        QTest::newRow("no_proxy: case") << "" << withNoProxy << "PUSH.Example.COM" << "none";
        QTest::newRow("no_proxy: other host") << "" << withNoProxy << "push.example" << "http://p:1";
        QTest::newRow("no_proxy=*") << "" << QStringList{"http_proxy=http://p:1", "no_proxy=*"} << "h" << "none";
        QTest::newRow("loopback address") << "" << QStringList{"all_proxy=socks5://p:1"} << "127.0.0.1" << "none";
        QTest::newRow("loopback 127/8") << "" << QStringList{"all_proxy=socks5://p:1"} << "127.1.2.3" << "none";
        QTest::newRow("localhost") << "" << QStringList{"all_proxy=socks5://p:1"} << "localhost" << "none";
        QTest::newRow("IPv6 loopback") << "" << QStringList{"all_proxy=socks5://p:1"} << "::1" << "none";
        QTest::newRow("setting over the environment")
            << "socks5://s:5" << QStringList{"http_proxy=http://p:1"} << "h" << "socks5://s:5";
        QTest::newRow("setting none") << "none" << QStringList{"all_proxy=socks5://p:1"} << "h" << "none";
        QTest::newRow("setting ignores no_proxy")
            << "http://s:8" << QStringList{"no_proxy=h"} << "h" << "http://s:8";
        QTest::newRow("setting: loopback still direct") << "http://s:8" << noEnv << "127.0.0.1" << "none";
        QTest::newRow("setting not understood") << "ftp://s:8" << QStringList{"all_proxy=socks5://p:1"} << "h" << "none";
    }

    void proxyForHost()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, env);
        QFETCH(QString, host);
        QFETCH(QString, proxy);
        const ProxyConfig config = ProxyConfig::Make(setting, Environment(env));
        QCOMPARE(ProxyConfig::ProxyUrl(config.ForHost(host)), proxy);
    }

    // The same choice for the pages: the web engine's switches.
    void engineSwitches_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("nothing: the engine's own view") << "" << QStringList{} << QStringList{};
        QTest::newRow("setting none") << "none" << QStringList{"all_proxy=socks5://p:1"}
                                      << QStringList{"--no-proxy-server"};
        QTest::newRow("setting") << "socks5://s:2" << QStringList{"no_proxy=a"}
                                 << QStringList{"--proxy-server=socks5://s:2"};
        QTest::newRow("environment with no_proxy")
            << "" << QStringList{"all_proxy=socks5://p:1", "no_proxy=.a.test,b:80"}
            << QStringList{"--proxy-server=socks5://p:1", "--proxy-bypass-list=a.test;*.a.test;b;*.b"};
        QTest::newRow("no_proxy=*") << "" << QStringList{"http_proxy=p:3", "no_proxy=*"}
                                    << QStringList{"--no-proxy-server"};
    }

    void engineSwitches()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, env);
        QFETCH(QStringList, switches);
        QCOMPARE(ProxyConfig::Make(setting, Environment(env)).EngineSwitches(), switches);
    }

    // What --check shows, and what is told when a value cannot be used.
    void description_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << "" << QStringList{} << "none";
        QTest::newRow("environment")
            << "" << QStringList{"ALL_PROXY=socks5://p:1", "no_proxy=.a.test,b"}
            << "socks5://p:1 (environment: ALL_PROXY), direct for: a.test, b";
        QTest::newRow("setting") << "http://s:2" << QStringList{"all_proxy=socks5://p:1"} << "http://s:2 (setting Proxy)";
        QTest::newRow("setting none") << "None" << QStringList{} << "none (setting Proxy)";
        QTest::newRow("not understood")
            << "socks4://s:2" << QStringList{} << "none (setting Proxy); proxy kind not supported (SOCKS5 and HTTP are): socks4://s:2";
    }

    void description()
    {
        QFETCH(QString, setting);
        QFETCH(QStringList, env);
        QFETCH(QString, text);
        QCOMPARE(ProxyConfig::Make(setting, Environment(env)).Describe(), text);
    }
};

QTEST_APPLESS_MAIN(ProxyConfigTest)

#include "ProxyConfigTest.moc"
