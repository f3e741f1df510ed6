#pragma once

#include <functional>

class QObject;

// A session that ends, or a user who presses Ctrl+C in a terminal, asks the
// program to quit with a signal. The request is carried to the UI thread and
// handled like the tray's exit: the settings are kept and the browser's
// cookie store is written before the process ends.
namespace QuitSignals {

void Install(QObject* pParent, std::function<void()> onQuit);

} // namespace QuitSignals
