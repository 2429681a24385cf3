// The sound device is opened by the first piece or sound, not by the player's
// start-up commands.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/audio/LazyAudio.h"
#include "support/Harness.h"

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

TEST(LazyAudio, AFifoOrADeviceNamedAsMusicOrSoundIsAMissingFile) {
  // Opening a FIFO for reading blocked until a writer came; /dev/zero never
  // ended. Both now fail the one command at once.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  test::DataFolder folder;
  const std::string fifo = (folder.data() / "music.mid").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", folder.data() / "sound.wav");
  LazyAudio audio;
  LazyMidi midi(audio);
  LazyWaves waves(audio);
  std::string reply;
  for (const std::string& path : {fifo, (folder.data() / "sound.wav").string(), folder.data().string()}) {
    SCOPED_TRACE(path);
    EXPECT_NE(midi.sendString("open " + path + " type sequencer alias midifile", reply, 15), 0);
    EXPECT_EQ(midi.sendString("status midifile mode", reply, 15), FluidSequencer::kNotOpenCode);
    EXPECT_FALSE(waves.play(path, snd::Async));
  }
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
}  // namespace tova::audio
