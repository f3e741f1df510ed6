#pragma once

#include "platform/WinRect.h"

#include <QList>

#include <optional>

// The desktop and the panel (taskbar) of the primary screen.
namespace WorkArea {

// The primary screen's rectangle.
WinRect DesktopRect();

// The rectangle of the panel at the screen's edge, when there is one. The
// panel is what the window manager keeps free of windows: the difference
// between the screen and its available area, on the side where they differ.
std::optional<WinRect> TaskbarRect();

// What each screen leaves free of panels, the primary screen's first.
QList<WinRect> ScreenAreas();

// The panel's rectangle from a screen and its available area (pure, so the
// sides can be tested without a screen).
std::optional<WinRect> TaskbarBetween(const WinRect& screen, const WinRect& available);

} // namespace WorkArea

// Cuts a panel out of a screen rectangle when it lies at the bottom or on the
// right; a panel at the top or on the left leaves the rectangle as it is.
void ExcludeTaskbar(WinRect& rect, const std::optional<WinRect>& taskbar);

// The desktop with the panel cut away by ExcludeTaskbar: where windows are placed.
WinRect WorkAreaRect();
