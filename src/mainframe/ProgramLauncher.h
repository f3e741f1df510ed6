#pragma once

#include <QString>
#include <QStringList>

class Packet;
struct AppSettings;

// Command 6: starts the program a page names (tags RUNASADMIN, PATH, EXEFILE,
// PARAM, CRC), or, when that program is missing or is not the file the page
// expects, the updater beside this program (UPDFILE, UPDPARAM) with
// administrator rights. Programs get their parameters as an argument list and
// their own folder as working directory; no shell is involved. A missing
// updater and a failed start are shown to the user, one box at a time.
class ProgramLauncher
{
public:
    // The settings give the elevation helper and the updater's default
    // address. strAppFolder is where PATH "" points and where the updater
    // lives; empty for the running program's folder.
    explicit ProgramLauncher(const AppSettings& settings, const QString& strAppFolder = QString());

    // True when a program was started.
    bool Launch(const Packet& packet);
    // Starts strFile with administrator rights: the elevation helper
    // (setting ElevateCommand, pkexec by default) is given the file's
    // absolute path and the arguments of strParams. A helper that cannot be
    // started is shown to the user.
    bool StartElevated(const QString& strFile, const QString& strParams);

private:
    // Starts strProgram detached, so that it outlives this program (the
    // updater may well close it). A start that fails is shown with its
    // error code.
    bool StartOrReport(const QString& strProgram, const QStringList& arguments, const QString& strWorkingDir);
    // What went wrong with a start, told to the user. The box waits for the
    // user while packets are still handled, so a page that keeps failing
    // would stack one box on another: while one is open, the next is only
    // logged.
    void ReportFailure(const QString& strText);

    const AppSettings& m_settings;
    QString m_appFolder;
    bool m_failureShown = false;
};

// The CRC-32 of a file's content (zlib's, as in ZIP). Returns 0, or the
// system's error code when the file cannot be opened (nCrc is then 0). A read
// error part way ends the sum with the bytes read so far.
int ComputeFileCrc32(const QString& strPath, quint32& nCrc);
