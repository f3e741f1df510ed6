#include "packet/PacketEvent.h"

#include "packet/Packet.h"

PacketEvent::PacketEvent(std::unique_ptr<Packet> pPacket)
    : QEvent(EventType(WM_PACKET))
    , m_packet(std::move(pPacket))
{
}

PacketEvent::~PacketEvent() = default;

std::unique_ptr<Packet> PacketEvent::TakePacket()
{
    return std::move(m_packet);
}
