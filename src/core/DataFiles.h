#pragma once
// Files of the data folder. Names in a scenario were written on Windows: "\"
// separates folders and letter case does not matter, so "BG1.BMP" finds
// "bg1.bmp". Files the reader writes are replaced atomically.
#include <string>
#include <string_view>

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

// Whole file as bytes. Error 53 for a missing file, 76 for a missing folder,
// 70 when it may not be read.
std::string readFileBytes(std::u16string_view enginePath);
bool fileExists(std::u16string_view enginePath);

// Replace the file with `bytes`: written to a temporary file beside it, flushed
// and renamed over it, so a crash or a full disk never leaves half a file.
void writeFileAtomically(std::u16string_view enginePath, std::string_view bytes);

// The current directory as the engine writes paths (no trailing separator).
std::u16string currentDirectory();

}  // namespace tova
