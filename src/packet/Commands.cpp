#include "packet/Commands.h"

#include "packet/Packet.h"

#include <algorithm>
#include <array>

namespace {

constexpr unsigned kMain = unsigned(Asker::MainPage);
constexpr unsigned kFrame = unsigned(Asker::FramePage);
constexpr unsigned kPopup = unsigned(Asker::PopupPage);
constexpr unsigned kServer = unsigned(Asker::Server);
constexpr unsigned kFramePages = kMain | kFrame;
constexpr unsigned kPages = kMain | kFrame | kPopup;

using Commands::Doer;
using Commands::Rule;
using W = WindowCommands;
using S = ShellCommands;
using C = Command;

// A system move or resize (10 to 18) is one rule each: the page drags its
// own title bar or edge.
constexpr std::array<Rule, 25> kRules{{
    {C::HideOrClose, kPages, Doer::Window, &W::HideOrClose, nullptr, "hide or close the window (HIDE 2: end the program)"},
    {C::Minimize, kPages, Doer::Window, &W::Minimize, nullptr, "minimise the window"},
    {C::MaximizeOrRestore, kPages, Doer::Window, &W::MaximizeOrRestore, nullptr, "maximise or restore the window"},
    {C::StartProgram, kFramePages, Doer::MainFrame, nullptr, &S::StartProgram, "start a program, or its updater"},
    {C::Move, kPages, Doer::Window, &W::MoveOrResize, nullptr, "move the window with the pointer"},
    {C::SizeLeft, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its left edge"},
    {C::SizeRight, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its right edge"},
    {C::SizeTop, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its top edge"},
    {C::SizeTopLeft, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its top left corner"},
    {C::SizeTopRight, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its top right corner"},
    {C::SizeBottom, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its bottom edge"},
    {C::SizeBottomLeft, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its bottom left corner"},
    {C::SizeBottomRight, kPages, Doer::Window, &W::MoveOrResize, nullptr, "size the window from its bottom right corner"},
    {C::Place, kFramePages, Doer::Window, &W::TellOrSetPlace, nullptr, "tell or set the window's place and size"},
    {C::OpenWindow, kPages | kServer, Doer::WindowThenMainFrame, &W::OpenWindow, &S::OpenFrame,
     "open a frame, or find the one with the title"},
    {C::Opacity, kFramePages, Doer::Window, &W::SetOpacity, nullptr, "set the window's opacity"},
    {C::ShowAlarm, kFramePages | kServer, Doer::MainFrame, nullptr, &S::ShowAlarm, "show an alarm pop-up"},
    {C::OpenAddress, kPages, Doer::Window, &W::OpenAddress, nullptr, "open a web address in the user's browser"},
    {C::Flash, kPages, Doer::Window, &W::Flash, nullptr, "flash the window's taskbar entry"},
    {C::CloseChats, kFramePages | kServer, Doer::MainFrame, nullptr, &S::CloseChats, "close every chat frame"},
    {C::Balloon, kPages | kServer, Doer::MainFrame, nullptr, &S::ShowBalloon, "show a balloon on the tray icon"},
    {C::Link, kFramePages, Doer::Window, &W::SetLinked, nullptr, "link the frame to its parent, or not"},
    {C::StoreAlarmConfig, kFramePages | kServer, Doer::MainFrame, nullptr, &S::StoreAlarmConfig,
     "store the alarm configuration"},
    {C::NameServer, kFramePages | kServer, Doer::MainFrame, nullptr, &S::NameServer,
     "name the push server and connect to it"},
    {C::History, kFramePages, Doer::Window, &W::TellHistory, nullptr, "tell whether the page can go back or forward"},
}};

int CommandOf(const Packet& packet)
{
    return packet.GetTagInt(QStringLiteral("CMD"), 0);
}

// The rule of a command that this asker may have done; null otherwise.
const Rule* RuleFor(int nCommand, Asker asker)
{
    const Rule* pRule = Commands::Find(nCommand);
    return pRule && (pRule->askers & unsigned(asker)) != 0 ? pRule : nullptr;
}

} // namespace

namespace Commands {

std::span<const Rule> Table()
{
    return kRules;
}

const Rule* Find(int nCommand)
{
    const auto it = std::find_if(kRules.begin(), kRules.end(), [nCommand](const Rule& rule) {
        return int(rule.command) == nCommand;
    });
    return it == kRules.end() ? nullptr : &*it;
}

bool MayAsk(int nCommand, Asker asker)
{
    return RuleFor(nCommand, asker) != nullptr;
}

Outcome RunInWindow(Packet& packet, Asker asker, WindowCommands& window)
{
    const Rule* pRule = RuleFor(CommandOf(packet), asker);
    if (!pRule)
        return Outcome::Refused;
    if (!pRule->window)
        return Outcome::ForShell;
    (window.*pRule->window)(packet);
    return Outcome::Done;
}

bool RunInShell(const Packet& packet, const CommandSender& sender, ShellCommands& shell)
{
    const Rule* pRule = RuleFor(CommandOf(packet), sender.asker);
    if (!pRule || !pRule->shell)
        return false;
    (shell.*pRule->shell)(packet, sender);
    return true;
}

} // namespace Commands
