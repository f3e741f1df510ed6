#pragma once

#include <span>

// The kinds ("GBN") of packets that the program itself reads.
enum : int {
    GBN_SETTINGS = 7502,
    GBN_MAXSTATE_QUERY = 7503,
    GBN_COMMAND = 9000,
};

// Who asks for a command: the page of the main browser window, the page of
// another frame, the page of an alarm pop-up, or the push server.
enum class Asker : unsigned {
    MainPage = 1u << 0,
    FramePage = 1u << 1,
    PopupPage = 1u << 2,
    Server = 1u << 3,
};

// The commands ("CMD" of a GBN_COMMAND packet): who may ask for each, and
// who carries it out. Which asker may have what done is a safety rule of the
// program (a program is started only at a page's request, never on the
// server's word; a pop-up's page opens no programs and changes no
// settings), so it is written once, here, and every window and the main
// frame's dispatcher read it from this table.
namespace Commands {

// Who carries a command out.
enum class Doer {
    Window,              // the asking window
    MainFrame,           // the main frame, for the whole program
    WindowThenMainFrame, // the window prepares it, the main frame does it
};

struct Rule
{
    int nCommand;
    unsigned askers;  // Asker bits
    Doer doer;
    const char* pszWhat;
};

// Every command the program carries out, by number.
std::span<const Rule> Table();
// The rule of a command; null for one the program does not know.
const Rule* Find(int nCommand);
// False for a command the program does not know, or one this asker may not
// have done.
bool MayAsk(int nCommand, Asker asker);

} // namespace Commands
