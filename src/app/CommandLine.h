#pragma once

#include <QString>
#include <QStringList>

// The program's own command line: --start-url URL, --tray, --check, --help,
// --version.
struct CommandLine
{
    // What the session's autostart entry passes: the main window starts in
    // the tray, where there is one.
    static constexpr const char* kInTrayOption = "--tray";

    bool help = false;
    bool version = false;
    bool check = false;  // report on the installation and the service, then end
    bool inTray = false;
    QString startUrl;  // empty: use the StartUrl setting
    QString error;     // an unknown option or a missing value, in words

    // arguments without the program name
    static CommandLine Parse(const QStringList& arguments);
};
