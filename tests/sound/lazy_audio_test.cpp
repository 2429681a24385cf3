// The sound device is opened by the first piece or sound, not by the player's
// start-up commands.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/LazyAudio.h"

namespace tova::audio {
namespace {

TEST(LazyAudio, StopAndCloseBeforeAnyPieceLeaveTheDeviceClosed) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  LazyAudio audio;
  LazyMidi midi(audio);
  LazyWaves waves(audio);
  std::string reply = "x";
  EXPECT_EQ(midi.sendString("stop midifile ", reply, 15), FluidSequencer::kNotOpenCode);
  EXPECT_EQ(midi.sendString("close midifile", reply, 15), FluidSequencer::kNotOpenCode);
  EXPECT_EQ(midi.sendString("status midifile mode", reply, 15), FluidSequencer::kNotOpenCode);
  EXPECT_EQ(reply, "");
  EXPECT_FALSE(waves.play("", 0));
  EXPECT_FALSE(audio.started());

  // An open starts the stack, and from then on commands go to the sequencer.
  EXPECT_NE(midi.sendString("open /no/such/file.mid type sequencer alias midifile", reply, 15), 0);
  EXPECT_TRUE(audio.started());
  EXPECT_EQ(midi.sendString("status midifile mode", reply, 15), FluidSequencer::kNotOpenCode);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tova::audio
