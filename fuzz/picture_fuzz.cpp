// A picture file of any content, decoded as the picture commands do (by
// content, whatever the name) and put on an auto-sizing picture slot.
#include "FuzzHarness.h"
#include "core/DataFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tova;
  static std::unique_ptr<Surface> slot = [] {
    auto s = fuzz::fakePlatform().graphics.createSurface("imag(1)");
    s->setAutoSize(true);
    s->setKeepsDrawing(true);
    return s;
  }();
  const Text path = fuzz::writeDataFile("picture.bmp", fuzz::bytesOf(data, size));
  try {
    PicturePtr picture = fuzz::fakePlatform().graphics.loadPicture(resolvePath(path));
    slot->setPicture(picture);
    slot->blt(0, 0, 24, 24, *slot, 1, 1, RasterOp::Copy);
  } catch (const RuntimeError&) {
  }
  return 0;
}
