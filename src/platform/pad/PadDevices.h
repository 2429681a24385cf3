#pragma once
// Whether a gamepad or a joystick may be plugged in, by the kernel's own
// account of its input devices, without loading SDL: a joystick node (jsN),
// or an event device whose buttons are a joystick's or a gamepad's. The
// reader loads SDL for its pads only once this is true (at the start, or
// when a device comes).
#include <string>

namespace tova::pad {

// `sysClassInput` is the kernel's list of input devices (/sys/class/input;
// tests give a folder of their own). Where it cannot be read the answer is
// yes: then SDL looks, as it would.
bool padDevicePresent(const std::string& sysClassInput = "/sys/class/input");

// Whether the key and absolute-axis capabilities of an event device (the
// kernel's hexadecimal words, most significant first, as in
// .../device/capabilities/key and .../abs) are a joystick's or a gamepad's.
bool capabilitiesArePad(const std::string& keyWords, const std::string& absWords);

}  // namespace tova::pad
