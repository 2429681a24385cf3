#pragma once
// The shared part of every fuzz target (libFuzzer, built with -DTOVA_FUZZ=ON
// by clang). A target is one file fuzz/<name>_fuzz.cpp that defines
//
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
//
// and uses what is here; CMake makes it the executable fuzz_<name>, and
// scripts/fuzz.sh <name> SECONDS runs it on fuzz/corpus/<name> (seeds from
// fuzz/seeds/<name>, when that folder exists, and from the demo story).
//
// The harness sets up once per process: an offscreen Qt application, a
// scratch data folder (the current directory holds tova_data/, with copies of
// the demo story's pictures, music and sounds), and the fake platform: a
// virtual clock, scripted boxes, fonts looked up once and decoded pictures
// kept by path, so an engine costs little to make per input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Engine.h"
#include "platform/fake/FakePlatform.h"

namespace tova::fuzz {

// The input as bytes.
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The scratch folder: the current directory, holding tova_data/.
const std::filesystem::path& dataFolder();
// Writes tova_data/<name> (truncating); returns the path as the engine writes
// it, for readFileBytes and the loaders.
std::u16string writeDataFile(const std::string& name, std::string_view bytes);

// The names of the demo story's pictures, MIDI files and waves copied into the
// scratch folder (for a scenario header that names real files).
const std::vector<std::string>& demoPictures();
const std::vector<std::string>& demoMidi();
const std::vector<std::string>& demoWaves();

// The fake platform shared by every input, with the picture cache in its
// graphics. Between inputs the clock, boxes, window and records are put back.
fake::FakePlatform& fakePlatform();
Platform& platform();
void resetPlatform();

// A fresh engine on the shared platform (the surfaces are made anew; fonts and
// pictures come from the caches).
std::unique_ptr<Engine> makeEngine();

// The data folder as the harness made it: files an input left (read marks,
// bookmarks, temporary files) are removed, and the files a story may rewrite
// (the endings record) get their first content back.
void restoreDataFolder();

}  // namespace tova::fuzz
