// Whether a pad may be plugged in, from the kernel's list of input devices,
// before SDL is loaded for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/pad/PadDevices.h"

namespace tova::test {
namespace {

namespace fs = std::filesystem;

TEST(PadDevices, ButtonsOfAJoystickOrAGamepadMakeAPad) {
  struct Case {
    const char* what;
    const char* key;
    const char* abs;
    bool pad;
  };
  // Words as the kernel writes them: most significant first, 64 bits each.
  const Case cases[] = {
      {"a gamepad (BTN_SOUTH 0x130 and its neighbours)", "7fff000000000000 0 0 0 0", "3003f", true},
      {"a joystick (BTN_TRIGGER 0x120)", "100000000 0 0 0 0", "3", true},
      {"a pad with only its extra buttons (BTN_TRIGGER_HAPPY1 0x2c0)", "1 0 0 0 0 0 0 0 0 0 0 0", "0", true},
      {"a stick of numbered buttons with an X axis (BTN_0 0x100)", "1 0 0 0 0", "1", true},
      {"numbered buttons without axes: a remote", "3ff 0 0 0 0", "0", false},
      {"a mouse (BTN_LEFT 0x110)", "70000 0 0 0 0", "0", false},
      {"a keyboard", "0 0 fffffffffffffffe ffffffffffffffff", "0", false},
      {"a tablet pen (BTN_TOOL_PEN 0x140, BTN_TOUCH)", "1c03 0 0 0 0 0", "3", false},
      {"nothing readable", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pad::capabilitiesArePad(c.key, c.abs), c.pad);
  }
}

class InputList : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("tova-input-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override { fs::remove_all(root); }
  void device(const std::string& name, const std::string& key = "", const std::string& abs = "") {
    const fs::path caps = root / name / "device" / "capabilities";
    fs::create_directories(caps);
    std::ofstream(caps / "key") << key << "\n";
    std::ofstream(caps / "abs") << abs << "\n";
  }
  fs::path root;
};

TEST_F(InputList, OnlyAPadAmongTheDevicesCounts) {
  device("event0", "0 0 fffffffffffffffe ffffffffffffffff", "0");  // keyboard
  device("event1", "70000 0 0 0 0", "3");                          // mouse
  device("mouse0");
  EXPECT_FALSE(pad::padDevicePresent(root.string()));
  device("event7", "7fff000000000000 0 0 0 0", "3003f");
  EXPECT_TRUE(pad::padDevicePresent(root.string()));
}

TEST_F(InputList, AJoystickNodeIsAPadAndAnUnreadableListMayHideOne) {
  EXPECT_FALSE(pad::padDevicePresent(root.string()));
  device("js0");
  EXPECT_TRUE(pad::padDevicePresent(root.string()));
  // Where the list cannot be read, SDL is let look.
  EXPECT_TRUE(pad::padDevicePresent((root / "none").string()));
}

}  // namespace
}  // namespace tova::test
