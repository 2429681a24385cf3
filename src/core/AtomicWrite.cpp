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
#include <chrono>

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

}  // namespace

void writeFileAtomicallyTo(const std::string& path, std::string_view bytes) {
  std::string folder, name;
  splitPath(path, folder, name);
  if (name.empty() || name == "." || name == "..") throw RuntimeError(err::BadFileName, path);

  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) fail(errno, path, "opening its folder");

  // The file that is there now: never replaced when it is a link or not a
  // regular file, nor when the player made it read-only.
  mode_t mode = 0666;  // less the umask, for a new file
  bool keepMode = false;
  struct stat sb;
  if (::fstatat(dir.fd, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(sb.st_mode)) throw RuntimeError(err::PathAccess, path + " (a link; not written through)");
    if (!S_ISREG(sb.st_mode)) throw RuntimeError(err::PathAccess, path + " (not a regular file)");
    // No write bit at all is read-only even for a user the system lets write.
    if ((sb.st_mode & 0222) == 0 || ::faccessat(dir.fd, name.c_str(), W_OK, AT_EACCESS) != 0)
      throw RuntimeError(err::PermissionDenied, path + " (read-only)");
    mode = sb.st_mode & 07777;
    keepMode = true;
  } else if (errno != ENOENT) {
    fail(errno, path, "looking at it");
  }

  std::string tmp;
  Fd out;
  for (int attempt = 0; attempt < 32 && out.fd < 0; ++attempt) {
    tmp = randomName();
    out.fd = ::openat(dir.fd, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out.fd < 0 && errno != EEXIST) fail(errno, path, "making the temporary file");
  }
  if (out.fd < 0) throw RuntimeError(err::PathAccess, path + " (no free temporary name)");
  ::flock(out.fd, LOCK_EX | LOCK_NB);  // ours alone; tells the clean-up it is in use

  auto dropTemporary = [&] { ::unlinkat(dir.fd, tmp.c_str(), 0); };
  try {
    if (keepMode) ::fchmod(out.fd, mode);
    writeAll(out.fd, bytes, path);
    if (::fsync(out.fd) != 0) fail(errno == ENOSPC || errno == EDQUOT ? errno : EIO, path, "flushing");
    if (::renameat(dir.fd, tmp.c_str(), dir.fd, name.c_str()) != 0) fail(errno, path, "renaming");
  } catch (...) {
    dropTemporary();
    throw;
  }
  // The rename is kept on disk once the folder is flushed. A file system that
  // cannot flush a folder (EINVAL) keeps renames in order anyway.
  ::fsync(dir.fd);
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

}  // namespace tova
