#include "browser/LayeredWindowHelper.h"

#include <QWidget>

#include <algorithm>

int CLayeredWindowHelperST::AlphaOf(int nPercent)
{
    return std::clamp(nPercent, 20, 100) * 255 / 100;
}

bool CLayeredWindowHelperST::SetOpacityPercent(QWidget* pWindow, int nPercent)
{
    if (!pWindow)
        return false;
    pWindow->setWindowOpacity(AlphaOf(nPercent) / 255.0);
    return true;
}
