#include "browser/ChildView.h"

CChildView::CChildView(QWidget* pParent)
    : QWidget(pParent)
{
    // Like a window whose background-erase handler does nothing.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
}

void CChildView::paintEvent(QPaintEvent*)
{
    // Painting validates the area without drawing anything.
}
