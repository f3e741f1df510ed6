#include "platform/WindowSystem.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace WindowSystem {

// Qt's X11 platform queues requests in the xcb connection's buffer and sends
// them when it handles X events. With the GLib event loop (Qt's default on
// Linux) it does so only when an event has arrived, so a request made from a
// timer, a socket or a page's message stays in the buffer while no input
// comes: a fade that never shows. Sending what is queued before every sleep
// closes that gap for every kind of request at once; an empty buffer costs
// nothing to send.
void SendRequestsBeforeWaiting()
{
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* pX11 = pApp ? pApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* pConnection = pX11 ? pX11->connection() : nullptr;
    QAbstractEventDispatcher* pDispatcher = pApp ? QAbstractEventDispatcher::instance(pApp->thread()) : nullptr;
    if (!pConnection || !pDispatcher)
        return;  // not on X11 (Wayland, offscreen): nothing is held back there
    QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, pApp,
                     [pConnection] { xcb_flush(pConnection); });
}

} // namespace WindowSystem
