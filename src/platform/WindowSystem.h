#pragma once

// The program's connection to the window system.
namespace WindowSystem {

// Sends the window system every request the UI thread has made, each time the
// thread is about to wait for more work. Changes made outside input handling
// (a timer's fade or slide step, a page's or the server's opacity,
// always-on-top, attention) then reach the screen at once, instead of waiting
// for some later event to carry them out. Call once, after the application
// object exists; does nothing where there is no such connection to keep.
void SendRequestsBeforeWaiting();

} // namespace WindowSystem
