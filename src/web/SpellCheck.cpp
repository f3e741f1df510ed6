#include "web/SpellCheck.h"

#include "app/Logging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QWebEngineProfile>

namespace {

const char kFolderVariable[] = "QTWEBENGINE_DICTIONARIES_PATH";
const QString kFolderName = QStringLiteral("qtwebengine_dictionaries");
// The engine's list of the user's words, and the line that closes it: the
// list's MD5, which the engine checks before it takes the words.
const QString kWordListName = QStringLiteral("Custom Dictionary.txt");
const QByteArray kChecksumPrefix = QByteArrayLiteral("checksum_v1 = ");
// The engine takes words of at most 99 bytes without white space.
constexpr qsizetype kLongestWordBytes = 99;

QString BesideProgram()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + kFolderName;
}

QString InstalledFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/" ZINTAR_DATA_FROM_BINDIR "/zintar/")
        + kFolderName;
}

// The words of the list; none when it is missing or its checksum is wrong
// (the engine then ignores it too).
QList<QByteArray> ReadWords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray content = file.readAll();
    const qsizetype checksumAt = content.lastIndexOf(kChecksumPrefix);
    if (checksumAt >= 0) {
        const QByteArray checksum = content.mid(checksumAt + kChecksumPrefix.size()).trimmed();
        content.truncate(checksumAt);
        if (QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex() != checksum)
            return {};
    }
    QList<QByteArray> words = content.split('\n');
    words.removeAll(QByteArray());
    return words;
}

} // namespace

namespace SpellCheck {

void PrepareDictionaryFolder()
{
    if (qEnvironmentVariableIsSet(kFolderVariable))
        return;
    // Named to the engine even where it would look by itself: Qt 6.4 reads
    // qtwebengine_dictionaries beside the program, Qt 6.8 no longer does.
    for (const QString& folder : {BesideProgram(), QDir::cleanPath(InstalledFolder())}) {
        if (QFileInfo::exists(folder)) {
            qputenv(kFolderVariable, QFile::encodeName(folder));
            return;
        }
    }
}

QString DictionaryFolder()
{
    if (qEnvironmentVariableIsSet(kFolderVariable))
        return qEnvironmentVariable(kFolderVariable);
    return QLibraryInfo::path(QLibraryInfo::DataPath) + QLatin1Char('/') + kFolderName;
}

QStringList Apply(QWebEngineProfile* profile, const QStringList& languages, const QString& folder)
{
    QStringList present;
    for (const QString& language : languages) {
        if (QFileInfo::exists(folder + QLatin1Char('/') + language + QStringLiteral(".bdic")))
            present.append(language);
        else
            qCWarning(lcWeb) << "no spell-check dictionary for" << language << "in" << folder
                             << "- that language is not checked";
    }
    profile->setSpellCheckLanguages(present);
    profile->setSpellCheckEnabled(!present.isEmpty());
    return present;
}

bool AddWord(QWebEngineProfile* profile, const QString& word)
{
    const QByteArray utf8 = word.toUtf8();
    if (utf8.isEmpty() || utf8.size() > kLongestWordBytes || word.contains(QRegularExpression(QStringLiteral("\\s"))))
        return false;
    const QString path = profile->persistentStoragePath() + QLatin1Char('/') + kWordListName;
    QList<QByteArray> words = ReadWords(path);
    if (words.contains(utf8))
        return true;
    words.append(utf8);
    QByteArray content;
    for (const QByteArray& each : std::as_const(words))
        content += each + '\n';
    content += kChecksumPrefix + QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
    QDir().mkpath(profile->persistentStoragePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        qCWarning(lcWeb) << "the word" << word << "could not be added to" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace SpellCheck
