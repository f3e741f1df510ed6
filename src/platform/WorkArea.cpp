#include "platform/WorkArea.h"

#include <QGuiApplication>
#include <QScreen>

namespace WorkArea {

WinRect DesktopRect()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    return pScreen ? WinRect::FromQRect(pScreen->geometry()) : WinRect{};
}

std::optional<WinRect> TaskbarRect()
{
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    if (!pScreen)
        return std::nullopt;
    return TaskbarBetween(WinRect::FromQRect(pScreen->geometry()),
                          WinRect::FromQRect(pScreen->availableGeometry()));
}

QList<WinRect> ScreenAreas()
{
    QList<WinRect> areas;
    const QScreen* pPrimary = QGuiApplication::primaryScreen();
    if (pPrimary)
        areas.append(WinRect::FromQRect(pPrimary->availableGeometry()));
    for (const QScreen* pScreen : QGuiApplication::screens()) {
        if (pScreen != pPrimary)
            areas.append(WinRect::FromQRect(pScreen->availableGeometry()));
    }
    return areas;
}

std::optional<WinRect> TaskbarBetween(const WinRect& s, const WinRect& a)
{
    if (a.bottom < s.bottom)
        return WinRect{s.left, a.bottom, s.right, s.bottom};
    if (a.right < s.right)
        return WinRect{a.right, s.top, s.right, s.bottom};
    if (a.top > s.top)
        return WinRect{s.left, s.top, s.right, a.top};
    if (a.left > s.left)
        return WinRect{s.left, s.top, a.left, s.bottom};
    return std::nullopt;
}

} // namespace WorkArea

void ExcludeTaskbar(WinRect& rect, const std::optional<WinRect>& taskbar)
{
    if (!taskbar)
        return;
    const WinRect& t = *taskbar;
    if (t.top > rect.top)
        rect.bottom = t.top;
    else if (t.bottom >= rect.bottom && t.right >= rect.right)
        rect.right = t.left;
}

WinRect WorkAreaRect()
{
    WinRect rect = WorkArea::DesktopRect();
    ExcludeTaskbar(rect, WorkArea::TaskbarRect());
    return rect;
}
