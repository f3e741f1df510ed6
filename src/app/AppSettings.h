#pragma once

#include "app/Intervals.h"

#include <QSettings>
#include <QString>
#include <QStringList>

// The settings of group "Settings" in the program's QSettings, completed with
// their defaults.
struct AppSettings
{
    // The service's start page: a base address ending in '/', to which page
    // names that do not begin with "http" are appended. Empty while neither
    // the settings nor the command line name one.
    QString startUrl;
    // Handed to the updater when a page names none.
    QString updateCheckUrl;
    // The program that starts another one with administrator rights, given
    // that program and its arguments (pkexec's command line).
    QString elevateCommand = QStringLiteral("pkexec");
    // The proxy of pages and push connection: empty for the environment's,
    // "none" for none, or socks5://host:port or http://host:port.
    QString proxy;
    // Origins (scheme://host[:port]) whose pages may send packets.
    QStringList trustedOrigins;
    // The languages whose spelling the pages' text fields are checked in
    // (the names of the engine's dictionaries); none for no checking.
    QStringList spellCheckLanguages = DefaultSpellCheckLanguages();

    // strStartUrlOverride (from --start-url) wins over the stored StartUrl.
    static AppSettings Load(QSettings& settings, const QString& strStartUrlOverride);

    // The program's settings file, $XDG_CONFIG_HOME/Zintar/Zintar.conf.
    static QSettings ProgramSettings();
    // The StartUrl setting as stored; empty when none is.
    static QString StoredStartUrl(QSettings& settings);
    // The program's intervals with those that group "Timings" gives
    // (milliseconds): ServerDownShownMs, ServerDownNotifiedMs,
    // ReconnectFirstMs, ReconnectLongestMs. Not for users: a test of the
    // whole program shortens what it would otherwise sit through.
    static Intervals StoredTimings(QSettings& settings);
    // The Rendering setting ("auto", "opengl", "disable-gpu", "software"; see
    // web/RenderingPath.h); read before the application object exists.
    static QString StoredRendering(QSettings& settings);
    // True when the reader understood the whole file: no error, and every
    // entry line and section header of it is one the reader took. A damaged
    // part can hide the entries after it from the reader without an error
    // (an open quote runs to the end of the file, a trailing backslash takes
    // the next line along), and a rewrite would then lose them for good.
    static bool ReadsCleanly(QSettings& settings);
    // True for an absolute http or https address with a host: the only
    // kind of address the service can be reached at.
    static bool IsServiceAddress(const QString& strUrl);

    static QStringList DefaultSpellCheckLanguages();
    // The languages a SpellCheck setting names: "on" (or nothing) for the
    // default ones, "off" for none, or the languages, apart by spaces.
    static QStringList SpellCheckLanguagesOf(const QString& strValue);
    // The system-wide settings file that an administrator writes:
    // Zintar/Zintar.conf in the first folder of $XDG_CONFIG_DIRS
    // (/etc/xdg by default).
    static QString SystemSettingsFile();
    // scheme://host[:port] of an address; empty for one without a host.
    static QString OriginOf(const QString& strUrl);
};
