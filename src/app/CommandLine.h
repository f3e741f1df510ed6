#pragma once

#include <QString>
#include <QStringList>

// The program's own command line: --start-url URL, --check, --help, --version.
struct CommandLine
{
    bool help = false;
    bool version = false;
    bool check = false;  // report on the installation and the service, then end
    QString startUrl;  // empty: use the StartUrl setting
    QString error;     // an unknown option or a missing value, in words

    // arguments without the program name
    static CommandLine Parse(const QStringList& arguments);
};
