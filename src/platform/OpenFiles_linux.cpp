#include "platform/OpenFiles.h"

#include <QDir>
#include <QFileInfo>

namespace OpenFiles {

QStringList Under(const QString& strFolder)
{
    const QString strPrefix = QDir(strFolder).absolutePath() + QLatin1Char('/');
    QStringList files;
    // Each entry of /proc/self/fd is a link to what that descriptor has open.
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& strEntry : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString strTarget = QFileInfo(descriptors.filePath(strEntry)).symLinkTarget();
        if (strTarget.startsWith(strPrefix))
            files.append(strTarget);
    }
    return files;
}

} // namespace OpenFiles
