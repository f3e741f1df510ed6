#include "platform/FileNameLimit.h"

#include <QFile>

#include <unistd.h>

namespace FileNameLimit {

int MaxBytes(const QString& strFolder)
{
    constexpr int kCommonMax = 255;
    const long nMax = pathconf(QFile::encodeName(strFolder).constData(), _PC_NAME_MAX);
    // A folder that is not there yet, or a file system that sets no limit.
    return nMax > 0 && nMax < kCommonMax * 16 ? int(nMax) : kCommonMax;
}

} // namespace FileNameLimit
