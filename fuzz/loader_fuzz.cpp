// The scenario loader over any file: the header with its three lists, the
// body with its chapter and numbered labels. A bad file is a run-time error
// (or the duplicate-label box and the end); nothing else may escape.
#include "FuzzHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tova;
  static std::unique_ptr<Engine> engine = fuzz::makeEngine();
  engine->st = EngineState{};
  fuzz::resetPlatform();
  Text path = fuzz::writeDataFile("tovalune.dat", fuzz::bytesOf(data, size));
  Bounded<int32, 30> kstart;
  Bounded<Text, 30> kname;
  int32 chapters = 0;
  try {
    engine->MainLoad(path, kstart, kname, chapters);
  } catch (const RuntimeError&) {
  } catch (const ProgramEnd&) {
  }
  return 0;
}
