#include "platform/ProcessEnvironment.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <unistd.h>

namespace ProcessEnvironment {

bool RunningAsRoot()
{
    return geteuid() == 0;
}

void DisableSandboxWhenRoot()
{
    if (RunningAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void PreferXcbOnWayland()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    const bool bWayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    if (bWayland && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

} // namespace ProcessEnvironment
