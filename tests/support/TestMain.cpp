// Engine tests draw on real surfaces, which need a Qt GUI application (a
// widgets one, for the message-box tests); the offscreen platform keeps them
// off any display.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
