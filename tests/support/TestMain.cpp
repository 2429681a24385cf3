// Engine tests draw on real surfaces, which need a Qt application; the
// offscreen platform keeps them off any display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);  // widgets too: the main window has its tests
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
