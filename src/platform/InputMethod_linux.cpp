#include "platform/InputMethod.h"

namespace InputMethod {

// Nothing to do here. The input methods of Linux desktops (IBus, Fcitx and
// the ones behind the Wayland text-input protocols) keep the Hangul/Latin
// mode themselves, per user or per input context, and offer a program no
// call to change it; Qt's input method interface has none either. The user
// switches with the input method's own key, and it remembers the choice.
void SwitchToNativeInput(QWidget*)
{
}

} // namespace InputMethod
