// Every key reaches the engine with its Windows virtual key code: one table of
// Qt key, modifiers and X key code against the code.
#include <gtest/gtest.h>

#include "platform/qt/KeyMap.h"

namespace tova::qtp {
namespace {

struct KeyCase {
  const char* what;
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;  // X key code, 0 when unknown
  int code;
};

constexpr auto kNone = Qt::NoModifier;
constexpr auto kPad = Qt::KeypadModifier;
constexpr auto kShift = Qt::ShiftModifier;

const KeyCase kKeys[] = {
    {"Backspace", Qt::Key_Backspace, kNone, 22, 8},
    {"Tab", Qt::Key_Tab, kNone, 23, 9},
    {"Shift+Tab", Qt::Key_Backtab, kShift, 23, 9},
    {"Enter", Qt::Key_Return, kNone, 36, 13},
    {"keypad Enter", Qt::Key_Enter, kPad, 104, 13},
    {"Shift", Qt::Key_Shift, kNone, 50, 16},
    {"Ctrl", Qt::Key_Control, kNone, 37, 17},
    {"Alt", Qt::Key_Alt, kNone, 64, 18},
    {"Pause", Qt::Key_Pause, kNone, 127, 19},
    {"Caps Lock", Qt::Key_CapsLock, kNone, 66, 20},
    {"Kanji", Qt::Key_Zenkaku_Hankaku, kNone, 49, 25},
    {"Esc", Qt::Key_Escape, kNone, 9, 27},
    {"Henkan", Qt::Key_Henkan, kNone, 100, 28},
    {"Muhenkan", Qt::Key_Muhenkan, kNone, 102, 29},
    {"Space", Qt::Key_Space, kNone, 65, 32},
    {"Page Up", Qt::Key_PageUp, kNone, 112, 33},
    {"Page Down", Qt::Key_PageDown, kNone, 117, 34},
    {"End", Qt::Key_End, kNone, 115, 35},
    {"Home", Qt::Key_Home, kNone, 110, 36},
    {"left", Qt::Key_Left, kNone, 113, 37},
    {"up", Qt::Key_Up, kNone, 111, 38},
    {"right", Qt::Key_Right, kNone, 114, 39},
    {"down", Qt::Key_Down, kNone, 116, 40},
    {"Print Screen", Qt::Key_Print, kNone, 107, 44},
    {"Insert", Qt::Key_Insert, kNone, 118, 45},
    {"Delete", Qt::Key_Delete, kNone, 119, 46},
    {"0", Qt::Key_0, kNone, 19, 48},
    {"1", Qt::Key_1, kNone, 10, 49},
    {"9", Qt::Key_9, kNone, 18, 57},
    {"Shift+1 (US !)", Qt::Key_Exclam, kShift, 10, 49},
    {"Shift+2 (JP \")", Qt::Key_QuoteDbl, kShift, 11, 50},
    {"digit without X key code", Qt::Key_7, kNone, 0, 55},
    {"A", Qt::Key_A, kNone, 38, 65},
    {"Shift+A", Qt::Key_A, kShift, 38, 65},
    {"Z", Qt::Key_Z, kNone, 52, 90},
    {"left Windows", Qt::Key_Super_L, kNone, 133, 91},
    {"right Windows", Qt::Key_Super_R, kNone, 134, 92},
    {"Menu", Qt::Key_Menu, kNone, 135, 93},
    {"keypad 0", Qt::Key_0, kPad, 90, 96},
    {"keypad 1", Qt::Key_1, kPad, 87, 97},
    {"keypad 9", Qt::Key_9, kPad, 81, 105},
    {"keypad *", Qt::Key_Asterisk, kPad, 63, 106},
    {"keypad +", Qt::Key_Plus, kPad, 86, 107},
    {"keypad separator", Qt::Key_Comma, kPad, 129, 108},
    {"keypad -", Qt::Key_Minus, kPad, 82, 109},
    {"keypad .", Qt::Key_Period, kPad, 91, 110},
    {"keypad /", Qt::Key_Slash, kPad, 106, 111},
    {"keypad 0, Num Lock off", Qt::Key_Insert, kPad, 90, 45},
    {"keypad 1, Num Lock off", Qt::Key_End, kPad, 87, 35},
    {"keypad 2, Num Lock off", Qt::Key_Down, kPad, 88, 40},
    {"keypad 3, Num Lock off", Qt::Key_PageDown, kPad, 89, 34},
    {"keypad 4, Num Lock off", Qt::Key_Left, kPad, 83, 37},
    {"keypad 5, Num Lock off", Qt::Key_Clear, kPad, 84, 12},
    {"keypad 6, Num Lock off", Qt::Key_Right, kPad, 85, 39},
    {"keypad 7, Num Lock off", Qt::Key_Home, kPad, 79, 36},
    {"keypad 8, Num Lock off", Qt::Key_Up, kPad, 80, 38},
    {"keypad 9, Num Lock off", Qt::Key_PageUp, kPad, 81, 33},
    {"keypad ., Num Lock off", Qt::Key_Delete, kPad, 91, 46},
    {"F1", Qt::Key_F1, kNone, 67, 112},
    {"F12", Qt::Key_F12, kNone, 96, 123},
    {"Num Lock", Qt::Key_NumLock, kPad, 77, 144},
    {"Scroll Lock", Qt::Key_ScrollLock, kNone, 78, 145},
    {"JP :", Qt::Key_Colon, kNone, 48, 186},
    {"US ;", Qt::Key_Semicolon, kNone, 47, 186},
    {"US Shift+; (:)", Qt::Key_Colon, kShift, 47, 186},
    {"US =", Qt::Key_Equal, kNone, 21, 187},
    {"JP Shift+; (+)", Qt::Key_Plus, kShift, 47, 187},
    {",", Qt::Key_Comma, kNone, 59, 188},
    {"Shift+, (<)", Qt::Key_Less, kShift, 59, 188},
    {"-", Qt::Key_Minus, kNone, 20, 189},
    {".", Qt::Key_Period, kNone, 60, 190},
    {"/", Qt::Key_Slash, kNone, 61, 191},
    {"JP @", Qt::Key_At, kNone, 34, 192},
    {"JP Shift+@ (`)", Qt::Key_QuoteLeft, kShift, 34, 192},
    {"US `", Qt::Key_QuoteLeft, kNone, 49, 192},
    {"US [", Qt::Key_BracketLeft, kNone, 34, 219},
    {"US Shift+[ ({)", Qt::Key_BraceLeft, kShift, 34, 219},
    {"JP [", Qt::Key_BracketLeft, kNone, 35, 219},
    {"JP Shift+[ ({)", Qt::Key_BraceLeft, kShift, 35, 219},
    {"US \\", Qt::Key_Backslash, kNone, 51, 220},
    {"JP yen", Qt::Key_yen, kNone, 132, 220},
    {"]", Qt::Key_BracketRight, kNone, 51, 221},
    {"US Shift+] (})", Qt::Key_BraceRight, kShift, 35, 221},
    {"US '", Qt::Key_Apostrophe, kNone, 48, 222},
    {"JP ^", Qt::Key_AsciiCircum, kNone, 21, 222},
    {"JP ろ", Qt::Key_Backslash, kNone, 97, 226},
    {"JP Shift+ろ (_)", Qt::Key_Underscore, kShift, 97, 226},
    {"a key without a code", Qt::Key_VolumeUp, kNone, 123, 0},
};

TEST(KeyMap, EveryKeyGetsItsVirtualKeyCode) {
  for (const KeyCase& k : kKeys)
    EXPECT_EQ(virtualKeyOf(k.qtKey, k.modifiers, k.scanCode), k.code) << k.what;
}

TEST(KeyMap, TheEventCarriesKeyModifiersAndKeyCode) {
  const QKeyEvent padMinus(QEvent::KeyPress, Qt::Key_Minus, Qt::KeypadModifier, 82, 0, 0);
  EXPECT_EQ(virtualKeyOf(padMinus), 109);
  const QKeyEvent shiftedOne(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 10, 0, 0);
  EXPECT_EQ(virtualKeyOf(shiftedOne), 49);
}

}  // namespace
}  // namespace tova::qtp
