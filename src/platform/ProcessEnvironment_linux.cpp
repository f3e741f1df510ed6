#include "platform/ProcessEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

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

bool WaylandSession()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
        || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void PreferXcbOnWayland()
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    if (WaylandSession() && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

bool XServerReachable()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* pConnection = xcb_connect(nullptr, nullptr);
    const bool bReached = xcb_connection_has_error(pConnection) == 0;
    xcb_disconnect(pConnection);
    return bReached;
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
