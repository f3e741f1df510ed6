#include "app/AppSettings.h"

#include <QFile>
#include <QSettings>
#include <QUrl>

namespace {

// "http://host:port" names the same page as "http://host:port/", and page
// names are appended to it.
QString WithRootPath(QString strUrl)
{
    if (QUrl(strUrl).path().isEmpty())
        strUrl += QLatin1Char('/');
    return strUrl;
}

// The updater's page lives on the service's own host, over http.
QString DefaultUpdateCheckUrl(const QString& strStartUrl)
{
    QUrl url(strStartUrl);
    url.setScheme(QStringLiteral("http"));
    url.setPath(QStringLiteral("/setup/UZintar.aspx"));
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}

// The reader joins a line that ends in an odd number of backslashes to the
// next one; its own writer never ends a line so.
bool JoinsNextLine(const QByteArray& line)
{
    qsizetype nTrailing = 0;
    while (nTrailing < line.size() && line.at(line.size() - 1 - nTrailing) == '\\')
        ++nTrailing;
    return nTrailing % 2 != 0;
}

} // namespace

QSettings AppSettings::ProgramSettings()
{
    return QSettings(QStringLiteral("Zintar"), QStringLiteral("Zintar"));
}

QString AppSettings::StoredStartUrl(QSettings& settings)
{
    return settings.value(QStringLiteral("Settings/StartUrl")).toString();
}

Intervals AppSettings::StoredTimings(QSettings& settings)
{
    Intervals timings;
    const auto take = [&settings](const char* key, int& value) {
        bool ok = false;
        const int stored = settings.value(QStringLiteral("Timings/") + QLatin1String(key)).toInt(&ok);
        if (ok && stored > 0)
            value = stored;
    };
    take("ServerDownShownMs", timings.push.downShownMs);
    take("ServerDownNotifiedMs", timings.push.downNotifiedMs);
    take("ReconnectFirstMs", timings.push.reconnect.firstMs);
    take("ReconnectLongestMs", timings.push.reconnect.longestMs);
    return timings;
}

QString AppSettings::StoredRendering(QSettings& settings)
{
    return settings.value(QStringLiteral("Settings/Rendering")).toString();
}

bool AppSettings::IsServiceAddress(const QString& strUrl)
{
    const QUrl url(strUrl, QUrl::StrictMode);
    const QString strScheme = url.scheme().toLower();
    return url.isValid() && (strScheme == QLatin1String("http") || strScheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

QString AppSettings::SystemSettingsFile()
{
    // QSettings reads the system-wide file from each folder of
    // XDG_CONFIG_DIRS; an administrator writes the first.
    const QStringList folders = qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return (folders.isEmpty() ? QStringLiteral("/etc/xdg") : folders.first()) + QStringLiteral("/Zintar/Zintar.conf");
}

QStringList AppSettings::DefaultSpellCheckLanguages()
{
    return {QStringLiteral("ko"), QStringLiteral("en-US")};
}

QStringList AppSettings::SpellCheckLanguagesOf(const QString& strValue)
{
    const QString strWord = strValue.trimmed().toLower();
    if (strWord.isEmpty() || strWord == QLatin1String("on"))
        return DefaultSpellCheckLanguages();
    if (strWord == QLatin1String("off"))
        return {};
    return strValue.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString AppSettings::OriginOf(const QString& strUrl)
{
    QUrl url(strUrl);
    if (url.host().isEmpty())
        return QString();
    // The browser names an origin without its scheme's own port.
    const bool bDefaultPort = (url.scheme() == QLatin1String("http") && url.port() == 80)
        || (url.scheme() == QLatin1String("https") && url.port() == 443);
    if (bDefaultPort)
        url.setPort(-1);
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                        | QUrl::RemoveFragment | QUrl::StripTrailingSlash)
        .toString();
}

bool AppSettings::ReadsCleanly(QSettings& settings)
{
    const QStringList keys = settings.allKeys();  // reads the file
    if (settings.status() != QSettings::NoError)
        return false;
    QFile file(settings.fileName());
    if (!file.open(QIODevice::ReadOnly))
        return true;  // nothing there to lose
    qsizetype nEntries = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (JoinsNextLine(line))
            return false;
        if (line.startsWith('[') && line.endsWith(']'))
            continue;
        if (!line.contains('='))
            return false;  // neither a section nor an entry: skipped by the reader
        ++nEntries;
    }
    return nEntries == keys.size();
}

AppSettings AppSettings::Load(QSettings& settings, const QString& strStartUrlOverride)
{
    settings.beginGroup(QStringLiteral("Settings"));
    AppSettings result;
    // No service is known until one is named: the program has no address of
    // its own to fall back on (see StartPageNotice).
    const QString strStartUrl = !strStartUrlOverride.isEmpty() ? strStartUrlOverride
                                                                : settings.value(QStringLiteral("StartUrl")).toString();
    result.startUrl = strStartUrl.isEmpty() ? QString() : WithRootPath(strStartUrl);
    result.updateCheckUrl = settings.value(QStringLiteral("UpdateCheckUrl"),
                                           result.startUrl.isEmpty() ? QString() : DefaultUpdateCheckUrl(result.startUrl))
                                .toString();
    result.elevateCommand = settings.value(QStringLiteral("ElevateCommand"),
                                              result.elevateCommand).toString();
    result.proxy = settings.value(QStringLiteral("Proxy")).toString();
    result.spellCheckLanguages = SpellCheckLanguagesOf(settings.value(QStringLiteral("SpellCheck")).toString());
    const QString strOrigins = settings.value(QStringLiteral("TrustedOrigins")).toString();
    result.trustedOrigins = strOrigins.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (result.trustedOrigins.isEmpty() && !result.startUrl.isEmpty())
        result.trustedOrigins = QStringList{OriginOf(result.startUrl)};
    settings.endGroup();
    return result;
}
