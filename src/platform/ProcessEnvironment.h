#pragma once

// Process-wide choices that must be made before the application object exists.
namespace ProcessEnvironment {

bool RunningAsRoot();

// Chromium refuses to run sandboxed as root; only then is its sandbox turned off.
void DisableSandboxWhenRoot();

// Windows cannot place themselves on Wayland, and this program places every
// window: on a Wayland session with a reachable X server (XWayland), and no
// platform chosen by the user, use xcb.
void PreferXcbOnWayland();

} // namespace ProcessEnvironment
