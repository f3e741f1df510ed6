#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// How a download is named on disk: the name the server suggests, made safe
// for the download folder, and never the name of a file that is already
// there or that another running download will take.
//
// Names are measured in the bytes of the file system (UTF-8), and every
// name a download has on disk must fit: the engine writes it under the name
// it is given with a suffix of its own, the program gives it its partial
// name until it is whole, and a taken name is numbered.
class DownloadNames
{
public:
    // The longest name of most Linux file systems (ext4, btrfs, xfs, tmpfs).
    static constexpr int kCommonMaxBytes = 255;

    // The name a file is written under until it is complete.
    static QString PartialName(const QString& strName);
    // Every name the file of a download of this name has on disk while it
    // is written and once it is whole.
    static QStringList NamesOnDisk(const QString& strName);

    // The suggested name with every path separator, control and format
    // character removed and without leading dots, so it can name neither
    // another folder nor a hidden file, nor show as another name than it is
    // (the bidirectional controls make "invoice\u202Etxt.exe" show as
    // "invoiceexe.txt"); cut before its extension so that each of its names
    // on disk fits in nMaxBytes. Letters of every script are kept.
    static QString Clean(const QString& strSuggested, int nMaxBytes = kCommonMaxBytes);

    // "name (n).ext" for n > 0, cut as Clean cuts; the name itself for 0.
    static QString Numbered(const QString& strName, int n, int nMaxBytes = kCommonMaxBytes);

    // The first of name, "name (1).ext", "name (2).ext" … for which no file
    // exists in strFolder under any of its names on disk and which is not
    // reserved.
    static QString FreeName(const QString& strFolder, const QString& strName, const QSet<QString>& reserved,
                            int nMaxBytes = kCommonMaxBytes);

private:
    static int ExtensionStart(const QString& strName);
    // strName with strInsert before its extension, its base cut so that
    // every name on disk of the result fits in nMaxBytes.
    static QString Fitted(const QString& strName, const QString& strInsert, int nMaxBytes);
};
