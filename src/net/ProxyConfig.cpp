#include "net/ProxyConfig.h"

#include "platform/ProcessEnvironment.h"

#include <QHostAddress>
#include <QUrl>

namespace {

// A variable in lower case, or else in upper case, as the engine reads it.
QString Variable(const QProcessEnvironment& environment, const QString& strName, QString* pUsed)
{
    for (const QString& strTry : {strName, strName.toUpper()}) {
        // A value of blanks only counts as unset, so the upper case name is still tried. When
        // neither has a value, *pUsed stays as it was.
        const QString strValue = environment.value(strTry).trimmed();
        if (!strValue.isEmpty()) {
            *pUsed = strTry;
            return strValue;
        }
    }
    return QString();
}

bool IsLoopback(const QString& strHost)
{
    const QString strLower = strHost.toLower();
    if (strLower == QLatin1String("localhost") || strLower.endsWith(QLatin1String(".localhost")))
        return true;
    QHostAddress address;
    return address.setAddress(strHost) && address.isLoopback();
}

} // namespace

QNetworkProxy ProxyConfig::ParseProxy(const QString& strValue, QString* pError)
{
    // A bare host:port is an HTTP proxy, as for the engine.
    const QString strUrl = strValue.contains(QLatin1String("://")) ? strValue : QStringLiteral("http://") + strValue;
    const QUrl url(strUrl, QUrl::StrictMode);
    const QString strScheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()) {
        *pError = QStringLiteral("proxy address not understood: %1").arg(strValue);
        return QNetworkProxy(QNetworkProxy::NoProxy);
    }
    if (strScheme == QLatin1String("socks5") || strScheme == QLatin1String("socks5h"))
        return QNetworkProxy(QNetworkProxy::Socks5Proxy, url.host(), quint16(url.port(1080)), url.userName(), url.password());
    if (strScheme == QLatin1String("http"))
        return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(80)), url.userName(), url.password());
    *pError = QStringLiteral("proxy kind not supported (SOCKS5 and HTTP are): %1").arg(strValue);
    return QNetworkProxy(QNetworkProxy::NoProxy);
}

QString ProxyConfig::ProxyUrl(const QNetworkProxy& proxy)
{
    switch (proxy.type()) {
    case QNetworkProxy::Socks5Proxy:
        return QStringLiteral("socks5://%1:%2").arg(proxy.hostName()).arg(proxy.port());
    case QNetworkProxy::HttpProxy:
        return QStringLiteral("http://%1:%2").arg(proxy.hostName()).arg(proxy.port());
    default:
        return QStringLiteral("none");
    }
}

ProxyConfig ProxyConfig::Make(const QString& strSetting, const QProcessEnvironment& environment)
{
    ProxyConfig config;
    const QString strTrimmed = strSetting.trimmed();
    if (!strTrimmed.isEmpty()) {
        config.m_fromSetting = true;
        if (strTrimmed.compare(QLatin1String("none"), Qt::CaseInsensitive) != 0)
            config.m_proxy = ParseProxy(strTrimmed, &config.m_error);
        return config;
    }
    for (const char* pName : {"all_proxy", "http_proxy", "https_proxy"}) {
        const QString strValue = Variable(environment, QLatin1String(pName), &config.m_variable);
        if (!strValue.isEmpty()) {
            config.m_proxy = ParseProxy(strValue, &config.m_error);
            break;
        }
    }
    QString strUsed;
    const QString strNoProxy = Variable(environment, QStringLiteral("no_proxy"), &strUsed);
    for (QString strEntry : strNoProxy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        strEntry = strEntry.trimmed().toLower();
        if (strEntry == QLatin1String("*")) {
            config.m_noneProxied = true;
            continue;
        }
        // "host:port" counts for the host; "*.example.com" and
        // ".example.com" both mean example.com and every name under it.
        if (!strEntry.startsWith(QLatin1Char('[')) && strEntry.count(QLatin1Char(':')) == 1)
            strEntry = strEntry.section(QLatin1Char(':'), 0, 0);
        while (strEntry.startsWith(QLatin1Char('*')) || strEntry.startsWith(QLatin1Char('.')))
            strEntry.remove(0, 1);
        if (!strEntry.isEmpty())
            config.m_noProxy.append(strEntry);
    }
    return config;
}

bool ProxyConfig::IsExempt(const QString& strHost) const
{
    if (IsLoopback(strHost))
        return true;
    if (m_fromSetting)
        return false;
    if (m_noneProxied)
        return true;
    const QString strLower = strHost.toLower();
    for (const QString& strEntry : m_noProxy) {
        if (strLower == strEntry || strLower.endsWith(QLatin1Char('.') + strEntry))
            return true;
    }
    return false;
}

QNetworkProxy ProxyConfig::ForHost(const QString& strHost) const
{
    if (m_proxy.type() == QNetworkProxy::NoProxy || IsExempt(strHost))
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return m_proxy;
}

QStringList ProxyConfig::EngineSwitches() const
{
    if (m_fromSetting && m_proxy.type() == QNetworkProxy::NoProxy)
        return {QStringLiteral("--no-proxy-server")};
    // Nothing configured: the engine keeps its own view of the system (a
    // desktop's proxy settings, where it reads them).
    if (m_proxy.type() == QNetworkProxy::NoProxy)
        return {};
    if (m_noneProxied)
        return {QStringLiteral("--no-proxy-server")};
    QStringList switches{QStringLiteral("--proxy-server=") + ProxyUrl(m_proxy)};
    // The engine's "example.com" is that name only; here it covers the names
    // under it too. Loopback hosts the engine reaches directly by itself.
    QStringList bypass;
    for (const QString& strEntry : m_noProxy)
        bypass << strEntry << QStringLiteral("*.") + strEntry;
    if (!bypass.isEmpty())
        switches << QStringLiteral("--proxy-bypass-list=") + bypass.join(QLatin1Char(';'));
    return switches;
}

void ProxyConfig::Apply() const
{
    // The engine reads its switches once, when it starts; the environment
    // alone would not do, as it does not take a SOCKS proxy from there.
    for (const QString& strSwitch : EngineSwitches())
        ProcessEnvironment::AddEngineSwitch(strSwitch.toLocal8Bit());
}

QString ProxyConfig::Describe() const
{
    QString strText = ProxyUrl(m_proxy);
    if (m_fromSetting) {
        strText += QStringLiteral(" (setting Proxy)");
    } else if (m_proxy.type() != QNetworkProxy::NoProxy) {
        strText += QStringLiteral(" (environment: %1)").arg(m_variable);
        if (m_noneProxied)
            strText += QStringLiteral(", but no_proxy=* sends everything direct");
        else if (!m_noProxy.isEmpty())
            strText += QStringLiteral(", direct for: ") + m_noProxy.join(QStringLiteral(", "));
    }
    if (!m_error.isEmpty())
        strText += QStringLiteral("; ") + m_error;
    return strText;
}
