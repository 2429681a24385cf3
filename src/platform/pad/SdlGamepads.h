#pragma once
// Gamepads through SDL2's game-controller layer: any pad SDL knows (its
// community mapping database as SDL ships it, plus a player's own mapping in
// SDL_GAMECONTROLLERCONFIG), plugged in before or after the start, several at
// once, unplugged at any moment. Only SDL's game-controller subsystem is
// started (no video): events come when `pump` is called, which the window
// does when a pad's device has something to read (`devicePaths`) or the
// devices change. Nothing here polls by itself.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "seam/Gamepads.h"

typedef struct _SDL_GameController SDL_GameController;
typedef struct _SDL_Joystick SDL_Joystick;

namespace tova::pad {

struct PadEvent {
  enum Kind { Down, Up, Connected, Disconnected };
  Kind kind;
  PadButton button = PadButton::A;  // for Down and Up
  int pad = -1;                     // SDL's instance id of the pad
};

class SdlGamepads : public Gamepads {
 public:
  // Now: SDL's game controllers start at once (tests, tools). Later: they
  // start at the first start(), which loads the sound libraries if need be
  // (the reader: only once a pad may be there).
  enum class Start { Now, Later };
  explicit SdlGamepads(Start when = Start::Now);
  ~SdlGamepads() override;
  SdlGamepads(const SdlGamepads&) = delete;
  SdlGamepads& operator=(const SdlGamepads&) = delete;

  // False when SDL's game-controller subsystem could not start (the reader
  // then goes on without pads); `error` says why.
  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }
  // Starts SDL's game controllers, once; true when they run. False when
  // they cannot (error() says why; failed() tells that trying again is of
  // no use) or must wait for the sound's start (try again later).
  bool start();
  bool failed() const { return failed_; }

  // Lets SDL read its devices and turns what happened into events, in order:
  // pads connected and gone (a pad gone lets go of whatever it held), buttons
  // down and up. A stick pushed past half its travel is the D-pad; a trigger
  // pressed past half is held.
  void pump();
  // The events since the last take.
  std::vector<PadEvent> takeEvents();
  // The device files of the connected pads (a virtual pad has none): the
  // window watches them and pumps when one has input.
  std::vector<std::string> devicePaths() const;

  // Gamepads
  int connected() const override { return static_cast<int>(pads_.size()); }
  // Looks at the devices first, so a release is seen even while the window
  // does not get to pump (the Ctrl skip runs steps back to back).
  bool isHeld(PadButton button) const override;

  // A pad of SDL's own, with no device behind it (tests, the scripted pad):
  // a game controller with every standard button and axis. Returns its
  // number for the calls below, or -1 (error() says why).
  int attachVirtual(const std::string& name);
  void detachVirtual(int number);
  // The button or the axis of SDL's game controller, as the pad would report
  // it (a trigger from 0, let go, to 32767); seen at the next pump.
  void setVirtualButton(int number, int sdlButton, bool down);
  void setVirtualAxis(int number, int sdlAxis, int value);

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    std::array<bool, kPadButtonCount> byButton{};  // held by the button itself
    std::array<bool, kPadButtonCount> byAxis{};    // held by a stick or a trigger
    std::string path;
  };
  void open(int deviceIndex);
  void close(int instance);
  void setHeld(int instance, Pad& pad, PadButton b, bool byAxis, bool down);
  void axis(int instance, Pad& pad, int sdlAxis, int value);

  bool ready_ = false;
  bool failed_ = false;
  std::string error_;
  std::map<int, Pad> pads_;  // by instance id
  std::vector<PadEvent> events_;
  std::map<int, SDL_Joystick*> virtuals_;  // by number
  int nextVirtual_ = 0;
};

}  // namespace tova::pad
