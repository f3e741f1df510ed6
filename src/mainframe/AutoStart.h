#pragma once

#include <QString>

// Starting with the user's desktop session: the per-user autostart entry
// $XDG_CONFIG_HOME/autostart/zintar.desktop, which runs this program. Pages
// switch it on and off; a failure changes nothing and is not reported to the
// user, so callers may ignore the results (true when the entry is as asked).
bool SetAutoStart();
bool ClearAutoStart();

// Where the entry lives; empty when the system names no configuration folder.
QString AutoStartEntryPath();

// Writes the entry, atomically, so that the session starts strExecutable
// (SetAutoStart names the running program) with its window in the tray, and
// with the icon installed beside it.
// An entry already there is replaced.
bool WriteAutoStartEntry(const QString& strExecutable);

// One argument of a desktop entry's Exec line: quoted and escaped so that a
// launcher reads back exactly strArgument, whatever characters it holds.
QString DesktopExecArgument(const QString& strArgument);
