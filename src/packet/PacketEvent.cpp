#include "packet/PacketEvent.h"

#include "packet/Packet.h"

PacketEvent::PacketEvent(Packet* pPacket, int nRoute, QObject* pRequester)
    : QEvent(EventType(WM_PACKET))
    , m_pPacket(pPacket)
    , m_nRoute(nRoute)
    , m_pRequester(pRequester)
{
}

PacketEvent::PacketEvent(std::unique_ptr<Packet> pPacket, int nRoute, QObject* pRequester)
    : QEvent(EventType(WM_PACKET))
    , m_pPacket(pPacket.get())
    , m_pOwned(std::move(pPacket))
    , m_nRoute(nRoute)
    , m_pRequester(pRequester)
{
}

PacketEvent::~PacketEvent() = default;

std::unique_ptr<Packet> PacketEvent::TakePacket()
{
    return std::move(m_pOwned);
}
