#pragma once

#include <QString>
#include <QStringList>

// The program's own command line: --start-url URL, --check, --help, --version.
struct CommandLine
{
    bool bHelp = false;
    bool bVersion = false;
    bool bCheck = false;  // report on the installation and the service, then end
    QString strStartUrl;  // empty: use the StartUrl setting
    QString strError;     // an unknown option or a missing value, in words

    // arguments without the program name
    static CommandLine Parse(const QStringList& arguments);
};
