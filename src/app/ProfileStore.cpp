#include "app/ProfileStore.h"

#include "app/AppHelpers.h"
#include "app/AppSettings.h"
#include "app/Logging.h"

#include <QFile>
#include <QLockFile>
#include <QSettings>

namespace {

const QString kChat = QStringLiteral("CHAT");

QString ProfileKey(const QString& strSection, const QString& strEntry)
{
    return strSection + QLatin1Char('/') + strEntry;
}

} // namespace

QString ProfileStore::ReadString(const QString& strSection, const QString& strEntry,
                                        const QString& strDefault) const
{
    return AppSettings::ProgramSettings().value(ProfileKey(strSection, strEntry), strDefault).toString();
}

int ProfileStore::ReadInt(const QString& strSection, const QString& strEntry, int nDefault) const
{
    bool bOk = false;
    const int nValue = AppSettings::ProgramSettings().value(ProfileKey(strSection, strEntry)).toInt(&bOk);
    return bOk ? nValue : nDefault;
}

bool ProfileStore::WriteString(const QString& strSection, const QString& strEntry,
                                       const QString& strValue)
{
    return WriteEntries(strSection, {{strEntry, strValue}});
}

bool ProfileStore::WriteInt(const QString& strSection, const QString& strEntry, int nValue)
{
    return WriteString(strSection, strEntry, QString::number(nValue));
}

bool ProfileStore::WriteGeometry(const QString& strSection, const QRect& rect)
{
    // One save: a place from one move and a size from another would put the
    // window somewhere it never was.
    return WriteEntries(strSection, {{QStringLiteral("XX"), QString::number(rect.x())},
                                     {QStringLiteral("YY"), QString::number(rect.y())},
                                     {QStringLiteral("WW"), QString::number(rect.width())},
                                     {QStringLiteral("HH"), QString::number(rect.height())}});
}

std::optional<QRect> ProfileStore::ReadGeometry(const QString& strSection) const
{
    const QSettings settings = AppSettings::ProgramSettings();
    int values[4] = {};
    const char* const entries[4] = {"XX", "YY", "WW", "HH"};
    for (int i = 0; i < 4; ++i) {
        bool bOk = false;
        values[i] = settings.value(ProfileKey(strSection, QLatin1String(entries[i]))).toInt(&bOk);
        if (!bOk)
            return std::nullopt;
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

bool ProfileStore::WriteChatGeometry(const QRect& rect)
{
    return WriteGeometry(kChat, rect);
}

std::function<int(const QString&, int)> ProfileStore::ChatGeometryReader() const
{
    return [this](const QString& strEntry, int nDefault) { return ReadInt(kChat, strEntry, nDefault); };
}

bool ProfileStore::WriteEntries(const QString& strSection, const QList<QPair<QString, QString>>& entries)
{
    RemoveStaleSettingsLock();
    const QVariantMap salvaged = SetAsideDamagedFile();
    QSettings settings = AppSettings::ProgramSettings();
    for (auto it = salvaged.begin(); it != salvaged.end(); ++it)
        settings.setValue(it.key(), it.value());
    for (const auto& [strEntry, strValue] : entries)
        settings.setValue(ProfileKey(strSection, strEntry), strValue);
    // QSettings replaces the file through a temporary one, once for all the
    // entries: a crash leaves them all old or all new, and a failed write
    // leaves the old file whole and is reported here.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    qCWarning(lcApp).noquote() << "could not write the settings file" << settings.fileName() << "section"
                               << strSection;
    return false;
}

void ProfileStore::RemoveStaleSettingsLock()
{
    // QSettings locks its file while it writes. A lock left empty by a crash
    // right after it was made names nobody, and QSettings would wait for it
    // to age (half a minute) with the whole program frozen.
    const QString strLock = AppSettings::ProgramSettings().fileName() + QStringLiteral(".lock");
    if (!QFile::exists(strLock))
        return;
    QLockFile lock(strLock);
    if (RemoveStaleLock(lock))
        qCWarning(lcApp) << "removed a stale lock of the settings file:" << strLock;
}

QVariantMap ProfileStore::SetAsideDamagedFile()
{
    QSettings settings = AppSettings::ProgramSettings();
    if (AppSettings::ReadsCleanly(settings))
        return {};
    // What the reader could not take would be gone from the file written
    // next; the user, or whoever helps them, may still want it.
    const QString strFile = settings.fileName();
    const QString strCopy = strFile + QStringLiteral(".bad");
    QFile::remove(strCopy);
    const bool bKept = QFile::copy(strFile, strCopy);
    qCWarning(lcApp).noquote() << "the settings file" << strFile << "cannot be read cleanly;"
                               << (bKept ? "kept as it was in" : "could not keep a copy in") << strCopy;
    // The new file starts from what the reader did take.
    QVariantMap salvaged;
    for (const QString& strKey : settings.allKeys())
        salvaged.insert(strKey, settings.value(strKey));
    if (bKept)
        QFile::remove(strFile);
    return salvaged;
}
