#include "platform/qt/PadScript.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <sstream>
#include <unistd.h>

#include "platform/pad/SdlGamepads.h"
#include "platform/qt/PadRouter.h"

namespace tova::qtp {

namespace {
const std::map<std::string, int>& buttons() {
  static const std::map<std::string, int> m{
      {"a", SDL_CONTROLLER_BUTTON_A},
      {"b", SDL_CONTROLLER_BUTTON_B},
      {"x", SDL_CONTROLLER_BUTTON_X},
      {"y", SDL_CONTROLLER_BUTTON_Y},
      {"back", SDL_CONTROLLER_BUTTON_BACK},
      {"start", SDL_CONTROLLER_BUTTON_START},
      {"lb", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
      {"rb", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
      {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
      {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
      {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
  };
  return m;
}
const std::map<std::string, int>& axes() {
  static const std::map<std::string, int> m{
      {"leftx", SDL_CONTROLLER_AXIS_LEFTX},        {"lefty", SDL_CONTROLLER_AXIS_LEFTY},
      {"rightx", SDL_CONTROLLER_AXIS_RIGHTX},      {"righty", SDL_CONTROLLER_AXIS_RIGHTY},
      {"lt", SDL_CONTROLLER_AXIS_TRIGGERLEFT},     {"rt", SDL_CONTROLLER_AXIS_TRIGGERRIGHT},
  };
  return m;
}
}  // namespace

PadScript::PadScript(pad::SdlGamepads& pads, PadRouter& router) : pads_(pads), router_(router) {
  wait_.setSingleShot(true);
  connect(&wait_, &QTimer::timeout, this, [this] { runLines(); });
  const char* path = std::getenv("TOVALUNE_PAD_SCRIPT");
  if (!path || !*path) return;
  // Read and write: a FIFO opened so never reaches its end when the test
  // closes its side between lines.
  fd_ = ::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) fd_ = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    std::fprintf(stderr, "tovalune: the pad script %s cannot be read\n", path);
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readMore(); });
  // What is there already runs now, before the window starts: a pad
  // attached first is present at the start, as a pad plugged in before.
  readMore();
}

PadScript::~PadScript() {
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

void PadScript::readMore() {
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(fd_, buf, sizeof buf)) > 0) partial_.append(buf, static_cast<std::size_t>(n));
  // A plain file is read once to its end.
  if (n == 0) notifier_->setEnabled(false);
  std::size_t nl;
  while ((nl = partial_.find('\n')) != std::string::npos) {
    lines_.push_back(partial_.substr(0, nl));
    partial_.erase(0, nl + 1);
  }
  if (!wait_.isActive()) runLines();
}

void PadScript::runLines() {
  while (!lines_.empty()) {
    const std::string line = lines_.front();
    lines_.pop_front();
    if (!runLine(line)) return;
  }
}

bool PadScript::runLine(const std::string& line) {
  std::istringstream in(line);
  std::string verb;
  if (!(in >> verb) || verb[0] == '#') return true;
  auto bad = [&] {
    std::fprintf(stderr, "tovalune: pad script: cannot read \"%s\"\n", line.c_str());
    return true;
  };
  if (verb == "wait") {
    int ms = 0;
    if (!(in >> ms) || ms < 0) return bad();
    wait_.start(ms);
    return false;
  }
  if (verb == "attach") {
    std::string name;
    std::getline(in >> std::ws, name);
    if (pads_.attachVirtual(name.empty() ? "tovalune scripted pad" : name) < 0)
      std::fprintf(stderr, "tovalune: pad script: no virtual pad: %s\n", pads_.error().c_str());
  } else if (verb == "detach") {
    int n = 0;
    if (!(in >> n)) return bad();
    pads_.detachVirtual(n);
  } else if (verb == "press" || verb == "release" || verb == "tap") {
    std::string name;
    int n = 0;
    if (!(in >> name)) return bad();
    in >> n;
    auto set = [&](bool down) {
      if (name == "lt" || name == "rt")
        pads_.setVirtualAxis(n, axes().at(name), down ? 32767 : 0);
      else
        pads_.setVirtualButton(n, buttons().at(name), down);
      router_.pumpNow();
    };
    if (!buttons().count(name) && name != "lt" && name != "rt") return bad();
    if (verb != "release") set(true);
    if (verb != "press") set(false);
    return true;
  } else if (verb == "axis") {
    std::string name;
    int value = 0, n = 0;
    if (!(in >> name >> value) || !axes().count(name)) return bad();
    in >> n;
    pads_.setVirtualAxis(n, axes().at(name), value);
  } else {
    return bad();
  }
  router_.pumpNow();
  return true;
}

}  // namespace tova::qtp
