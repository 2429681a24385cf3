// The one writer of the reader's files. See DataFiles.h for the rules; the
// reasons in short:
// - the temporary file is made with O_EXCL|O_NOFOLLOW under a random name, so
//   a link planted in the folder under a guessed name can never be written
//   through;
// - it is flushed before the rename and the folder after it, so a power cut
//   leaves the old file or the new one, never an empty one;
// - the writer holds a lock on its temporary file until it is renamed, so
//   the clean-up at start removes only what a killed reader left behind.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/DataFiles.h"
#include "core/Errors.h"

namespace tova {

namespace {

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

int numberFor(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EROFS: return err::PermissionDenied;
    case ENOSPC:
    case EDQUOT: return err::DiskFull;
    case EIO: return err::DeviceIo;
    case ENOENT:
    case ENOTDIR: return err::PathNotFound;
    case ENAMETOOLONG: return err::BadFileName;
    default: return err::PathAccess;
  }
}

[[noreturn]] void fail(int e, const std::string& path, const char* what) {
  throw RuntimeError(numberFor(e), path + " (" + what + ")");
}

// Sixteen letters from the kernel's random source: nobody can name the
// temporary file beforehand.
std::string randomName() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char raw[16];
  if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
    // No entropy yet (very early boot): the clock and the process still make
    // a name that is hard to guess, and O_EXCL keeps it safe anyway.
    auto seed = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<unsigned long long>(::getpid()) << 32);
    for (auto& b : raw) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string name(kTempPrefix);
  for (unsigned char b : raw) name.push_back(kLetters[b % (sizeof kLetters - 1)]);
  return name;
}

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  const std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = cut == 0 ? "/" : path.substr(0, cut);
    name = path.substr(cut + 1);
  }
}

void writeAll(int fd, std::string_view bytes, const std::string& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno == ENOSPC || errno == EDQUOT ? errno : EIO, path, "writing");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// What the target's place holds now: never replaced when it is a link or not
// a regular file, nor when the player made it read-only. Gives the mode the
// new file takes (the old file's, or the default less the umask).
struct Target {
  std::string name;
  mode_t mode = 0666;
  bool keepMode = false;
};

Target checkTarget(int dirFd, const std::string& path, const std::string& name) {
  Target t{name};
  struct stat sb;
  if (::fstatat(dirFd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(sb.st_mode)) throw RuntimeError(err::PathAccess, path + " (a link; not written through)");
    if (!S_ISREG(sb.st_mode)) throw RuntimeError(err::PathAccess, path + " (not a regular file)");
    // No write bit at all is read-only even for a user the system lets write.
    if ((sb.st_mode & 0222) == 0 || ::faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS) != 0)
      throw RuntimeError(err::PermissionDenied, path + " (read-only)");
    t.mode = sb.st_mode & 07777;
    t.keepMode = true;
  } else if (errno != ENOENT) {
    fail(errno, path, "looking at it");
  }
  return t;
}

// A temporary file of the folder holding `bytes`, flushed, locked by us until
// it is renamed or dropped.
struct Temporary {
  int dirFd = -1;
  std::string name;
  Fd file;
  bool renamed = false;
  ~Temporary() {
    if (!renamed && !name.empty()) ::unlinkat(dirFd, name.c_str(), 0);
  }
};

void writeTemporary(Temporary& tmp, int dirFd, const Target& target, std::string_view bytes, const std::string& path) {
  tmp.dirFd = dirFd;
  for (int attempt = 0; attempt < 32 && tmp.file.fd < 0; ++attempt) {
    const std::string name = randomName();
    tmp.file.fd = ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (tmp.file.fd >= 0) tmp.name = name;
    else if (errno != EEXIST) fail(errno, path, "making the temporary file");
  }
  if (tmp.file.fd < 0) throw RuntimeError(err::PathAccess, path + " (no free temporary name)");
  ::flock(tmp.file.fd, LOCK_EX | LOCK_NB);  // ours alone; tells the clean-up it is in use
  if (target.keepMode) ::fchmod(tmp.file.fd, target.mode);
  writeAll(tmp.file.fd, bytes, path);
  if (::fsync(tmp.file.fd) != 0) fail(errno == ENOSPC || errno == EDQUOT ? errno : EIO, path, "flushing");
}

void renameInto(Temporary& tmp, const std::string& name, const std::string& path) {
  if (::renameat(tmp.dirFd, tmp.name.c_str(), tmp.dirFd, name.c_str()) != 0) fail(errno, path, "renaming");
  tmp.renamed = true;
}

// A plain name of the folder: no separator, not "." or "..".
bool plainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

void writeFileAtomicallyTo(const std::string& path, std::string_view bytes) {
  std::string folder, name;
  splitPath(path, folder, name);
  if (!plainName(name)) throw RuntimeError(err::BadFileName, path);

  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) fail(errno, path, "opening its folder");
  const Target target = checkTarget(dir.fd, path, name);
  Temporary tmp;
  writeTemporary(tmp, dir.fd, target, bytes, path);
  renameInto(tmp, name, path);
  // The rename is kept on disk once the folder is flushed. A file system that
  // cannot flush a folder (EINVAL) keeps renames in order anyway.
  ::fsync(dir.fd);
}

void writeFilesTogether(const std::vector<std::pair<std::string, std::string>>& pathsAndBytes) {
  if (pathsAndBytes.empty()) return;
  std::string folder, name;
  splitPath(pathsAndBytes.back().first, folder, name);
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) fail(errno, pathsAndBytes.back().first, "opening its folder");

  // Every target first: a refused one leaves all of them as they are.
  std::vector<Target> targets;
  for (const auto& [path, bytes] : pathsAndBytes) {
    std::string f, n;
    splitPath(path, f, n);
    if (!plainName(n) || f != folder) throw RuntimeError(err::BadFileName, path);
    targets.push_back(checkTarget(dir.fd, path, n));
  }
  std::vector<Temporary> temporaries(pathsAndBytes.size());
  std::string journal;
  for (std::size_t i = 0; i < pathsAndBytes.size(); ++i) {
    writeTemporary(temporaries[i], dir.fd, targets[i], pathsAndBytes[i].second, pathsAndBytes[i].first);
    journal += temporaries[i].name + "/" + targets[i].name + "\n";
  }
  // The commit: from here on the new files are the ones that count.
  const std::string journalName = std::string(kJournalPrefix) + targets.back().name;
  writeFileAtomicallyTo(folder + "/" + journalName, journal);
  for (std::size_t i = 0; i < pathsAndBytes.size(); ++i)
    renameInto(temporaries[i], targets[i].name, pathsAndBytes[i].first);
  ::fsync(dir.fd);
  ::unlinkat(dir.fd, journalName.c_str(), 0);
  ::fsync(dir.fd);
}

int finishInterruptedWrites(const std::string& folder) {
  Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return 0;
  DIR* d = ::fdopendir(::dup(dir.fd));
  if (!d) return 0;
  std::vector<std::string> journals;
  while (dirent* e = ::readdir(d)) {
    const std::string_view n(e->d_name);
    if (n.substr(0, kJournalPrefix.size()) == kJournalPrefix) journals.emplace_back(n);
  }
  ::closedir(d);
  int finished = 0;
  for (const std::string& journal : journals) {
    Fd f{::openat(dir.fd, journal.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat sb;
    if (f.fd < 0 || ::fstat(f.fd, &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_size > 4096) continue;
    std::string text(static_cast<std::size_t>(sb.st_size), '\0');
    if (::read(f.fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) continue;
    // Only renames of our own temporary files onto plain names of the
    // folder, each temporary file no writer holds any longer.
    bool busy = false;
    std::vector<std::pair<std::string, std::string>> renames;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string line = text.substr(at, end - at);
      at = end + 1;
      const std::size_t cut = line.find('/');
      if (cut == std::string::npos) continue;
      const std::string tmp = line.substr(0, cut), target = line.substr(cut + 1);
      if (tmp.compare(0, kTempPrefix.size(), kTempPrefix) != 0 || !plainName(tmp) || !plainName(target)) continue;
      Fd t{::openat(dir.fd, tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
      if (t.fd < 0) continue;  // renamed already
      if (::flock(t.fd, LOCK_EX | LOCK_NB) != 0) busy = true;
      renames.emplace_back(tmp, target);
    }
    if (busy) continue;  // its writer is still at work
    for (const auto& [tmp, target] : renames) ::renameat(dir.fd, tmp.c_str(), dir.fd, target.c_str());
    ::fsync(dir.fd);
    ::unlinkat(dir.fd, journal.c_str(), 0);
    ++finished;
  }
  if (finished) ::fsync(dir.fd);
  return finished;
}

void writeFileAtomically(std::u16string_view enginePath, std::string_view bytes) {
  writeFileAtomicallyTo(resolvePath(enginePath), bytes);
}

int removeStaleTemporaryFiles(const std::string& folder) {
  Fd dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return 0;
  DIR* d = ::fdopendir(::dup(dir.fd));
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string_view n(e->d_name);
    if (n.substr(0, kTempPrefix.size()) != kTempPrefix) continue;
    // Only regular files of our own pattern, never through a link; and only
    // when no writer holds them (a killed writer's lock went with it).
    Fd f{::openat(dir.fd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) continue;
    struct stat sb;
    if (::fstat(f.fd, &sb) != 0 || !S_ISREG(sb.st_mode)) continue;
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;
    if (::unlinkat(dir.fd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::take(const std::string& folder) {
  const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + std::string(kFolderLockName);
  Fd f{::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644)};
  if (f.fd < 0) return true;
  struct stat sb;
  if (::fstat(f.fd, &sb) != 0 || !S_ISREG(sb.st_mode)) return true;
  if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) {
    char buf[32] = {};
    const ssize_t n = ::pread(f.fd, buf, sizeof buf - 1, 0);
    holder_ = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
    return false;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  if (::ftruncate(f.fd, 0) == 0) {
    [[maybe_unused]] const ssize_t n = ::pwrite(f.fd, pid.data(), pid.size(), 0);
  }
  fd_ = f.fd;
  f.fd = -1;
  return true;
}

}  // namespace tova
