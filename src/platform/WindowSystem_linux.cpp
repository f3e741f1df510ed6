#include "platform/WindowSystem.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

xcb_connection_t* X11Connection()
{
    auto* pApp = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* pX11 = pApp ? pApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return pX11 ? pX11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* pConnection, const char* name)
{
    const QByteArray strName(name);
    xcb_intern_atom_reply_t* pReply = xcb_intern_atom_reply(
        pConnection, xcb_intern_atom(pConnection, 0, uint16_t(strName.size()), strName.constData()), nullptr);
    const xcb_atom_t atom = pReply ? pReply->atom : XCB_ATOM_NONE;
    std::free(pReply);
    return atom;
}

std::vector<xcb_atom_t> AtomList(xcb_connection_t* pConnection, xcb_window_t window, xcb_atom_t property)
{
    std::vector<xcb_atom_t> atoms;
    xcb_get_property_reply_t* pReply = xcb_get_property_reply(
        pConnection, xcb_get_property(pConnection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr);
    if (pReply && pReply->format == 32) {
        const auto* pAtoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(pReply));
        atoms.assign(pAtoms, pAtoms + xcb_get_property_value_length(pReply) / 4);
    }
    std::free(pReply);
    return atoms;
}

void SetAtomList(xcb_connection_t* pConnection, xcb_window_t window, xcb_atom_t property,
                 const std::vector<xcb_atom_t>& atoms)
{
    xcb_change_property(pConnection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
}

// Puts atom first in the list (a window type: the window manager takes the
// first one it knows) or adds it at the end (a state), once.
void Include(std::vector<xcb_atom_t>& atoms, xcb_atom_t atom, bool bFirst)
{
    std::erase(atoms, atom);
    atoms.insert(bFirst ? atoms.begin() : atoms.end(), atom);
}

} // namespace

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
    xcb_connection_t* pConnection = X11Connection();
    QAbstractEventDispatcher* pDispatcher = pApp ? QAbstractEventDispatcher::instance(pApp->thread()) : nullptr;
    if (!pConnection || !pDispatcher)
        return;  // not on X11 (Wayland, offscreen): nothing is held back there
    QObject::connect(pDispatcher, &QAbstractEventDispatcher::aboutToBlock, pApp,
                     [pConnection] { xcb_flush(pConnection); });
}

bool CompositorPlacesWindows()
{
    xcb_connection_t* pConnection = X11Connection();
    if (!pConnection)
        return false;
    // XWayland has an extension of its own from version 23.1 on; before, it
    // shows itself only by the names of its RandR outputs (XWAYLAND0,
    // XWAYLAND1, ...), after which Qt names its screens.
    const char kExtension[] = "XWAYLAND";
    xcb_query_extension_reply_t* pReply = xcb_query_extension_reply(
        pConnection, xcb_query_extension(pConnection, sizeof kExtension - 1, kExtension), nullptr);
    const bool bExtension = pReply && pReply->present;
    std::free(pReply);
    const QList<QScreen*> screens = QGuiApplication::screens();
    return bExtension || std::any_of(screens.begin(), screens.end(), [](const QScreen* pScreen) {
        return pScreen->name().startsWith(QLatin1String("XWAYLAND"));
    });
}

Qt::WindowFlags FreestandingPopupFlags()
{
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                            | Qt::WindowDoesNotAcceptFocus;
    // Such a window stays where it is put and above the managed ones, and no
    // window manager gives it the focus; but none moves, sizes, minimises or
    // flashes it either, so it is used only where nothing else keeps the
    // place.
    if (CompositorPlacesWindows())
        flags |= Qt::X11BypassWindowManagerHint;
    return flags;
}

void DescribeFreestandingPopup(QWidget* pPopup)
{
    xcb_connection_t* pConnection = X11Connection();
    const auto window = xcb_window_t(pPopup->internalWinId());
    if (!pConnection || !window)
        return;
    // The kind it had as a tool window, which window managers keep out of
    // their window lists and do not focus as it appears; without the skip
    // states, a top-level window would get a taskbar entry, which an alarm
    // is not. Qt keeps states it does not know of when it maps the window.
    const xcb_atom_t type = Atom(pConnection, "_NET_WM_WINDOW_TYPE");
    std::vector<xcb_atom_t> types = AtomList(pConnection, window, type);
    Include(types, Atom(pConnection, "_NET_WM_WINDOW_TYPE_UTILITY"), true);
    SetAtomList(pConnection, window, type, types);
    const xcb_atom_t state = Atom(pConnection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states = AtomList(pConnection, window, state);
    Include(states, Atom(pConnection, "_NET_WM_STATE_SKIP_TASKBAR"), false);
    Include(states, Atom(pConnection, "_NET_WM_STATE_SKIP_PAGER"), false);
    SetAtomList(pConnection, window, state, states);
}

} // namespace WindowSystem
