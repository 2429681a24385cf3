// The sound libraries of the reader's program, loaded when first wanted.
// Each function of theirs that the reader calls has a stand-in of the same
// name (LateSoundSymbols.cpp) that looks the real one up here on its first
// call.
#include "platform/late/LateSoundLibraries.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/late/SoundLibraries.h"

namespace tova::late {

namespace {

// The libraries by the names (sonames) the build was made against.
struct Library {
  const char* soname;
  const char* prefixes[3];  // the functions it holds
  void* handle = nullptr;
};

struct Loaded {
  bool ok = false;
  std::string error;
  // SDL first: the mixer and FluidSynth find it loaded.
  Library libraries[3] = {
      {TOVA_SDL2_SONAME, {"SDL_", nullptr, nullptr}},
      {TOVA_SDL2_MIXER_SONAME, {"Mix_", nullptr, nullptr}},
      {TOVA_FLUIDSYNTH_SONAME, {"fluid_", "new_fluid_", "delete_fluid_"}},
  };
};

Loaded& loaded() {
  // Made once, by the first thread that asks; the others wait for it.
  static Loaded* once = [] {
    auto* l = new Loaded;  // kept to the exit: the stand-ins point into the libraries
    for (Library& lib : l->libraries) {
      lib.handle = dlopen(lib.soname, RTLD_NOW | RTLD_LOCAL);
      if (!lib.handle) {
        const char* why = dlerror();
        l->error = why ? why : lib.soname;
        return l;
      }
    }
    l->ok = true;
    return l;
  }();
  return *once;
}

}  // namespace

bool loadSoundLibraries(std::string* error) {
  const Loaded& l = loaded();
  if (!l.ok && error) *error = "the sound libraries could not be loaded: " + l.error;
  return l.ok;
}

void* soundSymbol(const char* name) {
  Loaded& l = loaded();
  if (l.ok) {
    for (Library& lib : l.libraries) {
      for (const char* prefix : lib.prefixes) {
        if (!prefix || std::strncmp(name, prefix, std::strlen(prefix)) != 0) continue;
        if (void* fn = dlsym(lib.handle, name)) return fn;
      }
    }
  }
  // Every caller asks loadSoundLibraries() first and goes without sound
  // when it fails; a function missing from a library that did load means a
  // library older than the one the reader was built for.
  std::fprintf(stderr, "tovalune: %s is not in the sound libraries (%s)\n", name,
               l.ok ? "a library older than the one tovalune was built with?" : l.error.c_str());
  std::abort();
}

}  // namespace tova::late
