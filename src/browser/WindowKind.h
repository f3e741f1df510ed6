#pragma once

#include "packet/Packet.h"

// What a window of the service is, as the "TP" of the packet that opens it
// says. A page may name any number; those below are the ones the program
// treats apart, and every other is an ordinary window.
enum class WindowKind : int {
    Main = 1,     // the main browser window
    Chat = 2,     // a chat window: its place is kept, and one command closes them all
    Ordinary = 3, // any other window (a packet without "TP")
    Beside = 4,   // opened beside the window that asked, as its linked child
};

inline WindowKind WindowKindOf(const Packet& packet)
{
    return static_cast<WindowKind>(packet.GetTagInt(QStringLiteral("TP"), int(WindowKind::Ordinary)));
}
