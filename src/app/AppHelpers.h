#pragma once

#include <QIcon>
#include <QString>

class QLockFile;

// Folder of the running executable, without a trailing separator.
QString RunningProgramFolder();
// The folder part of an executable path: everything before its last '/'.
// A path without any separator gives an empty text.
QString AppFolderOf(const QString& strExePath);

// The program's icon, the same for every window and the tray.
QIcon ProgramIcon();

// A text the user is shown, kept to what a person reads in a balloon or a
// notification: at most nMax UTF-16 units, never cutting a character in
// two. A page or the server may send megabytes, and laying those out
// stalls the whole program.
QString CutForDisplay(const QString& strText, qsizetype nMax = 1000);

// Removes a lock file that names no live process of this program: one left
// empty or damaged by a crash right after it was made, or one naming another
// program. Removing takes the file's own lock first, so a live holder keeps
// its lock whatever the file says. True when it was removed. (A lock of a
// process of ours that has died, QLockFile takes over by itself.)
bool RemoveStaleLock(QLockFile& lock);

// True when path names a file that can be opened (not a folder).
bool FileExists(const QString& strPath);
