#pragma once

#include <QEvent>

// The program's own window messages. Their numbers are the historical ones;
// all of them lie between QEvent::User and QEvent::MaxUser, so they serve
// directly as Qt event types. "Send" is QCoreApplication::sendEvent (the
// sender keeps what it passes), "post" is postEvent (the event owns it).
enum : int {
    WM_BROWSER_CREATED = 0x813B,
    WM_PACKET = 0x8194,
};

constexpr QEvent::Type EventType(int nMessage)
{
    return static_cast<QEvent::Type>(nMessage);
}

static_assert(WM_BROWSER_CREATED > int(QEvent::User) && WM_PACKET < int(QEvent::MaxUser));

