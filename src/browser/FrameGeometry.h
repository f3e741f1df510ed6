#pragma once

#include "browser/WindowKind.h"
#include "platform/WinRect.h"

#include <QList>

#include <functional>
#include <optional>

class Packet;
class QString;

// Where browser frames go: the rules for placing a new frame, the frame beside
// it that a page opens, and a linked frame following its parent. Plain
// arithmetic on window rectangles, so that it can be checked without windows.
class FrameGeometry
{
public:
    static constexpr int kDefaultWidth = 1200;
    static constexpr int kDefaultHeight = 770;
    // How far a frame opened over the window that asked for it is set off
    // from that window, across and down.
    static constexpr int kOpenOffset = 32;

    // A stored value of section "CHAT" by entry, or the default given.
    using ChatProfile = std::function<int(const QString& strEntry, int nDefault)>;

    // The rectangle of a new frame from its opening packet ("XX", "YY", "WW",
    // "HH"); a type-2 frame takes the stored chat geometry instead. A place
    // left or above the work area, or below its bottom, gives the centred
    // default.
    static WinRect Creation(const Packet& packet, WindowKind kind, const WinRect& work, const ChatProfile& chat);

    // Whether the opening packet says where the frame goes ("XX" or "YY").
    static bool GivesPlace(const Packet& packet);

    // A new frame of size `own` opened over the window that asked for it:
    // set off from that window down and to the right, or up and to the left
    // on an axis where that would leave the work area, so that it never
    // hides the asking window exactly; kept inside the work area of the
    // screen the asking window lies on most.
    static WinRect OffsetFrom(const WinRect& opener, const WinRect& own, const QList<WinRect>& workAreas);

    // A window's rectangle moved (and, when larger, cut down) into the work
    // area of the screen it lies on most; one that lies on no screen goes
    // into the first area (the primary screen's). No areas: as it is.
    static WinRect KeptInside(const WinRect& rect, const QList<WinRect>& workAreas);
    // That work area.
    static WinRect AreaOf(const WinRect& rect, const QList<WinRect>& workAreas);

    // The largest height a frame may be: from the top of the screen down to
    // a panel at the bottom.
    static int MaxTrackHeight(const WinRect& desktop, const std::optional<WinRect>& taskbar);

    // The rectangle of the frame a page opens beside its own (same size, to
    // the right, overlapping by the border), shifted left with its frame when
    // it would leave the work area on the right. bMoveFrame: the frame moves
    // to rcFrame only when that stays inside the work area on the left.
    struct Beside
    {
        WinRect child;
        WinRect frame;
        bool moveFrame = false;
    };
    static Beside LinkedChild(const WinRect& frame, const WinRect& work);

    // Where a linked frame goes when its parent moves: to the parent's right
    // edge, the same size; nothing when its bottom-right corner would leave
    // the desktop.
    static std::optional<WinRect> FollowParent(const WinRect& parent, const WinRect& own, const WinRect& desktop);

    // A page's request for its frame's geometry (missing values keep the
    // current ones) or, when logging out, for a 400 x 600 frame in the work
    // area's bottom-right corner.
    static WinRect Requested(const Packet& packet, const WinRect& frame, const WinRect& work, bool bLogout);
};
