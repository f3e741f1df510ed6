#pragma once

#include "packet/Commands.h"

class Packet;

// Where a packet goes that a window does not handle itself: a page's
// request of the whole program, a page's packet for the push server, and
// what the push server sends. The application shell routes them; a test may
// put a recorder in its place.
class PacketRouter
{
public:
    using Sender = CommandSender;

    // A command is carried out when this page may ask for it; any other
    // packet goes on to the push server (a settings packet is read on the
    // way).
    virtual void FromPage(const Packet& packet, const Sender& sender) = 0;
    // Carried out as the server's, then handed to every open window.
    virtual void FromServer(const Packet& packet) = 0;

protected:
    ~PacketRouter() = default;
};
