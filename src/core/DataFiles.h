#pragma once
// Files of the data folder. Names in a scenario were written on Windows: "\"
// separates folders and letter case does not matter, so "BG1.BMP" finds
// "bg1.bmp".
//
// Reading: only regular files are opened (a FIFO, a device or a folder would
// block the reader or never end), each kind within a size of its own; a file
// that fails either test counts as missing (error 53). The reader's own files
// (read marks, bookmarks, endings) are never followed through a link.
//
// Writing: every file the reader writes goes through one atomic writer. The
// bytes go to a temporary file made exclusively in the same folder under an
// unpredictable name starting with kTempPrefix, are flushed to disk, and the
// file is renamed over the old one; then the folder itself is flushed. The
// target is never a link and never a read-only file: either is refused and the
// old file stays. A crash at any moment leaves the old file or the new one.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tova {

// The file-system path for a path as the engine writes it ("\" or "/"
// separators). Each component that does not exist as written is matched
// case-insensitively in its folder; a path that matches nothing is returned
// with the unmatched rest as written.
std::string resolvePath(std::u16string_view enginePath);

// For a path that names no file: the name of the file in the same folder
// whose name differs only slightly (a letter or two, case and extension
// aside), or empty when there is none. Authors see it in their error reports.
std::string similarFileName(std::u16string_view enginePath);

// What to tell an author about a file that is not there: its name as written
// and, when there is one, the nearest existing name.
std::string missingFileDetail(std::u16string_view enginePath);
// The same for the reader's boxes, in Japanese.
std::u16string missingFileWords(std::u16string_view enginePath);

// What a file is read as: decides its size limit and whether a link to it is
// followed.
enum class FileKind {
  Scenario,  // the scenario text
  Picture,   // BMP or JPEG
  Midi,      // a standard MIDI file
  Wave,      // a wave sound, read whole into memory
  Bookmark,  // the reader's own bookmark state and page images
  Record,    // the reader's own records: read marks, endings
  Any,       // other data of the folder
};
std::size_t sizeLimit(FileKind kind);
// The reader's own files are not followed through a link, for reading either:
// a link named like one is no file of the reader's.
bool ownFile(FileKind kind);

// Whole file as bytes, for a path as the engine writes it. Error 53 for a
// file that is missing or fails the tests above, 76 for a missing folder, 70
// when it may not be read, 57 when reading it fails.
std::string readFileBytes(std::u16string_view enginePath, FileKind kind = FileKind::Any);
// The same for a file-system path (the platform's sound and picture code).
std::string readRegularFile(const std::string& path, FileKind kind);
// True when the file would be read by readFileBytes (a regular file within the
// kind's rules; the size is not looked at).
bool fileExists(std::u16string_view enginePath, FileKind kind = FileKind::Any);

// Replace the file with `bytes` through the atomic writer above. Errors: 70
// permission denied (a read-only file or folder), 61 disk full, 57 device I/O
// error, 75 path/file access error (the target is a link or not a regular
// file), 76 path not found.
void writeFileAtomically(std::u16string_view enginePath, std::string_view bytes);
// The same for a file-system path.
void writeFileAtomicallyTo(const std::string& path, std::string_view bytes);

// Replaces several files of one folder (file-system paths) as one: all or
// none. Every target is checked as above before anything is written; each
// file's bytes go to a temporary file, flushed; then a journal naming the
// temporary files and their targets is written atomically (the moment the
// new files count), the temporary files are renamed over their targets and
// the journal is removed. A reader killed after the journal was written
// finishes the renames at its next start (finishInterruptedWrites), one
// killed before it leaves the old files and stale temporary files.
void writeFilesTogether(const std::vector<std::pair<std::string, std::string>>& pathsAndBytes);
// Finishes what a killed writeFilesTogether committed in `folder` (a
// file-system path). Run before removeStaleTemporaryFiles. Returns how many
// journals were finished.
int finishInterruptedWrites(const std::string& folder);

// Temporary files of the atomic writer start with this; a dot keeps them out
// of a plain folder listing. Journals of writeFilesTogether start with
// kJournalPrefix.
inline constexpr std::string_view kTempPrefix = ".tovalune-tmp-";
inline constexpr std::string_view kJournalPrefix = ".tovalune-journal-";
// Removes the temporary files a killed reader left in `folder` (a file-system
// path). A temporary file another running reader is still writing is left
// alone (the writer holds a lock on it). Returns how many were removed.
int removeStaleTemporaryFiles(const std::string& folder);

// One reader per data folder: the lock file kFolderLockName in the folder is
// held (flock) by the reader that runs on it and holds its process id. Two
// readers on one folder would each overwrite the other's read marks, endings
// and bookmarks with what it alone knows.
inline constexpr std::string_view kFolderLockName = ".tovalune-lock";
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();
  // Takes the folder (a file-system path). False when another reader holds
  // it; holder() is then its process id (0 when it cannot be told). A folder
  // where no lock file can be made (read-only) is taken without one: nothing
  // there can be written anyway.
  bool take(const std::string& folder);
  long holder() const { return holder_; }

 private:
  int fd_ = -1;
  long holder_ = 0;
};

// The current directory as the engine writes paths (no trailing separator).
std::u16string currentDirectory();
// The story's scenario in the current directory, as the reader names it.
inline std::u16string storyScenarioPath() { return currentDirectory() + u"\\tova_data\\tovalune.dat"; }

}  // namespace tova
