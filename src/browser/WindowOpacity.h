#pragma once

class QWidget;

// Window opacity in percent, from 20 (the faintest a window may be) to 100.
class WindowOpacity
{
public:
    virtual ~WindowOpacity() = default;

    // Clamps the percent to 20..100 and shows the window with the alpha
    // percent * 255 / 100 (truncated: 20 gives 51, 50 gives 127).
    bool SetOpacityPercent(QWidget* pWindow, int nPercent);
    static int AlphaOf(int nPercent);
};
