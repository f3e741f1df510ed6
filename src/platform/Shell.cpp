#include "platform/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace Shell {

bool OpenWebAddress(const QString& strUrl)
{
    const QUrl url(strUrl, QUrl::StrictMode);
    const QString strScheme = url.scheme().toLower();
    const bool bWeb = url.isValid() && !url.host().isEmpty()
        && (strScheme == QLatin1String("http") || strScheme == QLatin1String("https"));
    return bWeb && QDesktopServices::openUrl(url);
}

} // namespace Shell
