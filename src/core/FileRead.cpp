// Reading files of the data folder: only regular files, each kind within a
// size of its own. A FIFO would block the reader in open(), a device such as
// /dev/zero would never end; either counts as a missing file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "core/DataFiles.h"
#include "core/Errors.h"

namespace tova {

namespace {
constexpr std::size_t MiB = std::size_t{1} << 20;

// Closes the descriptor on every way out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

[[noreturn]] void openFailed(int e, const std::string& path) {
  switch (e) {
    case EACCES:
    case EPERM: throw RuntimeError(err::PermissionDenied, path);
    case ENOTDIR: throw RuntimeError(err::PathNotFound, path);
    case ENAMETOOLONG: throw RuntimeError(err::BadFileName, path);
    case ENOENT: {
      const std::filesystem::path parent = std::filesystem::path(path).parent_path();
      std::error_code ec;
      if (!parent.empty() && !std::filesystem::is_directory(parent, ec))
        throw RuntimeError(err::PathNotFound, path);
      throw RuntimeError(err::FileNotFound, path);
    }
    case ELOOP:  // a link where the reader's own file should be
    default: throw RuntimeError(err::FileNotFound, path);
  }
}
}  // namespace

std::size_t sizeLimit(FileKind kind) {
  switch (kind) {
    case FileKind::Scenario: return 64 * MiB;  // 25,000 lines of any reasonable length
    case FileKind::Picture: return 64 * MiB;   // a large uncompressed bitmap
    case FileKind::Midi: return 16 * MiB;
    case FileKind::Wave: return 256 * MiB;  // minutes of CD-quality sound
    case FileKind::Bookmark: return 16 * MiB;  // the state file and its page image
    case FileKind::Record: return 1 * MiB;     // read marks are 25,001 bytes
    case FileKind::Any: return 64 * MiB;
  }
  return 64 * MiB;
}

bool ownFile(FileKind kind) { return kind == FileKind::Bookmark || kind == FileKind::Record; }

std::string readRegularFile(const std::string& path, FileKind kind) {
  if (path.empty()) throw RuntimeError(err::FileNotFound, path);
  // Non-blocking, so that opening a FIFO returns at once instead of waiting
  // for a writer; the type is checked on the open file, so nothing can be
  // swapped in between.
  int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (ownFile(kind)) flags |= O_NOFOLLOW;
  Fd f{::open(path.c_str(), flags)};
  if (f.fd < 0) openFailed(errno, path);
  struct stat sb;
  if (::fstat(f.fd, &sb) != 0) throw RuntimeError(err::DeviceIo, path);
  if (!S_ISREG(sb.st_mode)) throw RuntimeError(err::FileNotFound, path + " (not a regular file)");
  const std::size_t limit = sizeLimit(kind);
  if (static_cast<std::uint64_t>(sb.st_size) > limit) throw RuntimeError(err::FileNotFound, path + " (too large)");

  std::string bytes;
  // One buffer of the file's size: a scenario is read whole at every start.
  bytes.reserve(static_cast<std::size_t>(sb.st_size));
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(f.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw RuntimeError(err::DeviceIo, path);
    }
    if (n == 0) break;
    // A file that grows while it is read (or lies about its size) still
    // stops at the limit.
    if (bytes.size() + static_cast<std::size_t>(n) > limit)
      throw RuntimeError(err::FileNotFound, path + " (too large)");
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string readFileBytes(std::u16string_view enginePath, FileKind kind) {
  return readRegularFile(resolvePath(enginePath), kind);
}

bool fileExists(std::u16string_view enginePath, FileKind kind) {
  if (enginePath.empty()) return false;
  const std::string path = resolvePath(enginePath);
  struct stat sb;
  const int r = ownFile(kind) ? ::lstat(path.c_str(), &sb) : ::stat(path.c_str(), &sb);
  return r == 0 && S_ISREG(sb.st_mode);
}

}  // namespace tova
