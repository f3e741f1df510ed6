#include "web/DownloadNames.h"

#include <QFileInfo>

namespace {

const QString kPartialSuffix = QStringLiteral(".part");
const QString kFallbackName = QStringLiteral("download");
// Most Linux file systems take names of up to 255 bytes.
constexpr qsizetype kMaxNameBytes = 255;

bool IsForbidden(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
}

} // namespace

QString DownloadNames::PartialName(const QString& strName)
{
    return strName + kPartialSuffix;
}

int DownloadNames::ExtensionStart(const QString& strName)
{
    // A name that is all extension (".txt") has none; no leading dot is left
    // by Clean, but the rule holds for any name.
    const int nDot = int(strName.lastIndexOf(QLatin1Char('.')));
    return nDot > 0 ? nDot : int(strName.size());
}

QString DownloadNames::Clean(const QString& strSuggested)
{
    QString strName;
    for (QChar c : strSuggested) {
        if (!IsForbidden(c))
            strName.append(c);
    }
    strName = strName.trimmed();
    while (strName.startsWith(QLatin1Char('.')))
        strName.remove(0, 1);
    strName = strName.trimmed();
    if (strName.isEmpty())
        return kFallbackName;
    // Shortened before the extension, one whole character at a time, so the
    // partial name fits too and no character is cut in half.
    const QString strExtension = strName.mid(ExtensionStart(strName));
    QString strBase = strName.left(ExtensionStart(strName));
    const auto bytes = [&] { return (strBase + strExtension + kPartialSuffix + QStringLiteral(" (99)")).toUtf8().size(); };
    while (!strBase.isEmpty() && bytes() > kMaxNameBytes) {
        strBase.chop(strBase.size() >= 2 && strBase.back().isLowSurrogate() ? 2 : 1);
    }
    return strBase.isEmpty() ? kFallbackName + strExtension.left(16) : strBase + strExtension;
}

QString DownloadNames::Numbered(const QString& strName, int n)
{
    if (n <= 0)
        return strName;
    const int nExtension = ExtensionStart(strName);
    return strName.left(nExtension) + QStringLiteral(" (%1)").arg(n) + strName.mid(nExtension);
}

QString DownloadNames::FreeName(const QString& strFolder, const QString& strName, const QSet<QString>& reserved)
{
    const auto isTaken = [&](const QString& strCandidate) {
        return reserved.contains(strCandidate) || QFileInfo::exists(strFolder + QLatin1Char('/') + strCandidate)
            || QFileInfo::exists(strFolder + QLatin1Char('/') + PartialName(strCandidate));
    };
    for (int n = 0;; ++n) {
        const QString strCandidate = Numbered(strName, n);
        if (!isTaken(strCandidate))
            return strCandidate;
    }
}
