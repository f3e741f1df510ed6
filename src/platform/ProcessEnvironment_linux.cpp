#include "platform/ProcessEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <malloc.h>
#include <unistd.h>

namespace ProcessEnvironment {

bool RunningAsRoot()
{
    return geteuid() == 0;
}

unsigned UserId()
{
    return getuid();
}

void DisableSandboxWhenRoot()
{
    if (RunningAsRoot())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

bool SandboxOff()
{
    return qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox");
}

void AddEngineSwitch(const QByteArray& strSwitch)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains(strSwitch))
        return;
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + strSwitch);
}

void StartPagesWithoutZygoteWhenUnsandboxed()
{
    if (SandboxOff())
        AddEngineSwitch("--no-zygote");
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

void ShareRenderersWithinSite()
{
    AddEngineSwitch("--process-per-site");
}

void KeepLargeBuffersOffTheHeap()
{
#ifdef __GLIBC__
    // A fixed threshold also ends the allocator's own rule of raising it to
    // the size of each mapped buffer freed, which is what let the frames'
    // buffers into the heap.
    mallopt(M_MMAP_THRESHOLD, kLargeBufferBytes);
#endif
}

} // namespace ProcessEnvironment
