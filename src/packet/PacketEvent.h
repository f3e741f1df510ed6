#pragma once

#include "platform/Messages.h"

#include <QEvent>

#include <memory>

class Packet;

// WM_PACKET: a packet that a page sent, posted to the window that hosts the
// page's browser. The event owns it: the receiver takes it, and an event
// that is never delivered (its receiver gone) deletes it with itself.
class PacketEvent : public QEvent
{
public:
    explicit PacketEvent(std::unique_ptr<Packet> pPacket);
    ~PacketEvent() override;

    const Packet* packet() const { return m_packet.get(); }
    // The packet, now owned by the caller.
    std::unique_ptr<Packet> TakePacket();

private:
    std::unique_ptr<Packet> m_packet;
};
