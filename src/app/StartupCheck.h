#pragma once

#include <QString>

class QSettings;
struct CommandLine;

// What must be right before the program starts anything: its own command
// line, and the service address it is to open. A program started with the
// session has no terminal, so a refusal is also shown in a message box
// whenever a display is there.
class StartupCheck
{
public:
    // Exit status of a refused start, as for any wrong command line.
    static constexpr int kRefusedExitCode = 2;

    // Empty when the program may start; otherwise what is wrong, in words.
    // settings: where the StartUrl setting is read when the command line
    // names no start address.
    static QString Problem(const CommandLine& commandLine, QSettings& settings);

    // Empty when the program has a window system to show its windows on;
    // otherwise what is missing, in words. The program places every window
    // itself, which only X allows, so on Wayland it needs the session's X
    // server (XWayland). A platform that the user chose is theirs to answer
    // for.
    static QString DisplayProblem();

    // Tells the user what is wrong and gives the exit status. Makes an
    // application object only for the message box, so it must run before
    // the program's own exists.
    static int Refuse(int& argc, char** argv, const QString& strProblem);

private:
    // The platform plug-ins to try for the message box; empty when there is
    // no display to show it on.
    static QByteArray MessageBoxPlatforms();
};
