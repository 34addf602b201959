#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "lumivane/Bitmap.h"

// File access shared by the image codecs (BmpCodec.cpp, JpegCodec.cpp).
namespace lumivane::detail {

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens path for reading; throws "ファイル %s は開けません" when it cannot be opened.
FilePtr OpenImageFile(const std::string& path);

// A file's bytes, in pixel storage (large files come in large pages, like decoded images).
class FileBytes {
public:
    explicit FileBytes(std::size_t capacity);
    ~FileBytes();
    FileBytes(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    FileBytes& operator=(FileBytes&&) = delete;
    uint8_t* data() const { return m_data; }
    std::size_t size = 0;

private:
    uint8_t* m_data = nullptr;
    std::size_t m_capacity = 0;
};

// The content of the regular file at path; throws "ファイル %s は開けません" when it cannot be opened or read.
FileBytes ReadImageFile(const std::string& path);

// Creates or replaces path with the bytes that produce writes, through a temporary file in the same
// folder renamed over path at the end, so a failure never leaves a torn file. Throws
// "ファイル %s を作成できません" when the file cannot be created or written; an exception thrown by
// produce removes the temporary file and passes on.
void WriteImageFile(const std::string& path, const std::function<void(const ByteWriter&)>& produce);

} // namespace lumivane::detail
