#pragma once
// The scenario and the pictures its header names, read and decoded on a
// thread of their own while the toolkit makes the window: the story's start
// then finds the file read, decoded and split into lines, and the header's
// pictures decoded, instead of doing it all after the window shows.
//
// What it hands out is what the files hold when it is taken: a file changed
// since the thread read it is not handed out, and the caller reads it
// itself. Nothing goes wrong on the thread: a missing, unreadable or broken
// file is simply not read ahead, and the caller's own read reports it as
// it always did.
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/EngineState.h"
#include "seam/Surface.h"

namespace tova {

class EarlyLoad {
 public:
  // Decodes the picture file at a file-system path, or throws.
  using Decoder = std::function<PicturePtr(const std::string& path)>;

  EarlyLoad() = default;
  ~EarlyLoad();  // waits for the thread
  EarlyLoad(const EarlyLoad&) = delete;
  EarlyLoad& operator=(const EarlyLoad&) = delete;

  // Starts reading the scenario at `scenario` (a path as the story writes
  // them, with "\"), and when it is one (its first line is "sn"), decoding
  // the pictures of its header with `decode` once decoding is allowed. Once
  // only: a second call does nothing.
  void start(Text scenario, Decoder decode);
  // The decoder may run from now on (the toolkit, whose decoders it uses,
  // is up). Until then the thread reads only the scenario.
  void allowDecoding();

  // The bytes of the scenario's first line (without its line end), all the
  // start looks at before it loads the lines, if read ahead from `scenario`
  // and unchanged since; null otherwise. Waits for the thread.
  const std::string* firstLine(const Text& scenario);
  // Its lines (as splitLines gives them), once, on the same terms; the first
  // line's bytes go with them.
  std::optional<std::vector<Text>> takeLines(const Text& scenario);
  // A header picture decoded ahead from `path` (a file-system path, as the
  // decoder was given it) and unchanged since, once; null otherwise.
  PicturePtr takePicture(const std::string& path);
  // Lets go of whatever was not taken.
  void drop();

  // What a file is, to tell whether it changed after it was read.
  struct FileId {
    unsigned long long device = 0, inode = 0;
    long long size = -1, seconds = 0, nanoseconds = 0;
    bool operator==(const FileId&) const = default;
  };

 private:
  void run(Text scenario, Decoder decode);
  void wait();

  // Waits until decoding is allowed; false when it never will be.
  bool decodingAllowed();

  std::thread thread_;
  bool started_ = false;
  std::mutex mu_;
  std::condition_variable allowed_;
  enum class Decoding { Waiting, Allowed, Cancelled } decoding_ = Decoding::Waiting;
  Text scenarioPath_;
  std::string scenarioFile_;  // the scenario's file-system path
  FileId scenarioId_;
  std::string firstLine_;
  std::optional<std::vector<Text>> lines_;
  struct Decoded {
    PicturePtr picture;
    FileId id;
  };
  std::map<std::string, Decoded> pictures_;
};

// The file names the header of a scenario lists as its pictures (lines as
// splitLines gives them), or none when the header is not as a scenario's.
std::vector<Text> headerPictureNames(const std::vector<Text>& lines);

}  // namespace tova
