#include "browser/WindowOpacity.h"

#include <QWidget>

#include <algorithm>

int WindowOpacity::AlphaOf(int nPercent)
{
    return std::clamp(nPercent, 20, 100) * 255 / 100;
}

bool WindowOpacity::SetOpacityPercent(QWidget* pWindow, int nPercent)
{
    if (!pWindow)
        return false;
    pWindow->setWindowOpacity(AlphaOf(nPercent) / 255.0);
    return true;
}
