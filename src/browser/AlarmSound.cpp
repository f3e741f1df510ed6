#include "browser/AlarmSound.h"

#include "app/Logging.h"
#include "sound/SoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QUrl>

namespace AlarmSound {

namespace {

const QString kModuleName = QStringLiteral("zintar-sound.so");
QString g_strLoadError;

} // namespace

QString ModulePath()
{
    const QString strBeside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + kModuleName;
    if (QFileInfo::exists(strBeside))
        return strBeside;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" ZINTAR_MODULES_FROM_BINDIR "/")
                           + kModuleName);
}

SoundPlayer* Player()
{
    // Loaded once and never unloaded (a loader that goes leaves its module
    // loaded): the module's objects live as long as the application object.
    static bool bTried = false;
    static SoundPlayer* pPlayer = nullptr;
    if (!bTried) {
        bTried = true;
        QPluginLoader loader(ModulePath());
        pPlayer = qobject_cast<SoundPlayer*>(loader.instance());
        if (!pPlayer) {
            g_strLoadError = loader.errorString();
            qCWarning(lcApp) << "alarms are silent: the sound module cannot be loaded:" << g_strLoadError;
        }
    }
    return pPlayer;
}

QString LoadError()
{
    return g_strLoadError;
}

void Play()
{
    if (SoundPlayer* pPlayer = Player())
        pPlayer->Play(QUrl(QStringLiteral("qrc:/alarm.wav")));
}

} // namespace AlarmSound
