#include "core/EarlyLoad.h"

#include <sys/stat.h>

#include "core/DataFiles.h"
#include "core/Numbers.h"
#include "core/StartTrace.h"
#include "core/TextCodec.h"

namespace tova {

namespace {
EarlyLoad::FileId idOf(const std::string& path) {
  EarlyLoad::FileId id;
  struct stat sb;
  if (::stat(path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return id;
  id.device = sb.st_dev;
  id.inode = sb.st_ino;
  id.size = sb.st_size;
  id.seconds = sb.st_mtim.tv_sec;
  id.nanoseconds = sb.st_mtim.tv_nsec;
  return id;
}
}  // namespace

std::vector<Text> headerPictureNames(const std::vector<Text>& lines) {
  // Three lines, then three lists, each a count and that many names: music,
  // sounds, pictures.
  std::size_t at = 3;
  std::size_t count = 0;
  for (int list = 0; list < 3; ++list) {
    if (list > 0) at += count;
    if (at >= lines.size()) return {};
    try {
      const int32 n = toInt32(lines[at], false);
      count = n > 0 ? static_cast<std::size_t>(n) : 0;
    } catch (...) {
      return {};
    }
    ++at;
    if (count > lines.size() - at) return {};
  }
  return {lines.begin() + static_cast<std::ptrdiff_t>(at), lines.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

EarlyLoad::~EarlyLoad() { wait(); }

void EarlyLoad::allowDecoding() {
  {
    std::lock_guard<std::mutex> lock(mu_);
    if (decoding_ == Decoding::Waiting) decoding_ = Decoding::Allowed;
  }
  allowed_.notify_all();
}

bool EarlyLoad::decodingAllowed() {
  std::unique_lock<std::mutex> lock(mu_);
  allowed_.wait(lock, [this] { return decoding_ != Decoding::Waiting; });
  return decoding_ == Decoding::Allowed;
}

void EarlyLoad::start(Text scenario, Decoder decode) {
  if (started_) return;
  started_ = true;
  scenarioPath_ = scenario;
  thread_ = std::thread([this, scenario = std::move(scenario), decode = std::move(decode)] { run(scenario, decode); });
}

void EarlyLoad::run(Text scenario, Decoder decode) {
  try {
    const std::string file = resolvePath(scenario);
    const FileId id = idOf(file);
    if (id.size < 0) return;
    std::string bytes = readRegularFile(file, FileKind::Scenario);
    if (idOf(file) != id) return;  // changed while it was read
    // Each form let go as soon as the next is made: this runs while the
    // window is made, and their peaks would add up.
    std::string firstLine = bytes.substr(0, bytes.find_first_of("\r\n"));
    std::u16string text = decodeCp932(bytes);
    std::string().swap(bytes);
    std::vector<Text> lines = splitLines(text);
    std::u16string().swap(text);
    trace::mark("scenario read ahead");
    scenarioFile_ = file;
    scenarioId_ = id;
    firstLine_ = std::move(firstLine);
    lines_ = std::move(lines);
    if (lines_->empty() || (*lines_)[0] != u"sn" || !decode || !decodingAllowed()) return;

    const std::size_t cut = scenario.rfind(u'\\');
    const Text folder = cut == Text::npos ? Text() : scenario.substr(0, cut + 1);
    for (const Text& name : headerPictureNames(*lines_)) {
      const std::string path = resolvePath(folder + name);
      const FileId pictureId = idOf(path);
      if (pictureId.size < 0 || pictures_.count(path)) continue;
      try {
        PicturePtr picture = decode(path);
        if (picture && idOf(path) == pictureId) pictures_[path] = Decoded{std::move(picture), pictureId};
      } catch (...) {
        // Left for the story's own load to report.
      }
    }
    trace::mark("header pictures decoded ahead");
  } catch (...) {
    // Nothing read ahead: the story's start reads the file itself.
  }
}

void EarlyLoad::wait() {
  if (!thread_.joinable()) return;
  {
    // Whoever waits for the thread needs what it has now: pictures it was
    // not yet allowed to decode are left to the caller.
    std::lock_guard<std::mutex> lock(mu_);
    if (decoding_ == Decoding::Waiting) decoding_ = Decoding::Cancelled;
  }
  allowed_.notify_all();
  thread_.join();
}

const std::string* EarlyLoad::firstLine(const Text& scenario) {
  wait();
  if (!lines_ || scenario != scenarioPath_ || idOf(scenarioFile_) != scenarioId_) return nullptr;
  return &firstLine_;
}

std::optional<std::vector<Text>> EarlyLoad::takeLines(const Text& scenario) {
  if (!firstLine(scenario)) return std::nullopt;
  std::vector<Text> lines = std::move(*lines_);
  lines_.reset();
  std::string().swap(firstLine_);
  return lines;
}

PicturePtr EarlyLoad::takePicture(const std::string& path) {
  wait();
  auto it = pictures_.find(path);
  if (it == pictures_.end()) return nullptr;
  Decoded decoded = std::move(it->second);
  pictures_.erase(it);
  if (idOf(path) != decoded.id) return nullptr;
  return decoded.picture;
}

void EarlyLoad::drop() {
  wait();
  lines_.reset();
  std::string().swap(firstLine_);
  pictures_.clear();
}

}  // namespace tova
