#pragma once

#include <QString>
#include <QStringList>

// The program's own command line: --start-url URL, --help, --version.
struct CommandLine
{
    bool bHelp = false;
    bool bVersion = false;
    QString strStartUrl;  // empty: use the StartUrl setting
    QString strError;     // an unknown option or a missing value, in words

    // arguments without the program name
    static CommandLine Parse(const QStringList& arguments);
};
