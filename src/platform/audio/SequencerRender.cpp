// The audio thread's side of the sequencer: the piece's events sent to the
// synthesizer at their sample, the synthesizer brought to a position, and the
// music scaled and limited on its way to the mixer.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/FluidSequencer.h"
#include "platform/audio/SequencerState.h"

namespace tova::audio {

namespace {

void send(fluid_synth_t* synth, const MidiEvent& e, const MidiSong& song) {
  const int ch = e.status & 0x0F;
  switch (e.status & 0xF0) {
    case 0x80:
      fluid_synth_noteoff(synth, ch, e.data1);
      break;
    case 0x90:
      if (e.data2)
        fluid_synth_noteon(synth, ch, e.data1, e.data2);
      else
        fluid_synth_noteoff(synth, ch, e.data1);
      break;
    case 0xA0:
      fluid_synth_key_pressure(synth, ch, e.data1, e.data2);
      break;
    case 0xB0:
      fluid_synth_cc(synth, ch, e.data1, e.data2);
      break;
    case 0xC0:
      fluid_synth_program_change(synth, ch, e.data1);
      break;
    case 0xD0:
      fluid_synth_channel_pressure(synth, ch, e.data1);
      break;
    case 0xE0:
      fluid_synth_pitch_bend(synth, ch, e.data1 | (e.data2 << 7));
      break;
    case 0xF0: {
      const std::string& m = song.sysex[e.sysex];
      if (isResetMessage(m))
        fluid_synth_system_reset(synth);
      else
        fluid_synth_sysex(synth, m.data(), static_cast<int>(m.size()), nullptr, nullptr, nullptr, 0);
      break;
    }
    default:
      break;
  }
}

// The synthesizer as the piece left it at a.posMs: every program,
// controller, bend and system message before it in force, no note sounding.
void replayTo(fluid_synth_t* synth, AudioSide& a) {
  fluid_synth_all_sounds_off(synth, -1);
  fluid_synth_system_reset(synth);
  const MidiSong& song = a.loaded->song;
  a.next = 0;
  while (a.next < song.events.size() && song.events[a.next].ms < a.posMs) {
    const MidiEvent& e = song.events[a.next++];
    const int kind = e.status & 0xF0;
    if (kind != 0x80 && kind != 0x90 && kind != 0xA0) send(synth, e, song);
  }
}

}  // namespace

void FluidSequencer::render(std::int16_t* stereo, int frames) {
  Impl& s = *impl_;
  AudioSide& a = s.audio;
  std::shared_ptr<LoadedSong> loaded;
  PieceState state = PieceState::Stopped;
  double posMs = 0;
  std::uint64_t version = 0, jumps = 0;
  {
    std::lock_guard<std::mutex> lock(s.mu);
    if (s.piece) {
      loaded = s.piece->loaded;
      state = s.piece->state;
      posMs = s.piece->posMs;
    }
    version = s.version;
    jumps = s.jumps;
  }
  fluid_synth_t* synth = s.loader.synth();
  const int rate = synth ? s.loader.sampleRate() : s.rate.load();

  if (loaded != a.loaded || jumps != a.jumps) {
    a.loaded = loaded;
    a.jumps = jumps;
    a.posMs = posMs;
    a.synced = false;
    if (synth && a.sounding) fluid_synth_all_sounds_off(synth, -1);
    a.sounding = false;
  } else if (state != PieceState::Playing) {
    a.posMs = posMs;
  }
  // Until the SoundFont and the piece's instruments are in, the piece runs
  // on silently; then the synthesizer joins it where it has got to.
  if (loaded && !a.synced && synth && loaded->ready) {
    replayTo(synth, a);
    a.synced = true;
  }
  if (frames <= 0) return;

  a.left.resize(static_cast<std::size_t>(frames));
  a.right.resize(static_cast<std::size_t>(frames));
  const bool playing = loaded && state == PieceState::Playing;
  if (!playing && a.sounding) {
    if (synth) fluid_synth_all_sounds_off(synth, -1);
    a.sounding = false;
  }
  // Nothing plays, and the last voice's echo (the reverb's tail) died away
  // seconds ago: the synthesizer would only compute silence.
  if (!playing && (!synth || fluid_synth_get_active_voice_count(synth) == 0)) {
    if (a.quietFrames >= static_cast<long>(rate) * s.echoMs.load() / 1000) {
      a.limiter.silence(frames, stereo);
      s.silent.store(true);
      return;
    }
    a.quietFrames += frames;
  } else {
    a.quietFrames = 0;
  }
  s.silent.store(false);
  bool ended = false;
  int done = 0;
  while (done < frames) {
    int chunk = frames - done;
    if (playing && !ended) {
      const MidiSong& song = loaded->song;
      const auto& ev = song.events;
      if (a.synced) {
        a.sounding = true;
        while (a.next < ev.size() && ev[a.next].ms <= a.posMs + kEpsilonMs) send(synth, ev[a.next++], song);
      }
      const bool allSent = !a.synced || a.next >= ev.size();
      if (allSent && a.posMs + kEpsilonMs >= loaded->lengthMs) {
        // The last event has played: the piece has ended, at its length.
        ended = true;
        a.posMs = loaded->lengthMs;
      } else {
        const double until = a.synced && a.next < ev.size() ? ev[a.next].ms : loaded->lengthMs;
        const double toEvent = std::ceil((until - a.posMs) * rate / 1000.0 - 1e-9);
        chunk = static_cast<int>(std::clamp(toEvent, 1.0, static_cast<double>(chunk)));
      }
    }
    float* l = a.left.data() + done;
    float* r = a.right.data() + done;
    if (synth) {
      fluid_synth_write_float(synth, chunk, l, 0, 1, r, 0, 1);
    } else {
      std::fill(l, l + chunk, 0.0f);
      std::fill(r, r + chunk, 0.0f);
    }
    if (playing && !ended) a.posMs += chunk * 1000.0 / rate;
    done += chunk;
  }
  a.limiter.process(a.left.data(), a.right.data(), frames, s.volume.load(), stereo);

  if (!playing) return;
  std::lock_guard<std::mutex> lock(s.mu);
  // A command that came in meanwhile has the last word.
  if (s.version != version || !s.piece) return;
  s.piece->posMs = a.posMs;
  if (ended) {
    s.piece->state = PieceState::Stopped;
    s.changed(false);
  }
}

}  // namespace tova::audio
