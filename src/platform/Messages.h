#pragma once

#include <QEvent>

// The program's own window messages. Their numbers are the historical ones;
// all of them lie between QEvent::User and QEvent::MaxUser, so they serve
// directly as Qt event types. "Send" is QCoreApplication::sendEvent (the
// sender keeps what it passes), "post" is postEvent (the event owns it).
enum : int {
    WM_BROWSER_CREATED = 0x813B,
    WM_BROWSER_REGISTER = 0x8190,
    WM_BROWSER_UNREGISTER = 0x8191,
    WM_SHOW_MAIN = 0x8193,
    WM_PACKET = 0x8194,
    WM_PARENT_MOVED = 0x8195,
};

constexpr QEvent::Type EventType(int nMessage)
{
    return static_cast<QEvent::Type>(nMessage);
}

static_assert(WM_BROWSER_CREATED > int(QEvent::User) && WM_PARENT_MOVED < int(QEvent::MaxUser));

#include <QObject>
#include <QPointer>

// WM_BROWSER_REGISTER and WM_BROWSER_UNREGISTER: the frame itself. A frame
// gone before its message arrives reads as null, which the registry takes
// for an entry whose window no longer exists.
class FrameEvent : public QEvent
{
public:
    FrameEvent(int nMessage, QObject* pFrame)
        : QEvent(EventType(nMessage))
        , m_frame(pFrame)
    {
    }
    QPointer<QObject> m_frame;
};
