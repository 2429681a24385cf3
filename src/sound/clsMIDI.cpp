#include "sound/clsMIDI.h"

#include <cctype>
#include <cstdlib>

#include "core/DataFiles.h"
#include "core/TextCodec.h"

namespace tova {

namespace {
constexpr int kReplyLimit = 15;

Text ascii(const std::string& s) {
  Text out;
  for (unsigned char c : s) out.push_back(static_cast<char16_t>(c));
  return out;
}

// The path that goes into the open command. Windows gave the file's short
// form, which never holds a blank; Linux has none, so a path with blanks is
// put in double quotes for the sequencer to read as one word. A file that
// does not exist has no short form: the text is empty and the open fails.
std::string shortPathOf(const Text& name) {
  if (name.empty() || !fileExists(name)) return {};
  std::string path = resolvePath(name);
  if (path.find_first_of(" \t") != std::string::npos) path = "\"" + path + "\"";
  return path;
}
}  // namespace

clsMIDI::clsMIDI(MidiDevice& device) : device_(device) {
  send("stop midifile ");
  send("close midifile");
}

clsMIDI::~clsMIDI() {
  send("stop midifile ");
  send("close midifile");
}

int clsMIDI::send(const std::string& command) {
  std::string ignored;
  lastResult_ = device_.sendString(command, ignored, 0);
  return lastResult_;
}

std::string clsMIDI::query(const std::string& command, std::string buffer) {
  lastResult_ = device_.sendString(command, buffer, kReplyLimit);
  return buffer.substr(0, buffer.find('\0'));
}

void clsMIDI::FileName(const Text& NewFileName) {
  fileName_ = NewFileName;
  shortPath_ = shortPathOf(NewFileName);
  send("stop midifile ");
  send("close midifile");
  send("open " + shortPath_ + " type sequencer alias midifile");
  send("set midifile time format milliseconds");
}

void clsMIDI::Play() {
  send("STOP MIDIFILE ");
  send("play midifile");
  loopFlag_ = 0;
}

void clsMIDI::StopM() {
  send("stop midifile ");
  loopFlag_ = 0;
}

Text clsMIDI::Position() {
  reply_ = query("status midifile position", std::string(16, '\0'));
  return ascii(reply_);
}

void clsMIDI::Position(const Text& NewPosition) { send("seek midifile to " + toUtf8(NewPosition)); }

int32 clsMIDI::Length() {
  reply_ = query("status midifile length", std::string(16, '\0'));
  // Nothing open gives no number: the length is then 0.
  return static_cast<int32>(std::strtol(reply_.c_str(), nullptr, 10));
}

Text clsMIDI::Mode() {
  reply_ = query("status midifile mode", std::string(16, '\0'));
  for (char& c : reply_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ascii(reply_);
}

void clsMIDI::Pause() { send("pause midifile "); }

void clsMIDI::ResumeM() { send("resume midifile "); }

void clsMIDI::PlayLoop() {
  send("stop midifile ");
  send("play midifile from 0");
  loopFlag_ = -1;
}

void clsMIDI::PollLoop() {
  // Once Play or StopM has disarmed the loop, the polling has nothing left
  // to restart, so it sends nothing more.
  if (loopFlag_ != -1) return;
  reply_ = query("status midifile mode", std::string(16, ' '));
  std::string head = reply_.substr(0, 7);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (head == "STOPPED" && loopFlag_ == -1) send("play midifile from 0");
}

}  // namespace tova
