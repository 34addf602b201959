#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lumivane {

// True only when path names an existing regular file (a folder or an empty path is no file).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates one folder level; false when it could not be created.
bool CreateFolder(const std::string& path);
// Deletes one file; false when nothing was deleted.
bool DeleteFileAt(const std::string& path);

// Writes bytes to path through a temporary file in the same folder, flushed and renamed over the
// destination, so the destination is never left torn. False when any step fails (nothing replaced).
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Progress of a long copy: bytes done and total. Return false to cancel the copy.
using CopyProgress = std::function<bool(uint64_t done, uint64_t total)>;

// Places the bytes of source at destination, creating destination's folder (one level) when it is
// missing and replacing an existing destination, through a temporary file and a rename. A copy of a
// file onto itself leaves it untouched. Throws lumivane::Error with a readable message on failure.
void CopyFileReplacing(const std::string& source, const std::string& destination,
                       const CopyProgress& progress = {});

} // namespace lumivane
