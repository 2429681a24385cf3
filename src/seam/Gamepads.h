#pragma once
// Gamepads as the engine sees them: the buttons of any pad the platform knows,
// named by their place (the south button is A whatever its legend), and
// whether one is held on any pad now. Presses reach the engine as events
// (Engine::Pad_ButtonDown); this interface answers the held state that the
// waits and the Ctrl skip look at, as the keyboard answers for keys.
namespace tova {

enum class PadButton {
  A,              // south
  B,              // east
  X,              // west
  Y,              // north
  Back,           // Back / Select / View
  Start,          // Start / Menu
  LeftShoulder,
  RightShoulder,
  LeftTrigger,    // an axis, counted as held past half its travel
  RightTrigger,
  Up,             // the D-pad, and either stick pushed that way
  Down,
  Left,
  Right,
};
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Right) + 1;

class Gamepads {
 public:
  virtual ~Gamepads() = default;
  // Pads connected now.
  virtual int connected() const = 0;
  // Held on any connected pad at this moment.
  virtual bool isHeld(PadButton button) const = 0;
};

}  // namespace tova
