#pragma once

#include <QStringList>

// The files that this process has open, as the system lists them.
//
// The web engine closes the stores of a profile (cookies, local and session
// storage, favicons) on threads of its own after the profile has gone, and
// writes what they still hold as it closes them. A process that ends before
// then loses that: a user who signed in and quit at once was signed out at
// the next start. The program waits for those files to be closed.
namespace OpenFiles {

// The open files (their paths) inside folder, at any depth.
QStringList Under(const QString& strFolder);

} // namespace OpenFiles
