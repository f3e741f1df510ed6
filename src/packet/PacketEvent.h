#pragma once

#include "platform/Messages.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <memory>

class Packet;

// WM_PACKET: a packet handed to a window, with its route. Sent (sendEvent),
// the packet stays the sender's and lives for the call; posted (postEvent),
// the event owns it: the receiver takes it, and an event that is never
// delivered (its receiver gone) deletes it with itself.
class PacketEvent : public QEvent
{
public:
    enum Route {
        ROUTE_NONE = 0,       // act on it, pass it nowhere
        ROUTE_BROADCAST = 1,  // act on it, then to every registered browser frame
        ROUTE_SERVER = 2,     // act on it, then to the push server
        ROUTE_WINDOW = 3,     // from the requesting window named by Requester()
    };

    // Sent: pPacket stays the caller's.
    PacketEvent(Packet* pPacket, int nRoute, QObject* pRequester = nullptr);
    // Posted: the event owns the packet.
    PacketEvent(std::unique_ptr<Packet> pPacket, int nRoute, QObject* pRequester = nullptr);
    ~PacketEvent() override;

    Packet* packet() const { return m_packet; }
    // The packet of a posted event, now owned by the caller; null for a sent one.
    std::unique_ptr<Packet> TakePacket();
    int Route() const { return m_route; }
    // The window that asked (ROUTE_WINDOW); null once that window is gone.
    QObject* Requester() const { return m_requester; }

private:
    Packet* m_packet;
    std::unique_ptr<Packet> m_owned;
    int m_route;
    QPointer<QObject> m_requester;
};
