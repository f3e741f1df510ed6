#include "browser/FrameGeometry.h"

#include "packet/Packet.h"

#include <algorithm>
#include <utility>

namespace {

WinRect Sized(int x, int y, int nWidth, int nHeight)
{
    return {x, y, x + nWidth, y + nHeight};
}

WinRect CentredDefault(const WinRect& work)
{
    // The halves truncate toward zero and use the work area's right and
    // bottom themselves: the desktop starts at 0, 0.
    return Sized((work.right - FrameGeometry::kDefaultWidth) / 2,
                 (work.bottom - FrameGeometry::kDefaultHeight) / 2, FrameGeometry::kDefaultWidth,
                 FrameGeometry::kDefaultHeight);
}

// Where a span of nLength starting at nStart goes to lie within [nLow, nHigh):
// moved, and cut down to the whole span when it is longer.
std::pair<int, int> Within(int nStart, int nLength, int nLow, int nHigh)
{
    nLength = std::min(nLength, nHigh - nLow);
    return {std::clamp(nStart, nLow, nHigh - nLength), nLength};
}

// The offset start of one axis: forward when the span then still ends in the
// area, else backward when it then still starts in it, else forward anyway
// (the caller keeps it inside).
int OffsetStart(int nOpener, int nLength, int nLow, int nHigh)
{
    const int nForward = nOpener + FrameGeometry::kOpenOffset;
    const int nBackward = nOpener - FrameGeometry::kOpenOffset;
    if (nForward + nLength <= nHigh || nBackward < nLow)
        return nForward;
    return nBackward;
}

int Overlap(const WinRect& a, const WinRect& b)
{
    const int nWidth = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int nHeight = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return nWidth > 0 && nHeight > 0 ? nWidth * nHeight : 0;
}

} // namespace

bool FrameGeometry::GivesPlace(const Packet& packet)
{
    return !packet.GetTag(QStringLiteral("XX"), QString()).isEmpty()
        || !packet.GetTag(QStringLiteral("YY"), QString()).isEmpty();
}

WinRect FrameGeometry::OffsetFrom(const WinRect& opener, const WinRect& own, const QList<WinRect>& workAreas)
{
    if (workAreas.isEmpty())
        return own;
    const WinRect work = AreaOf(opener, workAreas);
    const int x = OffsetStart(opener.left, own.Width(), work.left, work.right);
    const int y = OffsetStart(opener.top, own.Height(), work.top, work.bottom);
    return KeptInside(Sized(x, y, own.Width(), own.Height()), {work});
}

WinRect FrameGeometry::AreaOf(const WinRect& rect, const QList<WinRect>& workAreas)
{
    WinRect area = workAreas.value(0);
    int nBest = 0;
    for (const WinRect& candidate : workAreas) {
        if (const int nOverlap = Overlap(rect, candidate); nOverlap > nBest) {
            nBest = nOverlap;
            area = candidate;
        }
    }
    return area;
}

WinRect FrameGeometry::KeptInside(const WinRect& rect, const QList<WinRect>& workAreas)
{
    if (workAreas.isEmpty())
        return rect;
    const WinRect area = AreaOf(rect, workAreas);
    const auto [x, nWidth] = Within(rect.left, rect.Width(), area.left, area.right);
    const auto [y, nHeight] = Within(rect.top, rect.Height(), area.top, area.bottom);
    return Sized(x, y, nWidth, nHeight);
}

WinRect FrameGeometry::Creation(const Packet& packet, WindowKind kind, const WinRect& work, const ChatProfile& chat)
{
    const WinRect centred = CentredDefault(work);
    int x = packet.GetTagInt(QStringLiteral("XX"), centred.left);
    int y = packet.GetTagInt(QStringLiteral("YY"), centred.top);
    int nWidth = packet.GetTagInt(QStringLiteral("WW"), kDefaultWidth);
    int nHeight = packet.GetTagInt(QStringLiteral("HH"), kDefaultHeight);
    if (kind == WindowKind::Chat && chat) {
        x = chat(QStringLiteral("XX"), x);
        y = chat(QStringLiteral("YY"), y);
        nWidth = chat(QStringLiteral("WW"), nWidth);
        nHeight = chat(QStringLiteral("HH"), nHeight);
    }
    // Off to the left or top, or below the bottom: the centred default. A
    // place far to the right is kept.
    if (x < 0 || y < 0 || y > work.bottom)
        return centred;
    return Sized(x, y, nWidth, nHeight);
}

int FrameGeometry::MaxTrackHeight(const WinRect& desktop, const std::optional<WinRect>& taskbar)
{
    // Only a panel at the bottom limits the height; one at the top or a side
    // would otherwise leave no height at all.
    const int nBottom = taskbar && taskbar->top > desktop.top ? taskbar->top : desktop.bottom;
    return nBottom - desktop.top;
}

FrameGeometry::Beside FrameGeometry::LinkedChild(const WinRect& frame, const WinRect& work)
{
    Beside result;
    result.frame = frame;
    const int nLeft = frame.right;
    result.child = {nLeft, frame.top, nLeft + frame.Width(), frame.bottom};
    if (result.child.right > work.right) {
        const int dx = work.right - result.child.right;
        result.frame.left += dx;
        result.frame.right += dx;
        result.child.left += dx;
        result.child.right += dx;
    }
    result.moveFrame = result.frame.left >= work.left;
    return result;
}

std::optional<WinRect> FrameGeometry::FollowParent(const WinRect& parent, const WinRect& own,
                                                    const WinRect& desktop)
{
    const int nLeft = parent.right;
    const WinRect moved{nLeft, parent.top, own.right + (nLeft - own.left), own.bottom + (parent.top - own.top)};
    if (!desktop.Contains(moved.right, moved.bottom))
        return std::nullopt;
    return moved;
}

WinRect FrameGeometry::Requested(const Packet& packet, const WinRect& frame, const WinRect& work, bool bLogout)
{
    if (bLogout) {
        return Sized(packet.GetTagInt(QStringLiteral("XX"), work.right - 400),
                     packet.GetTagInt(QStringLiteral("YY"), work.bottom - 600),
                     packet.GetTagInt(QStringLiteral("WW"), 400), packet.GetTagInt(QStringLiteral("HH"), 600));
    }
    return Sized(packet.GetTagInt(QStringLiteral("XX"), frame.left), packet.GetTagInt(QStringLiteral("YY"), frame.top),
                 packet.GetTagInt(QStringLiteral("WW"), frame.Width()),
                 packet.GetTagInt(QStringLiteral("HH"), frame.Height()));
}
