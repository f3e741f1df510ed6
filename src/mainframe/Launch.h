#pragma once

#include <QString>

class Packet;
struct AppSettings;

// Command 6: starts the program a page names (tags RUNASADMIN, PATH, EXEFILE,
// PARAM, CRC), or, when that program is missing or is not the file the page
// expects, the updater beside this program (UPDFILE, UPDPARAM) with
// administrator rights. Programs get their parameters as an argument list and
// their own folder as working directory; no shell is involved. True when a
// program was started; a missing updater and a failed start are shown to the
// user.
// The settings give the elevation helper and the updater's default address.
bool LaunchProgram(const Packet& packet, const AppSettings& settings);
// The same with the application folder given: where PATH "" points and where
// the updater lives (the running program's folder for the call above).
bool LaunchProgram(const Packet& packet, const AppSettings& settings, const QString& strAppFolder);

// Starts strFile with administrator rights: the elevation helper (setting
// ElevateCommand, pkexec by default) is given the file's absolute path and the
// arguments of strParams. A helper that cannot be started is shown to the user.
bool ShellExecuteRunAs(const QString& strFile, const QString& strParams, const QString& strElevateCommand);

// The CRC-32 of a file's content (zlib's, as in ZIP). Returns 0, or the
// system's error code when the file cannot be opened (nCrc is then 0). A read
// error part way ends the sum with the bytes read so far.
int ComputeFileCrc32(const QString& strPath, quint32& nCrc);
