#pragma once

#include <QList>
#include <QPair>
#include <QRect>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// Values the program keeps between runs in its settings file, by section and
// entry: window places, zoom, permission answers, the alarm configuration.
// Each write is on disk when the call returns.
class ProfileStore
{
public:
    QString ReadString(const QString& strSection, const QString& strEntry, const QString& strDefault) const;
    int ReadInt(const QString& strSection, const QString& strEntry, int nDefault) const;
    // False when the value could not be stored.
    bool WriteString(const QString& strSection, const QString& strEntry, const QString& strValue);
    bool WriteInt(const QString& strSection, const QString& strEntry, int nValue);

    // A window's place and size in a section of its own (entries "XX",
    // "YY", "WW", "HH"), written in one save; and read back, nothing unless
    // all four are stored as numbers.
    bool WriteGeometry(const QString& strSection, const QRect& rect);
    std::optional<QRect> ReadGeometry(const QString& strSection) const;

    // The place and size of the chat window (section "CHAT", entries "XX",
    // "YY", "WW", "HH"), written in one save.
    bool WriteChatGeometry(const QRect& rect);
    // Reads one entry of the chat window's place, as the geometry rules ask.
    std::function<int(const QString& strEntry, int nDefault)> ChatGeometryReader() const;

private:
    // Entries of one section in one save of the file.
    bool WriteEntries(const QString& strSection, const QList<QPair<QString, QString>>& entries);
    // Keeps a file the reader cannot take cleanly as Zintar.conf.bad and
    // removes it; returns what the reader did take from it (nothing when
    // the file is sound).
    static QVariantMap SetAsideDamagedFile();
    static void RemoveStaleSettingsLock();
};
