// The saving reader for scripts/kill-test.sh: the engine on the fake platform,
// started in the current directory (which holds tova_data/) as the program
// starts, then one of the reader's own save paths again and again.
//
//   tova_save_driver start          the start only (a new run after a kill)
//   tova_save_driver expect KIND    saves variant 0, 1, then 0 again, copying
//                                   each file after each save to
//                                   expected/<file>.<variant>
//   tova_save_driver save KIND      prints "saving", then saves variant 1, 0,
//                                   1, ... until killed
//
// A KIND is a row of the table below: the files it writes (relative to the
// current directory) and how the engine is brought to variant 0 or 1 of them
// and saves. Every other file the reader saves is one more row.
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Engine.h"
#include "platform/fake/FakePlatform.h"

namespace {

using namespace tova;
namespace fs = std::filesystem;

struct SavedFiles {
  const char* kind;
  std::vector<std::string> files;
  std::function<void(Engine&, int variant)> save;
};

const SavedFiles kKinds[] = {
    // The read marks: every line marked in one variant, every third in the other.
    {"readmarks",
     {"tova_data/Rech.dat"},
     [](Engine& e, int variant) {
       for (long i = 1; i <= 2000; ++i) e.st.ReadMarks(i) = variant == 0 ? 1 : (i % 3 == 0);
       e.Save_Readcheck();
     }},
    // The player's settings (the script points XDG_CONFIG_HOME into the folder).
    {"settings",
     {"config/tovalune/settings.conf"},
     [](Engine& e, int variant) {
       e.settings.setInt("speed", variant);
       e.settings.set("note", std::string(static_cast<std::size_t>(100 + variant * 900), variant ? 'b' : 'a'));
       if (!e.settings.save()) throw std::runtime_error("settings not saved");
     }},
};

const SavedFiles* kindNamed(const char* name) {
  for (const SavedFiles& k : kKinds)
    if (std::strcmp(k.kind, name) == 0) return &k;
  return nullptr;
}

int usage() {
  std::fprintf(stderr, "usage: tova_save_driver start | expect KIND | save KIND\n  kinds:");
  for (const SavedFiles& k : kKinds) std::fprintf(stderr, " %s", k.kind);
  std::fprintf(stderr, "\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  const SavedFiles* kind = nullptr;
  if (mode != "start") {
    if (argc < 3 || !(kind = kindNamed(argv[2]))) return usage();
  }
  QGuiApplication app(argc, argv);
  fake::FakePlatform pf;
  Engine engine(pf.platform);
  engine.settings = Settings(Settings::defaultPath());
  engine.settings.load();
  engine.dispatch(EventKind::Input, [&] { engine.Form_Load(); });
  engine.dispatch(EventKind::Timer, [&] { engine.Timer2_Timer(); });
  if (engine.ended()) {
    std::fprintf(stderr, "tova_save_driver: the reader ended at its start\n");
    return 1;
  }
  if (mode == "start") return 0;

  auto save = [&](int variant) {
    try {
      kind->save(engine, variant);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "tova_save_driver: saving %s failed: %s\n", kind->kind, e.what());
      std::exit(1);
    }
  };
  if (mode == "expect") {
    fs::create_directories("expected");
    for (int variant : {0, 1, 0}) {
      save(variant);
      for (const std::string& f : kind->files)
        fs::copy_file(f, "expected/" + fs::path(f).filename().string() + "." + std::to_string(variant),
                      fs::copy_options::overwrite_existing);
    }
    return 0;
  }
  if (mode == "save") {
    std::printf("saving\n");
    std::fflush(stdout);
    for (int n = 1;; ++n) save(n % 2);
  }
  return usage();
}
