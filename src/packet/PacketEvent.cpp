#include "packet/PacketEvent.h"

#include "packet/Packet.h"

PacketEvent::PacketEvent(Packet* pPacket, int nRoute, QObject* pRequester)
    : QEvent(EventType(WM_PACKET))
    , m_packet(pPacket)
    , m_route(nRoute)
    , m_requester(pRequester)
{
}

PacketEvent::PacketEvent(std::unique_ptr<Packet> pPacket, int nRoute, QObject* pRequester)
    : QEvent(EventType(WM_PACKET))
    , m_packet(pPacket.get())
    , m_owned(std::move(pPacket))
    , m_route(nRoute)
    , m_requester(pRequester)
{
}

PacketEvent::~PacketEvent() = default;

std::unique_ptr<Packet> PacketEvent::TakePacket()
{
    return std::move(m_owned);
}
