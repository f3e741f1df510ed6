#pragma once

#include <QString>

// How long a file's name may be in a folder. File systems count the bytes of
// the name as it is stored (UTF-8 on Linux), not its characters: 255 bytes on
// ext4, btrfs and tmpfs hold only 85 Hangul syllables.
namespace FileNameLimit {

// The longest name, in bytes, that the file system of folder takes; what
// most file systems take when the folder cannot be asked.
int MaxBytes(const QString& strFolder);

} // namespace FileNameLimit
