/*
 * Reads and writes whole image files for the codecs. ReadImageFile checks that the path is a
 * regular file, sizes a FileBytes buffer in pixel memory from the file size and fills it with one
 * fread. WriteImageFile creates a fresh temporary file beside the target, gives produce a writer
 * that appends to it, then flushes, closes and renames it over the target; any failure on the way
 * removes the temporary file.
 */
#include "ImageFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include "PixelMemory.h"
#include "lumivane/Error.h"

namespace lumivane::detail {

FilePtr OpenImageFile(const std::string& path) {
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        throw Error(FormatText("ファイル %s は開けません", path));
    }
    return file;
}

// A null result from AllocatePixelMemory is reported as std::bad_alloc.
FileBytes::FileBytes(std::size_t capacity) : m_capacity(capacity) {
    m_data = static_cast<uint8_t*>(AllocatePixelMemory(capacity));
    if (m_data == nullptr) {
        throw std::bad_alloc();
    }
}

FileBytes::~FileBytes() {
    // The capacity, not size, is passed back, since it is what was allocated.
    FreePixelMemory(m_data, m_capacity);
}

// The moved-from object is left with null storage and zero capacity, so its destructor does not
// free the new owner's memory.
FileBytes::FileBytes(FileBytes&& other) noexcept
    : size(std::exchange(other.size, 0)), m_data(std::exchange(other.m_data, nullptr)),
      m_capacity(std::exchange(other.m_capacity, 0)) {}

FileBytes ReadImageFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        throw Error(FormatText("ファイル %s は開けません", path));
    }
    FilePtr file = OpenImageFile(path);
    const std::uintmax_t expected = std::filesystem::file_size(path, error);
    // The size is checked against PTRDIFF_MAX before it becomes a buffer length.
    if (error || expected > std::uintmax_t(PTRDIFF_MAX)) {
        throw Error(FormatText("ファイル %s は開けません", path));
    }
    // Read straight into storage of the file's size: one copy of the file, one pass.
    FileBytes bytes(static_cast<std::size_t>(expected));
    // size records what fread delivered, which may be less than expected if the file shrank after
    // file_size; a read error shows up in ferror instead.
    bytes.size = std::fread(bytes.data(), 1, static_cast<std::size_t>(expected), file.get());
    if (std::ferror(file.get())) {
        throw Error(FormatText("ファイル %s は開けません", path));
    }
    return bytes;
}

namespace {

class WriteFailed : public std::exception {};

// Appends ".~" and twelve hex digits from the low 48 bits of a per-thread generator, lowest digit
// first, so threads never share one sequence.
std::string TemporaryNameFor(const std::string& path) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string name = path + ".~";
    uint64_t r = random();
    for (int i = 0; i < 12; ++i) {
        name += digits[(r >> (4 * i)) & 15];
    }
    return name;
}

} // namespace

void WriteImageFile(const std::string& path, const std::function<void(const ByteWriter&)>& produce) {
    const std::string cannotCreate = FormatText("ファイル %s を作成できません", path);
    std::string temporary;
    FilePtr file;
    // Mode "x" makes fopen fail if the name exists, so no existing file is overwritten; only
    // EEXIST leads to a new name, for at most eight tries.
    for (int attempt = 0; attempt < 8 && !file; ++attempt) {
        temporary = TemporaryNameFor(path);
        file.reset(std::fopen(temporary.c_str(), "wbx"));
        if (!file && errno != EEXIST) {
            break;
        }
    }
    if (!file) {
        throw Error(cannotCreate);
    }
    auto removeTemporary = [&] {
        file.reset();
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    };
    try {
        std::FILE* out = file.get();
        // A short fwrite becomes WriteFailed, which the handler below reports as the create error.
        produce([out](std::string_view bytes) {
            if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
                throw WriteFailed();
            }
        });
        if (std::fflush(out) != 0) {
            throw WriteFailed();
        }
        // release before fclose keeps removeTemporary from closing the stream again when fclose
        // fails.
        std::FILE* raw = file.release();
        if (std::fclose(raw) != 0) {
            throw WriteFailed();
        }
        std::error_code error;
        std::filesystem::rename(temporary, path, error);
        if (error) {
            throw WriteFailed();
        }
    } catch (const WriteFailed&) {
        removeTemporary();
        throw Error(cannotCreate);
    } catch (...) {
        removeTemporary();
        throw;
    }
}

} // namespace lumivane::detail
