#include "platform/qt/KeyMap.h"

#include <array>
#include <utility>

namespace tova::qtp {

namespace {

// The keypad, told by Qt's keypad modifier.
int keypadKey(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);  // Num Lock on
  switch (key) {
    // Num Lock off: the keys give the navigation codes; keypad 5 is "Clear".
    case Qt::Key_Insert: return 45;
    case Qt::Key_End: return 35;
    case Qt::Key_Down: return 40;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_Left: return 37;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Right: return 39;
    case Qt::Key_Home: return 36;
    case Qt::Key_Up: return 38;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return 106;
    case Qt::Key_Plus: return 107;
    case Qt::Key_Comma: return 108;  // the separator key of some national keypads
    case Qt::Key_Minus: return 109;
    case Qt::Key_Period: return 110;
    case Qt::Key_Slash: return 111;
    case Qt::Key_Enter:
    case Qt::Key_Return: return 13;
    case Qt::Key_NumLock: return 144;
    default: return -1;  // not a keypad key after all: look it up as a main key
  }
}

// Keys of the main keyboard whose code does not depend on the layout: the
// digit row (Shift+1 is still key "1") and the punctuation keys that are the
// same on the US and the Japanese keyboard. X key codes of the evdev driver.
int keyAtPosition(quint32 scanCode) {
  if (scanCode >= 10 && scanCode <= 18) return 49 + static_cast<int>(scanCode - 10);  // 1..9
  switch (scanCode) {
    case 19: return 48;   // 0
    case 20: return 189;  // -
    case 59: return 188;  // ,
    case 60: return 190;  // .
    case 61: return 191;  // /
    case 94: return 226;  // the extra key beside the left Shift (ISO)
    case 97: return 226;  // ろ / \ beside the right Shift (Japanese)
    case 132: return 220; // the yen key (Japanese)
    default: return 0;
  }
}

// Keys whose code depends on the layout, typed with Shift: the character Qt
// reports says which layout it is. {X key code, Qt key, code}.
constexpr std::array<std::array<int, 3>, 11> kShiftedSymbols{{
    {21, Qt::Key_Plus, 187},        // US "=" key
    {21, Qt::Key_AsciiTilde, 222},  // Japanese "^" key
    {34, Qt::Key_BraceLeft, 219},   // US "["
    {34, Qt::Key_QuoteLeft, 192},   // Japanese "@"
    {35, Qt::Key_BraceRight, 221},  // US "]"
    {35, Qt::Key_BraceLeft, 219},   // Japanese "["
    {47, Qt::Key_Colon, 186},       // US ";"
    {47, Qt::Key_Plus, 187},        // Japanese ";"
    {48, Qt::Key_QuoteDbl, 222},    // US "'"
    {48, Qt::Key_Asterisk, 186},    // Japanese ":"
    {51, Qt::Key_Bar, 220},         // US "\"
}};

int namedKey(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Zenkaku_Hankaku:
    case Qt::Key_Zenkaku:
    case Qt::Key_Hankaku:
    case Qt::Key_Kanji: return 25;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Henkan: return 28;
    case Qt::Key_Muhenkan: return 29;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    case Qt::Key_NumLock: return 144;
    case Qt::Key_ScrollLock: return 145;
    // Punctuation typed without Shift. The key right of L gives ":" on a
    // Japanese keyboard and ";" on a US one: both are the code the reader's
    // hide-text key expects.
    case Qt::Key_Colon:
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_Minus: return 189;
    case Qt::Key_Period: return 190;
    case Qt::Key_Slash: return 191;
    case Qt::Key_At:          // Japanese
    case Qt::Key_QuoteLeft: return 192;  // US
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash:
    case Qt::Key_yen: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe:              // US
    case Qt::Key_AsciiCircum: return 222;  // Japanese
    default: return 0;
  }
}

}  // namespace

int virtualKeyOf(int key, Qt::KeyboardModifiers modifiers, quint32 scanCode) {
  if (modifiers.testFlag(Qt::KeypadModifier)) {
    const int code = keypadKey(key);
    if (code >= 0) return code;
  }
  if (const int code = keyAtPosition(scanCode)) return code;
  for (const auto& [at, qtKey, code] : kShiftedSymbols)
    if (static_cast<quint32>(at) == scanCode && qtKey == key) return code;
  return namedKey(key);
}

int virtualKeyOf(const QKeyEvent& e) { return virtualKeyOf(e.key(), e.modifiers(), e.nativeScanCode()); }

}  // namespace tova::qtp
