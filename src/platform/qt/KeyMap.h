#pragma once
#include <QKeyEvent>

namespace tova::qtp {

// The Windows virtual key code of a key event, 0 for a key the reader has no
// use for. Keypad keys are told apart from the main keyboard's by the keypad
// modifier Qt sets on them.
int virtualKeyOf(const QKeyEvent& event);

}  // namespace tova::qtp
