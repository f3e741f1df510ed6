#include "browser/PopupGeometry.h"

#include "packet/Packet.h"

#include <QString>

#include <algorithm>

namespace {

// A part of a length, by steps done of steps in all, cut toward zero. The
// product is taken in 64 bits: a long appearance of a large window must not
// overflow.
int Part(int nLength, int nStep, int nSteps)
{
    return static_cast<int>(static_cast<qint64>(nLength) * nStep / nSteps);
}

} // namespace

WinRect PopupGeometry::Target(const Packet& packet, WindowKind kind, const WinRect& work, const ChatProfile& chat)
{
    int nWidth = packet.GetTagInt(QStringLiteral("WW"), kDefaultWidth);
    int nHeight = packet.GetTagInt(QStringLiteral("HH"), kDefaultHeight);
    // The corner's defaults use the size just read, so any size sits in it.
    int x = packet.GetTagInt(QStringLiteral("XX"), work.right - nWidth);
    int y = packet.GetTagInt(QStringLiteral("YY"), work.bottom - nHeight);
    if (kind == WindowKind::Chat && chat) {
        x = chat(QStringLiteral("XX"), x);
        y = chat(QStringLiteral("YY"), y);
        nWidth = chat(QStringLiteral("WW"), nWidth);
        nHeight = chat(QStringLiteral("HH"), nHeight);
    }
    return {x, y, x + nWidth, y + nHeight};
}

WinRect PopupGeometry::Creation(const WinRect& target, int nAnim)
{
    if (nAnim == ANIM_FADE)
        return target;
    const int nHeight = target.Height();
    return {target.left, target.top + nHeight, target.right, target.bottom + nHeight};
}

QPoint PopupGeometry::StartPlace(const WinRect& target, int nAnim, const WinRect& created)
{
    switch (nAnim) {
    case ANIM_RISE: return {target.left, target.bottom};
    case ANIM_FROM_RIGHT: return {target.right, target.top};
    // Any other appearance starts (and stays) where the window was made.
    default: return {created.left, created.top};
    }
}

int PopupGeometry::StepCount(int nAnimTime)
{
    return std::max(nAnimTime, 1);
}

PopupGeometry::Step PopupGeometry::AnimationStep(const WinRect& target, int nAnim, int nStep, int nSteps)
{
    Step step;
    const bool bMoves = nAnim == ANIM_RISE || nAnim == ANIM_FROM_RIGHT;
    if (nStep >= nSteps) {
        step.last = true;
        if (bMoves)
            step.place = QPoint(target.left, target.top);
        return step;
    }
    // The share of the steps done, in whole percent; never fainter than 20.
    step.percent = std::clamp(Part(100, nStep, nSteps), 20, 100);
    if (nAnim == ANIM_RISE)
        step.place = QPoint(target.left, target.bottom - Part(target.Height(), nStep, nSteps));
    else if (nAnim == ANIM_FROM_RIGHT)
        step.place = QPoint(target.right - Part(target.Width(), nStep, nSteps), target.top);
    return step;
}

PopupGeometry::Companion PopupGeometry::CompanionBeside(const WinRect& popup, const WinRect& work)
{
    // Not the rule of a frame's linked child: the companion keeps a pixel's
    // gap, and the pop-up shifts however far it must, even past the work
    // area's left edge, so that the companion always fits on the right.
    Companion result{popup, {popup.right + 1, popup.top, popup.right + 1 + popup.Width(), popup.bottom}};
    if (result.companion.right > work.right) {
        const int dx = work.right - result.companion.right;
        result.popup.left += dx;
        result.popup.right += dx;
        result.companion.left += dx;
        result.companion.right += dx;
    }
    return result;
}
