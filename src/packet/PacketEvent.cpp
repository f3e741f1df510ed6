#include "packet/PacketEvent.h"

#include "packet/Packet.h"

PacketEvent::PacketEvent(CPacket* pPacket, int nRoute, QObject* pRequester)
    : QEvent(EventType(WM_PACKET))
    , m_pPacket(pPacket)
    , m_nRoute(nRoute)
    , m_pRequester(pRequester)
{
}

PacketEvent::PacketEvent(std::unique_ptr<CPacket> pPacket, int nRoute, QObject* pRequester)
    : QEvent(EventType(WM_PACKET))
    , m_pPacket(pPacket.get())
    , m_pOwned(std::move(pPacket))
    , m_nRoute(nRoute)
    , m_pRequester(pRequester)
{
}

PacketEvent::~PacketEvent() = default;

std::unique_ptr<CPacket> PacketEvent::TakePacket()
{
    return std::move(m_pOwned);
}
