#include "mainframe/ProgramLauncher.h"

#include "app/AppHelpers.h"
#include "app/Logging.h"
#include "app/Strings.h"
#include "app/AppSettings.h"
#include "packet/Packet.h"
#include "platform/MessageBox.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <zlib.h>

#include <cerrno>

namespace {

QString JoinPath(const QString& strFolder, const QString& strName)
{
    return strFolder + QLatin1Char('/') + strName;
}

// The folder a page means by PATH. The names are compared exactly: "sys" is
// a folder of that name, not the system folder.
QString ProgramFolder(const QString& strPath, const QString& strAppFolder)
{
    if (strPath.isEmpty())
        return strAppFolder;
    if (strPath == QLatin1String("SYS") || strPath == QLatin1String("WIN"))
        return QStringLiteral("/usr/bin");
    return strPath;
}

// True when the file is there and, if the page gave a checksum, is the file
// it expects. The page sends the checksum as a signed number, so the two
// compare as 32-bit patterns. A file that cannot be read is taken unchecked.
bool IsExpectedProgram(const QString& strFile, int nExpectedCrc)
{
    if (!FileExists(strFile))
        return false;
    if (nExpectedCrc == 0)
        return true;
    quint32 nCrc = 0;
    if (ComputeFileCrc32(strFile, nCrc) != 0)
        return true;
    return nCrc == static_cast<quint32>(nExpectedCrc);
}

// The updater runs with administrator rights, so a page may only choose
// which file of the program's own folder it is: a plain name, never a path
// (Windows' separator included, which pages written for it may send).
bool IsPlainFileName(const QString& strName)
{
    return !strName.isEmpty() && strName != QLatin1String(".") && strName != QLatin1String("..")
        && !strName.contains(QLatin1Char('/')) && !strName.contains(QLatin1Char('\\'))
        && !strName.contains(QChar(u'\0'));
}

// Qt reports a failed start as a text that ends in the system's description
// of the error; the code is the one so described (all ones when none is).
quint32 ErrorCodeOf(const QString& strProcessError)
{
    for (int nCode = 1; nCode < 256; ++nCode) {
        if (strProcessError.endsWith(QLatin1String(": ") + qt_error_string(nCode)))
            return quint32(nCode);
    }
    return 0xFFFFFFFFu;
}

// Parameters split the way a command line is: blanks between arguments,
// double quotes around an argument with blanks, and nothing else special, so
// that ";", "$(...)" or "|" reach the program as text and never run anything.
QStringList SplitParameters(const QString& strParams)
{
    return QProcess::splitCommand(strParams);
}

} // namespace

int ComputeFileCrc32(const QString& strPath, quint32& nCrc)
{
    nCrc = 0;
    QFile file(strPath);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return errno != 0 ? errno : EIO;
    uLong crc = crc32(0L, Z_NULL, 0);
    char block[4096];
    qint64 nRead = 0;
    while ((nRead = file.read(block, sizeof block)) > 0)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(block), uInt(nRead));
    nCrc = quint32(crc);
    return 0;
}

ProgramLauncher::ProgramLauncher(const AppSettings& settings, const QString& strAppFolder)
    : m_settings(settings)
    , m_appFolder(strAppFolder.isEmpty() ? RunningProgramFolder() : strAppFolder)
{
}

void ProgramLauncher::ReportFailure(const QString& strText)
{
    if (m_failureShown) {
        qCWarning(lcApp) << "a program could not be started while the last failure is still shown:" << strText;
        return;
    }
    m_failureShown = true;
    ShowMessageBox(strText);
    m_failureShown = false;
}

bool ProgramLauncher::StartOrReport(const QString& strProgram, const QStringList& arguments,
                                    const QString& strWorkingDir)
{
    QProcess process;
    process.setProgram(strProgram);
    process.setArguments(arguments);
    process.setWorkingDirectory(strWorkingDir);
    qint64 nPid = 0;
    const bool bStarted = process.startDetached(&nPid);
    qCDebug(lcApp) << "start" << strProgram << arguments << "in" << strWorkingDir
                   << (bStarted ? "pid" : "failed") << (bStarted ? QString::number(nPid) : process.errorString());
    if (!bStarted)
        ReportFailure(Strings::LaunchError(ErrorCodeOf(process.errorString())));
    return bStarted;
}

bool ProgramLauncher::StartElevated(const QString& strFile, const QString& strParams)
{
    // The helper runs the file from its own working directory, so the path
    // must not depend on ours; an absolute path is also never read as one of
    // the helper's options.
    const QFileInfo file(strFile);
    const QStringList arguments = QStringList{file.absoluteFilePath()} + SplitParameters(strParams);
    return StartOrReport(m_settings.elevateCommand, arguments, file.absolutePath());
}

bool ProgramLauncher::Launch(const Packet& packet)
{
    bool bElevate = packet.GetTagInt(QStringLiteral("RUNASADMIN"), 0) != 0;
    const QString strFolder = ProgramFolder(packet.GetTag(QStringLiteral("PATH"), QString()), m_appFolder);
    QString strFile = JoinPath(strFolder, packet.GetTag(QStringLiteral("EXEFILE"), QString()));
    QString strParams = packet.GetTag(QStringLiteral("PARAM"), QString());

    if (!IsExpectedProgram(strFile, packet.GetTagInt(QStringLiteral("CRC"), 0))) {
        // Missing or not the expected build: the updater puts it right.
        const QString strUpdater = packet.GetTag(QStringLiteral("UPDFILE"), QStringLiteral("Kadru.exe"));
        if (!IsPlainFileName(strUpdater)) {
            qCWarning(lcApp) << "refused an updater that is not a file of the program's folder:" << strUpdater;
            ReportFailure(Strings::LaunchError(EINVAL));
            return false;
        }
        strFile = JoinPath(m_appFolder, strUpdater);
        if (!FileExists(strFile)) {
            ReportFailure(Strings::UpdaterMissing());
            return false;
        }
        bElevate = true;
        strParams = packet.GetTag(QStringLiteral("UPDPARAM"), m_settings.updateCheckUrl);
    }

    if (bElevate)
        return StartElevated(strFile, strParams);
    // The program's working directory is its own folder, not wherever this
    // program happened to be started from.
    const QFileInfo file(strFile);
    return StartOrReport(file.absoluteFilePath(), SplitParameters(strParams), file.absolutePath());
}
