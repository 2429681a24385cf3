#include "platform/audio/MixerWaves.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "core/DataFiles.h"
#include "core/Errors.h"

namespace tova::audio {

namespace {
// Every wave plays on this one mixer channel: a new sound replaces the old.
constexpr int kChannel = 0;
}  // namespace

MixerWaves::MixerWaves(AudioOutput& output) : output_(output) {}

MixerWaves::~MixerWaves() { stop(); }

bool MixerWaves::playing() const { return output_.isOpen() && chunk_ && Mix_Playing(kChannel) != 0; }

void MixerWaves::stop() {
  if (!output_.isOpen()) return;
  Mix_HaltChannel(kChannel);  // the channel has let go of the chunk when this returns
  if (chunk_) Mix_FreeChunk(chunk_);
  chunk_ = nullptr;
}

void MixerWaves::setVolume(int percent) {
  volume_ = percent;
  if (!output_.isOpen()) return;
  // The same loudness-like curve as the music's volume.
  const int p = std::clamp(percent, 0, 100);
  Mix_Volume(kChannel, MIX_MAX_VOLUME * p * p / 10000);
}

void MixerWaves::reopened() {
  if (volume_ >= 0) setVolume(volume_);
}

bool MixerWaves::play(const std::string& path, unsigned flags) {
  if (!output_.isOpen()) return false;
  if (path.empty()) {
    stop();
    return false;
  }
  if ((flags & snd::NoStop) && playing()) return false;
  stop();
  // Read through the data folder's reader (regular files only, within a
  // sound's size), then decoded from memory.
  std::string bytes;
  try {
    bytes = readRegularFile(path, FileKind::Wave);
  } catch (const RuntimeError&) {
    return false;
  }
  Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!chunk) return false;
  const bool async = flags & snd::Async;
  const int loops = async && (flags & snd::Loop) ? -1 : 0;
  if (Mix_PlayChannel(kChannel, chunk, loops) < 0) {
    Mix_FreeChunk(chunk);
    return false;
  }
  chunk_ = chunk;
  if (!async) {
    while (Mix_Playing(kChannel)) SDL_Delay(5);
  }
  return true;
}

}  // namespace tova::audio
