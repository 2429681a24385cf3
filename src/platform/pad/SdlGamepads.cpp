#include "platform/pad/SdlGamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "platform/late/SoundLibraries.h"

namespace tova::pad {

namespace {
// A stick or a trigger counts as pressed past half its travel and as let go
// below a quarter, so that a stick resting near the middle does not flicker.
constexpr int kPressAt = 16384;
constexpr int kReleaseAt = 8192;

bool buttonOf(int sdlButton, PadButton& out) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A: out = PadButton::A; return true;
    case SDL_CONTROLLER_BUTTON_B: out = PadButton::B; return true;
    case SDL_CONTROLLER_BUTTON_X: out = PadButton::X; return true;
    case SDL_CONTROLLER_BUTTON_Y: out = PadButton::Y; return true;
    case SDL_CONTROLLER_BUTTON_BACK: out = PadButton::Back; return true;
    case SDL_CONTROLLER_BUTTON_START: out = PadButton::Start; return true;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = PadButton::LeftShoulder; return true;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = PadButton::RightShoulder; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: out = PadButton::Up; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = PadButton::Down; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = PadButton::Left; return true;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = PadButton::Right; return true;
    default: return false;  // the guide button, paddles, touchpad: not used
  }
}

std::size_t at(PadButton b) { return static_cast<std::size_t>(b); }
}  // namespace

SdlGamepads::SdlGamepads(Start when) {
  if (when == Start::Now) start();
}

bool SdlGamepads::start() {
  if (ready_) return true;
  std::string why;
  if (!late::loadSoundLibraries(&why)) {
    if (error_.empty()) std::fprintf(stderr, "tovalune: gamepads are not available: %s\n", why.c_str());
    error_ = why;
    failed_ = true;
    return false;
  }
  // The sound thread may be starting SDL's audio this moment: then the pads
  // start at the next try rather than the window waiting for a sound device.
  std::unique_lock<std::mutex> parts(late::sdlPartsLock(), std::try_to_lock);
  if (!parts.owns_lock()) {
    error_ = "SDL is busy starting the sound";
    return false;
  }
  // The reader handles its own signals; SDL must not take SIGINT or SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    error_ = SDL_GetError();
    std::fprintf(stderr, "tovalune: gamepads are not available: %s\n", error_.c_str());
    failed_ = true;
    return false;
  }
  parts.unlock();
  ready_ = true;
  error_.clear();
  // Pads present at the start are opened now; their "added" events, queued
  // by SDL as well, find them open.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) open(i);
  return true;
}

SdlGamepads::~SdlGamepads() {
  if (!ready_) return;
  for (auto& [instance, pad] : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  for (auto& [n, joystick] : virtuals_) {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  std::lock_guard<std::mutex> parts(late::sdlPartsLock());
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::open(int deviceIndex) {
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (instance < 0 || pads_.count(instance)) return;
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    std::fprintf(stderr, "tovalune: a gamepad could not be opened: %s\n", SDL_GetError());
    return;
  }
  Pad& pad = pads_[instance];
  pad.controller = c;
  if (const char* path = SDL_GameControllerPath(c)) pad.path = path;
  events_.push_back({PadEvent::Connected, PadButton::A, instance});
}

void SdlGamepads::close(int instance) {
  auto it = pads_.find(instance);
  if (it == pads_.end()) return;
  // Whatever the pad held is let go: a trigger held for the Ctrl skip must
  // not stay held after the pad is gone.
  for (int b = 0; b < kPadButtonCount; ++b) {
    setHeld(instance, it->second, static_cast<PadButton>(b), false, false);
    setHeld(instance, it->second, static_cast<PadButton>(b), true, false);
  }
  SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  events_.push_back({PadEvent::Disconnected, PadButton::A, instance});
}

void SdlGamepads::setHeld(int instance, Pad& pad, PadButton b, bool byAxis, bool down) {
  const bool before = pad.byButton[at(b)] || pad.byAxis[at(b)];
  (byAxis ? pad.byAxis : pad.byButton)[at(b)] = down;
  const bool after = pad.byButton[at(b)] || pad.byAxis[at(b)];
  if (before == after) return;
  // The reader's own answer counts every pad: a button goes down when the
  // first pad presses it and up when the last lets go.
  bool elsewhere = false;
  for (auto& [other, p] : pads_)
    if (other != instance && (p.byButton[at(b)] || p.byAxis[at(b)])) elsewhere = true;
  if (!elsewhere) events_.push_back({after ? PadEvent::Down : PadEvent::Up, b, instance});
}

void SdlGamepads::axis(int instance, Pad& pad, int sdlAxis, int value) {
  auto follow = [&](PadButton b, bool pressed, bool released) {
    const bool held = pad.byAxis[at(b)];
    if (!held && pressed) setHeld(instance, pad, b, true, true);
    if (held && released) setHeld(instance, pad, b, true, false);
  };
  switch (sdlAxis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
    case SDL_CONTROLLER_AXIS_RIGHTX:
    case SDL_CONTROLLER_AXIS_LEFTY:
    case SDL_CONTROLLER_AXIS_RIGHTY: {
      // Either stick is the D-pad: the two sticks' pushes on one line join.
      const bool horizontal = sdlAxis == SDL_CONTROLLER_AXIS_LEFTX || sdlAxis == SDL_CONTROLLER_AXIS_RIGHTX;
      const auto other = static_cast<SDL_GameControllerAxis>(
          horizontal ? (sdlAxis == SDL_CONTROLLER_AXIS_LEFTX ? SDL_CONTROLLER_AXIS_RIGHTX : SDL_CONTROLLER_AXIS_LEFTX)
                     : (sdlAxis == SDL_CONTROLLER_AXIS_LEFTY ? SDL_CONTROLLER_AXIS_RIGHTY : SDL_CONTROLLER_AXIS_LEFTY));
      const int v2 = SDL_GameControllerGetAxis(pad.controller, other);
      const PadButton less = horizontal ? PadButton::Left : PadButton::Up;
      const PadButton more = horizontal ? PadButton::Right : PadButton::Down;
      follow(less, value <= -kPressAt || v2 <= -kPressAt, value > -kReleaseAt && v2 > -kReleaseAt);
      follow(more, value >= kPressAt || v2 >= kPressAt, value < kReleaseAt && v2 < kReleaseAt);
      return;
    }
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      follow(PadButton::LeftTrigger, value >= kPressAt, value < kReleaseAt);
      return;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      follow(PadButton::RightTrigger, value >= kPressAt, value < kReleaseAt);
      return;
    default: return;
  }
}

void SdlGamepads::pump() {
  if (!ready_) return;
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_CONTROLLERAXISMOTION, SDL_CONTROLLERSENSORUPDATE) > 0) {
    switch (e.type) {
      case SDL_CONTROLLERDEVICEADDED: open(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: close(e.cdevice.which); break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        auto it = pads_.find(e.cbutton.which);
        PadButton b;
        if (it != pads_.end() && buttonOf(e.cbutton.button, b))
          setHeld(it->first, it->second, b, false, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      }
      case SDL_CONTROLLERAXISMOTION: {
        auto it = pads_.find(e.caxis.which);
        if (it != pads_.end()) axis(it->first, it->second, e.caxis.axis, e.caxis.value);
        break;
      }
      default: break;
    }
  }
  // The joystick events under the controller ones, and the sound devices'
  // comings and goings, are nobody's: they would pile up in SDL's queue.
  SDL_FlushEvents(SDL_JOYAXISMOTION, SDL_JOYBATTERYUPDATED);
  SDL_FlushEvents(SDL_AUDIODEVICEADDED, SDL_AUDIODEVICEREMOVED);
}

std::vector<PadEvent> SdlGamepads::takeEvents() {
  std::vector<PadEvent> out;
  out.swap(events_);
  return out;
}

std::vector<std::string> SdlGamepads::devicePaths() const {
  std::vector<std::string> out;
  for (auto& [instance, pad] : pads_)
    if (!pad.path.empty()) out.push_back(pad.path);
  return out;
}

bool SdlGamepads::isHeld(PadButton button) const {
  // The pump keeps its events for the window: nothing is lost by asking.
  const_cast<SdlGamepads*>(this)->pump();
  for (auto& [instance, pad] : pads_)
    if (pad.byButton[at(button)] || pad.byAxis[at(button)]) return true;
  return false;
}

int SdlGamepads::attachVirtual(const std::string& name) {
  if (!start()) return -1;
  SDL_VirtualJoystickDesc desc;
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = name.c_str();
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    error_ = SDL_GetError();
    return -1;
  }
  SDL_Joystick* j = SDL_JoystickOpen(index);
  if (!j) {
    error_ = SDL_GetError();
    SDL_JoystickDetachVirtual(index);
    return -1;
  }
  virtuals_[nextVirtual_] = j;
  // The sticks rest in the middle, the triggers let go.
  for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) setVirtualAxis(nextVirtual_, a, 0);
  return nextVirtual_++;
}

void SdlGamepads::detachVirtual(int number) {
  auto it = virtuals_.find(number);
  if (it == virtuals_.end()) return;
  const SDL_JoystickID id = SDL_JoystickInstanceID(it->second);
  SDL_JoystickClose(it->second);
  virtuals_.erase(it);
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) {
      SDL_JoystickDetachVirtual(i);
      break;
    }
}

void SdlGamepads::setVirtualButton(int number, int sdlButton, bool down) {
  auto it = virtuals_.find(number);
  if (it != virtuals_.end()) SDL_JoystickSetVirtualButton(it->second, sdlButton, down ? 1 : 0);
}

void SdlGamepads::setVirtualAxis(int number, int sdlAxis, int value) {
  auto it = virtuals_.find(number);
  if (it == virtuals_.end()) return;
  // A trigger's travel 0..32767 is the whole raw range of its axis: SDL's
  // mapping of a virtual pad reads a trigger at rest as the axis' minimum.
  const bool trigger = sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || sdlAxis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  if (trigger) value = std::max(0, std::min(32767, value)) * 2 - 32768;
  SDL_JoystickSetVirtualAxis(it->second, sdlAxis, static_cast<Sint16>(std::max(-32768, std::min(32767, value))));
}

}  // namespace tova::pad
