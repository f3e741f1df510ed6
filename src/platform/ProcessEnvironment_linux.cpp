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

namespace {

// The engine reads one list of each: a second switch would replace the user's.
void AddToEngineList(const QByteArray& strSwitch, const QByteArray& strItem)
{
    const QByteArray strStart = strSwitch + '=';
    QList<QByteArray> switches = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ');
    switches.removeAll(QByteArray());
    for (QByteArray& strGiven : switches) {
        if (!strGiven.startsWith(strStart))
            continue;
        if (strGiven.mid(strStart.size()).split(',').contains(strItem))
            return;
        strGiven += (strGiven.size() > strStart.size() ? "," : "") + strItem;
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", switches.join(' '));
        return;
    }
    AddEngineSwitch(strStart + strItem);
}

} // namespace

void EnableEngineFeature(const QByteArray& strFeature)
{
    AddToEngineList("--enable-features", strFeature);
}

void DisableEngineFeature(const QByteArray& strFeature)
{
    AddToEngineList("--disable-features", strFeature);
}

void IsolateOrigins()
{
    // Each site in processes of its own, the site being the whole origin
    // (scheme, host and port: another port of the service's host is another
    // service), and one process for all the pages of each.
    AddEngineSwitch("--site-per-process");
    EnableEngineFeature("StrictOriginIsolation");
    AddEngineSwitch("--process-per-site");
    // With sites isolated the engine keeps one more page process started
    // ahead, idle, for the next site: as much memory as a whole window's.
    DisableEngineFeature("SpareRendererForSitePerProcess");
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
