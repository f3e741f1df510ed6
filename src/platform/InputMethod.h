#pragma once

class QWidget;

// The input method of a window.
namespace InputMethod {

// Puts the window's input method into native-language input (Hangul on a
// Korean input method), where the platform lets a program do that. Null is
// allowed and ignored.
void SwitchToNativeInput(QWidget* pWindow);

} // namespace InputMethod
