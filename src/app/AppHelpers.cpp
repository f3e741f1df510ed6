#include "app/AppHelpers.h"


#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>

QString RunningProgramFolder()
{
    return AppFolderOf(QCoreApplication::applicationFilePath());
}

QString AppFolderOf(const QString& strExePath)
{
    const qsizetype nSlash = strExePath.lastIndexOf(QLatin1Char('/'));
    return nSlash < 0 ? QString() : strExePath.left(nSlash);
}

QIcon ProgramIcon()
{
    return QIcon(QStringLiteral(":/zintar.png"));
}

QString CutForDisplay(const QString& strText, qsizetype nMax)
{
    if (strText.size() <= nMax)
        return strText;
    qsizetype nCut = nMax;
    // The second half of a surrogate pair goes with its first half.
    if (nCut > 0 && strText.at(nCut).isLowSurrogate() && strText.at(nCut - 1).isHighSurrogate())
        --nCut;
    return strText.left(nCut);
}

bool RemoveStaleLock(QLockFile& lock)
{
    qint64 nPid = 0;
    QString strHost;
    QString strOwner;
    const QString strOurs = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (lock.getLockInfo(&nPid, &strHost, &strOwner) && QFileInfo(strOwner).fileName() == strOurs)
        return false;
    return lock.removeStaleLockFile();
}

bool FileExists(const QString& strPath)
{
    return !strPath.isEmpty() && QFileInfo(strPath).isFile();
}
