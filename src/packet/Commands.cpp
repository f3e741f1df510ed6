#include "packet/Commands.h"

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

// A system move or resize (10 to 18) is one rule each: the page drags its
// own title bar or edge.
constexpr std::array<Rule, 25> kRules{{
    {1, kPages, Doer::Window, "hide or close the window (HIDE 2: end the program)"},
    {2, kPages, Doer::Window, "minimise the window"},
    {3, kPages, Doer::Window, "maximise or restore the window"},
    {6, kFramePages, Doer::MainFrame, "start a program, or its updater"},
    {10, kPages, Doer::Window, "move the window with the pointer"},
    {11, kPages, Doer::Window, "size the window from its left edge"},
    {12, kPages, Doer::Window, "size the window from its right edge"},
    {13, kPages, Doer::Window, "size the window from its top edge"},
    {14, kPages, Doer::Window, "size the window from its top left corner"},
    {15, kPages, Doer::Window, "size the window from its top right corner"},
    {16, kPages, Doer::Window, "size the window from its bottom edge"},
    {17, kPages, Doer::Window, "size the window from its bottom left corner"},
    {18, kPages, Doer::Window, "size the window from its bottom right corner"},
    {19, kFramePages, Doer::Window, "tell or set the window's place and size"},
    {20, kPages | kServer, Doer::WindowThenMainFrame, "open a frame, or find the one with the title"},
    {21, kFramePages, Doer::Window, "set the window's opacity"},
    {22, kFramePages | kServer, Doer::MainFrame, "show an alarm pop-up"},
    {23, kPages, Doer::Window, "open a web address in the user's browser"},
    {24, kPages, Doer::Window, "flash the window's taskbar entry"},
    {25, kFramePages | kServer, Doer::MainFrame, "close every chat frame"},
    {26, kPages | kServer, Doer::MainFrame, "show a balloon on the tray icon"},
    {29, kFramePages, Doer::Window, "link the frame to its parent, or not"},
    {30, kFramePages | kServer, Doer::MainFrame, "store the alarm configuration"},
    {40, kFramePages | kServer, Doer::MainFrame, "name the push server and connect to it"},
    {41, kFramePages, Doer::Window, "tell whether the page can go back or forward"},
}};

} // namespace

namespace Commands {

std::span<const Rule> Table()
{
    return kRules;
}

const Rule* Find(int nCommand)
{
    const auto it = std::find_if(kRules.begin(), kRules.end(), [nCommand](const Rule& rule) {
        return rule.nCommand == nCommand;
    });
    return it == kRules.end() ? nullptr : &*it;
}

bool MayAsk(int nCommand, Asker asker)
{
    const Rule* pRule = Find(nCommand);
    return pRule && (pRule->askers & unsigned(asker)) != 0;
}

} // namespace Commands
