#include "platform/WindowDrag.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

Qt::Edges EdgesOf(int nCommand)
{
    switch (nCommand) {
    case 11: return Qt::TopEdge;
    case 12: return Qt::BottomEdge;
    case 13: return Qt::TopEdge | Qt::LeftEdge;
    case 14: return Qt::BottomEdge | Qt::RightEdge;
    case 15: return Qt::TopEdge | Qt::RightEdge;
    case 16: return Qt::BottomEdge | Qt::LeftEdge;
    case 17: return Qt::LeftEdge;
    case 18: return Qt::RightEdge;
    default: return {};
    }
}

} // namespace

namespace WindowDrag {

void StartFromPage(QWidget* pWindow, int nCommand)
{
    QWindow* pHandle = pWindow ? pWindow->windowHandle() : nullptr;
    // Only while the button that pressed the page is still down: a drag
    // started after its release would stick the window to the pointer until
    // the next click.
    if (!pHandle || !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    if (QWidget* pGrabber = QWidget::mouseGrabber())
        pGrabber->releaseMouse();
    if (nCommand == 10)
        pHandle->startSystemMove();
    else
        pHandle->startSystemResize(EdgesOf(nCommand));
}

} // namespace WindowDrag
