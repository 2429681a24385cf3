#pragma once
#include <QKeyEvent>

namespace tova::qtp {

// The Windows virtual key code of a key, as the reader's key handlers expect
// it (0 for a key that has none). Keypad keys are told apart from the main
// keyboard's by the keypad modifier Qt sets on them: with Num Lock on they
// give the keypad codes, with it off the navigation codes. The digit row and
// the symbol keys keep their code whatever Shift does to their character: the
// X key code (`scanCode`, 0 when unknown) tells which key was pressed.
int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode);
int virtualKeyOf(const QKeyEvent& event);

}  // namespace tova::qtp
