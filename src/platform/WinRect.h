#pragma once

#include <QPoint>
#include <QRect>

// A rectangle whose right and bottom edges lie outside it, as window
// rectangles are reckoned throughout this program: width = right - left.
// QRect::right() counts the last pixel inside, so the placement rules use
// this type and convert only at the edge to Qt.
struct WinRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool operator==(const WinRect&) const = default;

    // Inside when left <= x < right and top <= y < bottom.
    constexpr bool Contains(int x, int y) const
    {
        return x >= left && x < right && y >= top && y < bottom;
    }

    static WinRect FromQRect(const QRect& r)
    {
        return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
    }
    QRect ToQRect() const { return QRect(left, top, Width(), Height()); }
};
