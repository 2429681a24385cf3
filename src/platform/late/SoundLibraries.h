#pragma once
// The sound libraries (SDL2, SDL2_mixer and FluidSynth, with the forty-odd
// libraries they bring: audio servers, codecs, window systems) are not linked
// into the reader's program: they are loaded the first time sound or a
// gamepad is wanted, on the thread that wants it. A story that plays nothing
// and a machine without a pad never load them, and the start does not wait
// for them. Tests and tools link them as usual; both ways answer the calls
// below.
#include <mutex>
#include <string>

namespace tova::late {

// Loads the libraries once; false (with the reason in `error`) when they
// cannot be loaded, and then the reader goes on without sound and pads.
// Safe from any thread.
bool loadSoundLibraries(std::string* error = nullptr);

// SDL's start and end of its parts (the game controllers on the window's
// thread, the audio on the sound thread) are not made for two threads at
// once: both take this lock around them.
inline std::mutex& sdlPartsLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace tova::late
