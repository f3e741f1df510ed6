#pragma once

#include <QNetworkProxy>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Which proxy the program's connections take: the Proxy setting when there is
// one, otherwise the proxy variables of the environment, read as the web
// engine reads them, so that the pages and the push connection go the same
// way. Loopback addresses are always reached directly.
//
// The setting is "none" (everything direct), or a proxy address:
// socks5://host:port (SOCKS5, host names passed to the proxy), or
// http://host:port (HTTP, and CONNECT for the push connection). From the
// environment: all_proxy, else http_proxy, else https_proxy (either case),
// with hosts in no_proxy reached directly.
class ProxyConfig
{
public:
    // Everything direct.
    ProxyConfig() = default;
    // strSetting empty: the environment decides.
    static ProxyConfig Make(const QString& strSetting, const QProcessEnvironment& environment);

    // What was not understood (the setting or a variable); empty when all was.
    const QString& Error() const { return m_error; }
    // The proxy for a connection to this host; NoProxy: direct.
    QNetworkProxy ForHost(const QString& strHost) const;
    // Makes this the configuration of the program's pages; before the web
    // engine starts, which takes its proxy once. The program's own
    // connections ask the same object (the application keeps it).
    void Apply() const;
    // The web engine's switches for the same choice.
    QStringList EngineSwitches() const;
    // For people: the proxy, where it comes from, and which hosts go direct.
    QString Describe() const;

    // A proxy address as the setting and the variables give it ("none" is
    // not one); NoProxy with a reason in *pError when it cannot be used.
    static QNetworkProxy ParseProxy(const QString& strValue, QString* pError);
    static QString ProxyUrl(const QNetworkProxy& proxy);

private:
    bool IsExempt(const QString& strHost) const;

    bool m_fromSetting = false;
    QString m_variable;  // the variable the proxy came from
    QNetworkProxy m_proxy{QNetworkProxy::NoProxy};
    QStringList m_noProxy;  // lower case, without leading "*" or "."
    bool m_noneProxied = false;  // no_proxy=*
    QString m_error;
};
