#pragma once

#include <QPointer>

#include <span>

class Packet;

// Who asks for a command: the page of the main browser window, the page of
// another frame, the page of an alarm pop-up, or the push server.
enum class Asker : unsigned {
    MainPage = 1u << 0,
    FramePage = 1u << 1,
    PopupPage = 1u << 2,
    Server = 1u << 3,
};

// The commands: the "CMD" of a PacketKind::Command packet.
enum class Command : int {
    HideOrClose = 1,
    Minimize = 2,
    MaximizeOrRestore = 3,
    StartProgram = 6,
    Move = 10,
    SizeLeft = 11,
    SizeRight = 12,
    SizeTop = 13,
    SizeTopLeft = 14,
    SizeTopRight = 15,
    SizeBottom = 16,
    SizeBottomLeft = 17,
    SizeBottomRight = 18,
    Place = 19,
    OpenWindow = 20,
    Opacity = 21,
    ShowAlarm = 22,
    OpenAddress = 23,
    Flash = 24,
    CloseChats = 25,
    Balloon = 26,
    Link = 29,
    StoreAlarmConfig = 30,
    NameServer = 40,
    History = 41,
};

// The page that asked for a command: what it is, its window (null for the
// server), and whether a window that its request opens becomes that
// window's linked child.
struct CommandSender
{
    Asker asker;
    QPointer<QObject> window;
    bool linksNewWindow = false;
};

// What a window does for its own page. Every window that hosts a page
// carries these out; replies go back to that page.
class WindowCommands
{
public:
    virtual void HideOrClose(Packet& packet) = 0;
    virtual void Minimize(Packet& packet) = 0;
    virtual void MaximizeOrRestore(Packet& packet) = 0;
    // Commands 10 to 18: the page drags its own title bar or an edge.
    virtual void MoveOrResize(Packet& packet) = 0;
    virtual void TellOrSetPlace(Packet& packet) = 0;
    // Prepares the request and hands it on to the whole program's side.
    virtual void OpenWindow(Packet& packet) = 0;
    virtual void SetOpacity(Packet& packet) = 0;
    virtual void OpenAddress(Packet& packet) = 0;
    virtual void Flash(Packet& packet) = 0;
    virtual void SetLinked(Packet& packet) = 0;
    virtual void TellHistory(Packet& packet) = 0;

protected:
    ~WindowCommands() = default;
};

// What the program does for the whole program, at a page's or the
// server's request.
class ShellCommands
{
public:
    virtual void StartProgram(const Packet& packet, const CommandSender& sender) = 0;
    virtual void OpenFrame(const Packet& packet, const CommandSender& sender) = 0;
    virtual void ShowAlarm(const Packet& packet, const CommandSender& sender) = 0;
    virtual void CloseChats(const Packet& packet, const CommandSender& sender) = 0;
    virtual void ShowBalloon(const Packet& packet, const CommandSender& sender) = 0;
    virtual void StoreAlarmConfig(const Packet& packet, const CommandSender& sender) = 0;
    virtual void NameServer(const Packet& packet, const CommandSender& sender) = 0;

protected:
    ~ShellCommands() = default;
};

// The one table of commands: for each, who may ask, who carries it out and
// the function that does it. Which asker may have what done is a safety
// rule of the program (a program is started only at a page's request,
// never on the server's word; a pop-up's page opens no programs and
// changes no settings), so it is written once, here, and every window and
// the shell run commands through it.
namespace Commands {

// Who carries a command out.
enum class Doer {
    Window,              // the asking window
    MainFrame,           // the application shell, for the whole program
    WindowThenMainFrame, // the window prepares it, the shell does it
};

using WindowHandler = void (WindowCommands::*)(Packet&);
using ShellHandler = void (ShellCommands::*)(const Packet&, const CommandSender&);

struct Rule
{
    Command command;
    unsigned askers;  // Asker bits
    Doer doer;
    WindowHandler window;  // null where the window has no part in it
    ShellHandler shell;    // null where the shell has none
    const char* what;
};

// Every command the program carries out, by number.
std::span<const Rule> Table();
// The rule of a command; null for one the program does not know.
const Rule* Find(int nCommand);
// False for a command the program does not know, or one this asker may not
// have done.
bool MayAsk(int nCommand, Asker asker);

// What became of a command a window's page asked for.
enum class Outcome {
    Refused,   // unknown, or not this page's to ask
    Done,      // the window did (or prepared) it
    ForShell,  // the whole program's: the window hands it on
};
// Runs the command of a PacketKind::Command packet from a page of this kind on
// window, where the table lets it.
Outcome RunInWindow(Packet& packet, Asker asker, WindowCommands& window);
// Runs the command of a PacketKind::Command packet on the shell, where the table
// lets this sender ask for it and the shell carries it out; false otherwise.
bool RunInShell(const Packet& packet, const CommandSender& sender, ShellCommands& shell);

} // namespace Commands
