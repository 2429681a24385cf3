#include "platform/pad/PadDevices.h"

#include <dirent.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace tova::pad {

namespace {

// The capability bits, as the kernel's input-event codes number them.
constexpr int kBtnMiscFirst = 0x100;       // BTN_0 … BTN_9: joysticks of the simplest kind
constexpr int kBtnMiscLast = 0x109;
constexpr int kBtnJoystickFirst = 0x120;   // BTN_TRIGGER … BTN_DEAD
constexpr int kBtnGamepadLast = 0x13e;     // BTN_SOUTH … BTN_THUMBR
constexpr int kBtnTriggerHappyFirst = 0x2c0;
constexpr int kBtnTriggerHappyLast = 0x2e7;
constexpr int kAbsX = 0x00;

// The words of a capability file, least significant first.
std::vector<unsigned long> words(const std::string& text) {
  std::vector<unsigned long> out;
  std::istringstream in(text);
  std::string w;
  while (in >> w) out.insert(out.begin(), std::strtoul(w.c_str(), nullptr, 16));
  return out;
}

bool has(const std::vector<unsigned long>& bits, int bit) {
  constexpr int kWordBits = static_cast<int>(sizeof(unsigned long) * CHAR_BIT);
  const std::size_t word = static_cast<std::size_t>(bit / kWordBits);
  return word < bits.size() && (bits[word] >> (bit % kWordBits)) & 1UL;
}

bool anyIn(const std::vector<unsigned long>& bits, int first, int last) {
  for (int b = first; b <= last; ++b)
    if (has(bits, b)) return true;
  return false;
}

std::string readSmall(const std::string& path) {
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  return text;
}

}  // namespace

bool capabilitiesArePad(const std::string& keyWords, const std::string& absWords) {
  const std::vector<unsigned long> keys = words(keyWords);
  if (anyIn(keys, kBtnJoystickFirst, kBtnGamepadLast) || anyIn(keys, kBtnTriggerHappyFirst, kBtnTriggerHappyLast))
    return true;
  // Numbered buttons alone are a remote or a presenter as often as a stick.
  return anyIn(keys, kBtnMiscFirst, kBtnMiscLast) && has(words(absWords), kAbsX);
}

bool padDevicePresent(const std::string& sysClassInput) {
  DIR* dir = opendir(sysClassInput.c_str());
  if (!dir) return true;
  bool found = false;
  while (!found) {
    const dirent* e = readdir(dir);
    if (!e) break;
    const std::string name = e->d_name;
    if (name.rfind("js", 0) == 0) {
      found = true;
    } else if (name.rfind("event", 0) == 0) {
      const std::string caps = sysClassInput + "/" + name + "/device/capabilities/";
      found = capabilitiesArePad(readSmall(caps + "key"), readSmall(caps + "abs"));
    }
  }
  closedir(dir);
  return found;
}

}  // namespace tova::pad
