#pragma once

#include <Qt>

class QWidget;

// The program's connection to the window system.
namespace WindowSystem {

// Sends the window system every request the UI thread has made, each time the
// thread is about to wait for more work. Changes made outside input handling
// (a timer's fade or slide step, a page's or the server's opacity,
// always-on-top, attention) then reach the screen at once, instead of waiting
// for some later event to carry them out. Call once, after the application
// object exists; does nothing where there is no such connection to keep.
void SendRequestsBeforeWaiting();

// True where the X server is XWayland: there the Wayland compositor's own
// window manager decides where a managed X11 window goes (weston puts a
// window of its own kind at the top-left or anywhere, sway centres or tiles
// it) whatever place the program asks for. False on a plain X server and on
// other platforms.
bool CompositorPlacesWindows();

// The window flags of a pop-up that belongs to no other window and comes up
// at the place the program gives it, above the others, without the focus.
// It is a top-level window of its own, not a tool window, because an X11 tool
// window is always marked as belonging to one (the application's hidden
// group leader, when it has no parent), and window managers that honour that
// place it by its owner. Where the compositor places windows itself, the
// window is one that no window manager handles (override-redirect), the only
// kind whose place the compositor keeps.
Qt::WindowFlags FreestandingPopupFlags();

// Tells the window manager what such a pop-up is before its native window is
// shown: a utility window without a taskbar or pager entry. Call whenever the
// widget gets a new native window; does nothing elsewhere than on X11.
void DescribeFreestandingPopup(QWidget* pPopup);

} // namespace WindowSystem
