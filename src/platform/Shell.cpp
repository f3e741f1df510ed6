#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace Shell {

bool IsWebAddress(const QUrl& url)
{
    const QString strScheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (strScheme == QLatin1String("http") || strScheme == QLatin1String("https"));
}

bool OpenWebAddress(const QString& strUrl)
{
    const QUrl url(strUrl, QUrl::StrictMode);
    return IsWebAddress(url) && QDesktopServices::openUrl(url);
}

} // namespace Shell
