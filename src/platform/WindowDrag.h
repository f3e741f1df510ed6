#pragma once

class QWidget;

namespace WindowDrag {

// Hands a page's window drag to the window manager: command 10 moves the
// window, 11 to 18 size it from an edge or corner (top, bottom, top-left,
// bottom-right, top-right, bottom-left, left, right). The window then follows
// the pointer while the page's mouse button is held.
void StartFromPage(QWidget* pWindow, int nCommand);

} // namespace WindowDrag
