#include "web/DownloadNames.h"

#include <QFileInfo>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString kPartialSuffix = QStringLiteral(".part");
// The engine writes a download under the name the program gives it with
// this added, and renames it to that name once the transfer has ended.
const QString kEngineSuffix = QStringLiteral(".download");
const QString kFallbackName = QStringLiteral("download");
// What follows the last dot of a long name is not its type when it is this
// long: it is cut like the rest of the name.
constexpr qsizetype kMaxExtensionBytes = 32;

qsizetype Bytes(const QString& strText)
{
    return strText.toUtf8().size();
}

// Path separators; control characters and line breaks; and format
// characters, which are invisible and change how the rest of a name shows
// (the bidirectional controls U+202A-U+202E, U+2066-U+2069, U+200E, U+200F,
// U+061C among them).
bool IsForbidden(char32_t c)
{
    if (c == U'/' || c == U'\\')
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// The longest start of strText that is at most nBytes long in UTF-8 and
// ends between two graphemes: never inside a character's bytes, a Hangul
// syllable written as its jamo, or a letter and its marks.
QString CutToBytes(const QString& strText, qsizetype nBytes)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, strText);
    graphemes.toEnd();
    qsizetype nEnd = strText.size();
    while (nEnd > 0 && Bytes(strText.left(nEnd)) > nBytes)
        nEnd = graphemes.toPreviousBoundary();
    QString strCut = strText.left(qMax<qsizetype>(nEnd, 0));
    // A cut name ends in a letter, not in the space before the next word.
    if (strCut.size() < strText.size()) {
        while (!strCut.isEmpty() && strCut.back().isSpace())
            strCut.chop(1);
    }
    return strCut;
}

} // namespace

QString DownloadNames::PartialName(const QString& strName)
{
    return strName + kPartialSuffix;
}

QStringList DownloadNames::NamesOnDisk(const QString& strName)
{
    return {strName, PartialName(strName), PartialName(strName) + kEngineSuffix};
}

int DownloadNames::ExtensionStart(const QString& strName)
{
    // A name that is all extension (".txt") has none; no leading dot is left
    // by Clean, but the rule holds for any name.
    const int nDot = int(strName.lastIndexOf(QLatin1Char('.')));
    return nDot > 0 && Bytes(strName.mid(nDot)) <= kMaxExtensionBytes ? nDot : int(strName.size());
}

QString DownloadNames::Fitted(const QString& strName, const QString& strInsert, int nMaxBytes)
{
    const int nExtension = ExtensionStart(strName);
    const QString strTail = strInsert + strName.mid(nExtension);
    // The longest name on disk is the engine's name of the partial file.
    const qsizetype nRoom = nMaxBytes - Bytes(strTail + kPartialSuffix + kEngineSuffix);
    QString strBase = CutToBytes(strName.left(nExtension), nRoom);
    if (strBase.isEmpty())
        strBase = kFallbackName;
    return strBase + strTail;
}

QString DownloadNames::Clean(const QString& strSuggested, int nMaxBytes)
{
    QString strName;
    for (char32_t c : strSuggested.toUcs4()) {
        if (!IsForbidden(c))
            strName.append(QChar::fromUcs4(c));
    }
    strName = strName.trimmed();
    while (strName.startsWith(QLatin1Char('.')))
        strName.remove(0, 1);
    strName = strName.trimmed();
    if (strName.isEmpty())
        strName = kFallbackName;
    return Fitted(strName, QString(), nMaxBytes);
}

QString DownloadNames::Numbered(const QString& strName, int n, int nMaxBytes)
{
    if (n <= 0)
        return strName;
    return Fitted(strName, QStringLiteral(" (%1)").arg(n), nMaxBytes);
}

QString DownloadNames::FreeName(const QString& strFolder, const QString& strName, const QSet<QString>& reserved,
                                int nMaxBytes)
{
    const auto isTaken = [&](const QString& strCandidate) {
        if (reserved.contains(strCandidate))
            return true;
        const QStringList names = NamesOnDisk(strCandidate);
        return std::any_of(names.begin(), names.end(), [&](const QString& strOnDisk) {
            return QFileInfo::exists(strFolder + QLatin1Char('/') + strOnDisk);
        });
    };
    for (int n = 0;; ++n) {
        const QString strCandidate = Numbered(strName, n, nMaxBytes);
        if (!isTaken(strCandidate))
            return strCandidate;
    }
}
