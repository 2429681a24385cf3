#include "platform/qt/KeyMap.h"

#include "platform/Services.h"

namespace tova::qtp {

int virtualKeyOf(const QKeyEvent& e) {
  const int key = e.key();
  const bool keypad = e.modifiers().testFlag(Qt::KeypadModifier);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return (keypad ? vk::Numpad0 : vk::Digit0) + (key - Qt::Key_0);
  if (keypad) {
    // With Num Lock off the keypad digits arrive as navigation keys.
    switch (key) {
      case Qt::Key_Insert: return vk::Numpad0;
      case Qt::Key_End: return vk::Numpad0 + 1;
      case Qt::Key_Down: return vk::Numpad0 + 2;
      case Qt::Key_PageDown: return vk::Numpad0 + 3;
      case Qt::Key_Left: return vk::Numpad0 + 4;
      case Qt::Key_Clear: return vk::Numpad0 + 5;
      case Qt::Key_Right: return vk::Numpad0 + 6;
      case Qt::Key_Home: return vk::Numpad0 + 7;
      case Qt::Key_Up: return vk::Numpad0 + 8;
      case Qt::Key_PageUp: return vk::Numpad0 + 9;
      case Qt::Key_Asterisk: return vk::Multiply;
      case Qt::Key_Plus: return vk::Add;
      case Qt::Key_Minus: return vk::Subtract;
      case Qt::Key_Period:
      case Qt::Key_Delete: return vk::Decimal;
      case Qt::Key_Comma: return vk::Separator;
      case Qt::Key_Enter: return vk::Return;
      default: break;
    }
  }
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Escape: return vk::Escape;
    // The key right of L: ":" on a Japanese keyboard, ";" on a US one.
    case Qt::Key_Colon:
    case Qt::Key_Semicolon: return vk::Oem1;
    // "@" on a Japanese keyboard, "`" on a US one.
    case Qt::Key_At:
    case Qt::Key_QuoteLeft: return vk::Oem3;
    case Qt::Key_BracketLeft: return vk::Oem4;
    case Qt::Key_BracketRight: return vk::Oem6;
    default: return 0;
  }
}

}  // namespace tova::qtp
