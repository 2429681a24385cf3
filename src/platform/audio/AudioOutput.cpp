#include "platform/audio/AudioOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdio>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/late/SoundLibraries.h"

namespace tova::audio {

namespace {
constexpr int kRate = 44100;
constexpr int kChunkFrames = 1024;  // about 23 ms: short enough for a wave to start promptly

struct Hook {
  MusicSource* source = nullptr;
  int channels = 2;
  std::vector<std::int16_t> scratch;  // stereo frames when the device is not stereo
};
Hook gHook;

void renderMusic(void* data, Uint8* stream, int bytes) {
  auto& hook = *static_cast<Hook*>(data);
  auto* out = reinterpret_cast<std::int16_t*>(stream);
  const int frames = bytes / static_cast<int>(sizeof(std::int16_t)) / hook.channels;
  if (hook.channels == 2) {
    hook.source->render(out, frames);
    return;
  }
  hook.scratch.resize(static_cast<std::size_t>(frames) * 2);
  hook.source->render(hook.scratch.data(), frames);
  for (int f = 0; f < frames; ++f) {
    const int l = hook.scratch[2 * f], r = hook.scratch[2 * f + 1];
    std::int16_t* frame = out + f * hook.channels;
    if (hook.channels == 1) {
      frame[0] = static_cast<std::int16_t>((l + r) / 2);
    } else {
      frame[0] = static_cast<std::int16_t>(l);
      frame[1] = static_cast<std::int16_t>(r);
      for (int c = 2; c < hook.channels; ++c) frame[c] = 0;
    }
  }
}
}  // namespace

AudioOutput::AudioOutput() {
  // SDL must leave the program's own signal handling alone (it would turn
  // SIGINT and SIGTERM into events nobody reads).
  {
    std::lock_guard<std::mutex> parts(late::sdlPartsLock());
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  }
  if (tryOpen()) return;
  static bool told = false;
  if (!told) {
    told = true;
    std::fprintf(stderr, "tovalune: no sound device (%s); music and sounds stay silent\n", SDL_GetError());
  }
  {
    std::lock_guard<std::mutex> parts(late::sdlPartsLock());
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  }
  if (!tryOpen()) std::fprintf(stderr, "tovalune: no silent sound device either (%s)\n", SDL_GetError());
}

// SDL's start and end of its audio part, under the lock the game
// controllers' start takes too.
bool AudioOutput::startAudio() {
  std::lock_guard<std::mutex> parts(late::sdlPartsLock());
  return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void AudioOutput::quitAudio() {
  std::lock_guard<std::mutex> parts(late::sdlPartsLock());
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::tryOpen() {
  if (!startAudio()) return false;
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kChunkFrames) != 0) {
    quitAudio();
    return false;
  }
  Uint16 format = 0;
  Mix_QuerySpec(&rate_, &format, &channels_);
  if (format != AUDIO_S16SYS || channels_ < 1) {
    // The mixer was asked for 16-bit samples and allowed to change only the
    // rate and the channels; anything else is a device this code cannot feed.
    Mix_CloseAudio();
    quitAudio();
    SDL_SetError("unexpected sample format");
    return false;
  }
  open_ = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  silentDevice_ = driver && std::string_view(driver) == "dummy";
  return true;
}

AudioOutput::~AudioOutput() {
  if (!open_) return;
  setMusic(nullptr);
  close();
}

void AudioOutput::close() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  quitAudio();
  open_ = false;
}

void AudioOutput::rest() {
  if (!open_ || resting_) return;
  Mix_HookMusic(nullptr, nullptr);
  close();
  resting_ = true;
}

void AudioOutput::wake() {
  if (!resting_) return;
  resting_ = false;
  // The device it had: the driver chosen at the start (the silent one
  // included) is asked again.
  if (!tryOpen()) {
    std::fprintf(stderr, "tovalune: the sound device could not be opened again (%s)\n", SDL_GetError());
    return;
  }
  setMusic(music_);
}

void AudioOutput::setMusic(MusicSource* source) {
  music_ = source;
  if (!open_) return;
  // Mix_HookMusic holds the audio lock while it swaps, so once it returns the
  // audio thread no longer runs the previous source.
  Mix_HookMusic(nullptr, nullptr);
  if (!source) return;
  gHook.source = source;
  gHook.channels = channels_;
  gHook.scratch.reserve(static_cast<std::size_t>(kChunkFrames) * 2);
  Mix_HookMusic(renderMusic, &gHook);
}

}  // namespace tova::audio
