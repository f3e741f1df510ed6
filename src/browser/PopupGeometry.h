#pragma once

#include "browser/WindowKind.h"
#include "platform/WinRect.h"

#include <QPoint>

#include <functional>
#include <optional>

class Packet;
class QString;

// Where an alarm pop-up goes and how it gets there: its final place from the
// opening packet, where it is made, where its appearance starts, each step of
// the appearance, and the companion window a chat pop-up asks for. Plain
// arithmetic on window rectangles, so that it can be checked without windows.
class PopupGeometry
{
public:
    static constexpr int kDefaultWidth = 220;
    static constexpr int kDefaultHeight = 180;

    // Values of the packet's "ANIM".
    enum Anim : int {
        ANIM_FADE = 1,        // fades in at its place
        ANIM_RISE = 2,        // rises from one height below its place
        ANIM_FROM_RIGHT = 3,  // slides in from one width to the right
    };

    // A stored value of section "CHAT" by entry, or the default given.
    using ChatProfile = std::function<int(const QString& strEntry, int nDefault)>;

    // The final rectangle from the opening packet: "WW" x "HH" (220 x 180)
    // at "XX", "YY", by default in the work area's bottom-right corner. A
    // chat pop-up (type 2) takes the stored chat geometry instead, with the
    // packet's values as defaults.
    static WinRect Target(const Packet& packet, WindowKind kind, const WinRect& work, const ChatProfile& chat);

    // Where the window is made: at its place when it only fades in; for every
    // other appearance one height below, so it does not show at its place
    // before it arrives there.
    static WinRect Creation(const WinRect& target, int nAnim);

    // Where the appearance starts, given where the window was made.
    static QPoint StartPlace(const WinRect& target, int nAnim, const WinRect& created);

    // "ANIM_TIME" as a number of steps: at least one.
    static int StepCount(int nAnimTime);

    // Step nStep (from 1) of nSteps: the opacity shown (20 to 100) and the
    // place to move to, when the appearance moves the window. The last step
    // leaves it opaque at its place.
    struct Step
    {
        int percent = 100;
        std::optional<QPoint> place;
        bool last = false;
    };
    static Step AnimationStep(const WinRect& target, int nAnim, int nStep, int nSteps);

    // The companion window of a chat pop-up: its size, one pixel to the
    // right of it. When that would leave the work area on the right, the
    // pop-up and the companion both shift left until the companion ends at
    // the work area's right edge.
    struct Companion
    {
        WinRect popup;
        WinRect companion;
    };
    static Companion CompanionBeside(const WinRect& popup, const WinRect& work);
};
