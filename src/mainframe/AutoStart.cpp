#include "mainframe/AutoStart.h"

#include "app/CommandLine.h"
#include "app/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// A quoted argument keeps every character but these four, which must carry a
// backslash; '%' would start a field code and is doubled.
QString QuoteExecArgument(const QString& strArgument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : strArgument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        else if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return quoted + u'"';
}

// The escapes of every string value of a desktop file, which a reader undoes
// before it looks at the quoting.
QString EscapeStringValue(const QString& strValue)
{
    QString escaped;
    for (const QChar c : strValue) {
        switch (c.unicode()) {
        case u'\\': escaped += QStringLiteral("\\\\"); break;
        case u'\n': escaped += QStringLiteral("\\n"); break;
        case u'\t': escaped += QStringLiteral("\\t"); break;
        case u'\r': escaped += QStringLiteral("\\r"); break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The icon by its theme name where the desktop finds it by name: for a
// program installed under a data folder the desktop searches, and for one run
// from its build folder. A program installed anywhere else (/opt/zintar)
// names its installed icon file, which is found wherever it lies.
QString EntryIcon(const QString& strExecutable)
{
    const QString strName = QStringLiteral("zintar");
    const QDir dataDir(QFileInfo(strExecutable).absolutePath() + QStringLiteral("/" ZINTAR_DATA_FROM_BINDIR));
    const QFileInfo icon(dataDir.filePath(QStringLiteral("icons/hicolor/256x256/apps/zintar.png")));
    if (!icon.isFile())
        return strName;
    const QString strDataDir = dataDir.canonicalPath();
    for (const QString& strSearched : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (QDir(strSearched).canonicalPath() == strDataDir)
            return strName;
    }
    return icon.canonicalFilePath();
}

QByteArray EntryText(const QString& strExecutable)
{
    const QString text = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Zintar\n"
        "Exec=%1 %3\n"
        "Icon=%2\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n")
                             .arg(DesktopExecArgument(strExecutable), EscapeStringValue(EntryIcon(strExecutable)),
                                  // Started with the session: in the tray, as the user left it.
                                  QLatin1String(CommandLine::kInTrayOption));
    return text.toUtf8();
}

} // namespace

QString DesktopExecArgument(const QString& strArgument)
{
    return EscapeStringValue(QuoteExecArgument(strArgument));
}

QString AutoStartEntryPath()
{
    // $XDG_CONFIG_HOME, or ~/.config when it is unset.
    const QString strConfig = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (strConfig.isEmpty())
        return QString();
    return strConfig + QStringLiteral("/autostart/zintar.desktop");
}

bool WriteAutoStartEntry(const QString& strExecutable)
{
    const QString strPath = AutoStartEntryPath();
    if (strPath.isEmpty() || !QDir().mkpath(QFileInfo(strPath).path()))
        return false;
    // Written beside the entry and renamed over it: a session that starts
    // while we write finds the old entry or the new one, never half of one.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(EntryText(strExecutable));
    const bool bDone = file.commit();
    qCDebug(lcApp) << "autostart entry" << strPath << (bDone ? "written" : "not written");
    return bDone;
}

bool SetAutoStart()
{
    return WriteAutoStartEntry(QCoreApplication::applicationFilePath());
}

bool ClearAutoStart()
{
    const QString strPath = AutoStartEntryPath();
    if (strPath.isEmpty())
        return true;
    if (QFile::remove(strPath))
        return true;
    // Nothing to remove is as good as removed (a dangling link is still an entry).
    const QFileInfo entry(strPath);
    return !entry.exists() && !entry.isSymLink();
}
