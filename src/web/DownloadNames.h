#pragma once

#include <QSet>
#include <QString>

// How a download is named on disk: the name the server suggests, made safe
// for the download folder, and never the name of a file that is already
// there or that another running download will take.
class DownloadNames
{
public:
    // The name a file is written under until it is complete.
    static QString PartialName(const QString& strName);

    // The suggested name with every path separator and control character
    // removed and without leading dots, so it can name neither another folder
    // nor a hidden file; short enough for the file system with the partial
    // suffix added. Letters of every script are kept.
    static QString Clean(const QString& strSuggested);

    // "name (n).ext" for n > 0; the name itself for 0.
    static QString Numbered(const QString& strName, int n);

    // The first of name, "name (1).ext", "name (2).ext" … for which no file
    // (nor its partial file) exists in strFolder and which is not reserved.
    static QString FreeName(const QString& strFolder, const QString& strName, const QSet<QString>& reserved);

private:
    static int ExtensionStart(const QString& strName);
};
