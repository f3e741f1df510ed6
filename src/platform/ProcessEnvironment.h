#pragma once

#include <QByteArray>

// Process-wide choices that must be made before the application object exists.
namespace ProcessEnvironment {

bool RunningAsRoot();
// The user this process runs as (its real user id).
unsigned UserId();

// Chromium refuses to run sandboxed as root; only then is its sandbox turned off.
void DisableSandboxWhenRoot();
// True when the engine's sandbox is off: for root, or by the user's own
// QTWEBENGINE_DISABLE_SANDBOX or --no-sandbox.
bool SandboxOff();
// Adds a switch to those the engine reads when it starts, once.
void AddEngineSwitch(const QByteArray& strSwitch);
// Without the sandbox, the engine starts each page process anew instead of
// forking it from its zygote: the engine makes its zygote once, when it
// starts, and once that process is gone (killed, out of memory) no page
// opened later could get a process, and every new window would stay empty.
// With the sandbox on the engine needs the zygote, and it stays.
void StartPagesWithoutZygoteWhenUnsandboxed();
// Adds a feature to those the engine turns on (or off) when it starts, once,
// beside any that the user's own switches name.
void EnableEngineFeature(const QByteArray& strFeature);
void DisableEngineFeature(const QByteArray& strFeature);
// A page process holds pages of one origin only: a foreign frame in a
// service page, a window a page opens on another site, have processes of
// their own, so that a renderer exploit in foreign content reaches nothing
// of the service's (its windows carry the bridge). By itself the engine
// isolates no site, and gives every window a page process of its own at
// some 8 to 19 MB each; the pages of one origin, the service's windows
// among them, share one process for it instead.
void IsolateOrigins();

// Windows cannot place themselves on Wayland, and this program places every
// window: on a Wayland session with a reachable X server (XWayland), and no
// platform chosen by the user, use xcb.
void PreferXcbOnWayland();
// True on a Wayland session (its variables say so), whatever else there is.
bool WaylandSession();
// True when the X server that DISPLAY names takes a connection.
bool XServerReachable();

// Every repainted frame of a page passes through buffers of a few megabytes
// (the page's picture, the texture it is uploaded into), made and freed again
// at the frame rate. The C library's allocator would soon serve such sizes
// from its main heap, where buffers of several windows, freed out of order,
// leave holes that it does not reuse: the program grew by hundreds of
// megabytes a minute while it repainted three windows. Buffers from
// kLargeBufferBytes up are mapped on their own and returned when freed.
constexpr int kLargeBufferBytes = 512 * 1024;
void KeepLargeBuffersOffTheHeap();

} // namespace ProcessEnvironment
