#include "lumivane/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <jerror.h>
#include <jpeglib.h> // after <cstdio>: it needs FILE

#include "ImageFile.h"
#include "lumivane/Error.h"

// libjpeg reports a fatal error by calling error_exit, which must not return. Ours longjmps back to
// the setjmp in one of the small functions below; those functions hold only trivially destructible
// locals, so no C++ object is skipped, and their caller turns the failure into an exception.

namespace lumivane {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void OnErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

// Warnings and traces are not printed; a warning is no error (libjpeg fills what it could not read).
void OnOutputMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnErrorExit;
    err.pub.output_message = OnOutputMessage;
}

[[noreturn]] void ThrowJpegError(int code) {
    throw Error("JPEG エラー #" + std::to_string(code));
}

// ---- decoding ----

struct DecodeState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    uint64_t maxPixels;
};

using SourceSetup = void (*)(j_decompress_ptr cinfo, void* context);

// 1. create the decompressor, read the header, choose the output, start decompressing.
bool StartDecoding(DecodeState* s, SourceSetup setup, void* context) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_create_decompress(&s->cinfo);
    setup(&s->cinfo, context);
    jpeg_read_header(&s->cinfo, TRUE);
    s->cinfo.scale_num = 1;
    s->cinfo.scale_denom = 1;
    s->cinfo.dct_method = JDCT_ISLOW;
    s->cinfo.do_fancy_upsampling = TRUE;
    s->cinfo.quantize_colors = FALSE;
    s->cinfo.out_color_space = JCS_EXT_BGR; // blue, green, red: the bitmap's own byte order
    if (uint64_t(s->cinfo.image_width) * s->cinfo.image_height > s->maxPixels) {
        s->err.pub.msg_code = JERR_IMAGE_TOO_BIG;
        return false;
    }
    jpeg_start_decompress(&s->cinfo);
    return true;
}

// 2. decode every row straight into the bitmap (top row at `top`, the next one `step` bytes on).
bool DecodeRows(DecodeState* s, uint8_t* top, std::ptrdiff_t step) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        JSAMPROW row = top + std::ptrdiff_t(s->cinfo.output_scanline) * step;
        jpeg_read_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_decompress(&s->cinfo);
    return true;
}

struct DecompressGuard {
    DecodeState& state;
    ~DecompressGuard() { jpeg_destroy_decompress(&state.cinfo); }
};

void Decode(WorkBitmap& bitmap, SourceSetup setup, void* context, uint64_t maxPixels) {
    DecodeState state;
    std::memset(&state, 0, sizeof state); // a zero cinfo may be destroyed even when creation failed
    state.maxPixels = std::min(maxPixels, kMaxBitmapPixels);
    state.cinfo.err = &state.err.pub;
    InstallErrorManager(state.err);
    DecompressGuard guard{state};
    if (!StartDecoding(&state, setup, context)) {
        ThrowJpegError(state.err.pub.msg_code);
    }
    if (state.cinfo.output_components != 3) {
        ThrowJpegError(JERR_CONVERSION_NOTIMPL);
    }
    WorkBitmap decoded;
    decoded.create(PixelFormat::pf24bit, int32_t(state.cinfo.output_width), int32_t(state.cinfo.output_height));
    uint8_t* top = decoded.scanLine(0);
    std::ptrdiff_t step = decoded.height() > 1 ? decoded.scanLine(1) - top : 0;
    if (!DecodeRows(&state, top, step)) {
        ThrowJpegError(state.err.pub.msg_code);
    }
    bitmap.Attach(decoded.Detach());
}

struct MemorySource {
    const uint8_t* data;
    std::size_t size;
};

void SetMemorySource(j_decompress_ptr cinfo, void* context) {
    auto* source = static_cast<MemorySource*>(context);
    jpeg_mem_src(cinfo, source->data, static_cast<unsigned long>(source->size));
}

void SetFileSource(j_decompress_ptr cinfo, void* context) {
    jpeg_stdio_src(cinfo, static_cast<std::FILE*>(context));
}

// ---- encoding ----

constexpr std::size_t kOutputChunk = 1 << 16;

struct Destination {
    jpeg_destination_mgr pub;
    const ByteWriter* write;
    std::exception_ptr failure; // what the writer threw; passed on once libjpeg is out of the way
    JOCTET buffer[kOutputChunk];
};

void InitDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->buffer;
    dest->pub.free_in_buffer = kOutputChunk;
}

// Hands bytes to the writer; a writer that throws ends the compression through error_exit, after the
// exception was stored and its handler left, so no C++ object is alive when the jump happens.
bool Flush(j_compress_ptr cinfo, std::size_t count) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    try {
        (*dest->write)(std::string_view(reinterpret_cast<const char*>(dest->buffer), count));
    } catch (...) {
        dest->failure = std::current_exception();
    }
    return !dest->failure;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    if (!Flush(cinfo, kOutputChunk)) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    InitDestination(cinfo);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    if (!Flush(cinfo, kOutputChunk - dest->pub.free_in_buffer)) {
        cinfo->err->msg_code = JERR_FILE_WRITE;
        cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
    }
}

struct EncodeState {
    jpeg_compress_struct cinfo;
    ErrorManager err;
};

// Gives the address of 24-bit row y (0 = top), converting into a scratch row when needed.
using RowSource = const uint8_t* (*)(void* context, int32_t y);

bool Encode(EncodeState* s, Destination* dest, int32_t width, int32_t height, int quality, bool progressive,
            RowSource rows, void* context) {
    if (setjmp(s->err.jump)) {
        return false;
    }
    jpeg_create_compress(&s->cinfo);
    s->cinfo.dest = &dest->pub;
    s->cinfo.image_width = JDIMENSION(width);
    s->cinfo.image_height = JDIMENSION(height);
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&s->cinfo);
    s->cinfo.dct_method = JDCT_FLOAT;
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&s->cinfo);
    }
    jpeg_start_compress(&s->cinfo, TRUE);
    while (s->cinfo.next_scanline < s->cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows(context, int32_t(s->cinfo.next_scanline)));
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

struct CompressGuard {
    EncodeState& state;
    ~CompressGuard() { jpeg_destroy_compress(&state.cinfo); }
};

struct BitmapRows {
    const WorkBitmap* bitmap;
    const uint8_t* top;
    std::ptrdiff_t step;
    uint8_t* scratch; // for images that are not 24-bit
};

const uint8_t* NextRow(void* context, int32_t y) {
    auto* rows = static_cast<BitmapRows*>(context);
    if (rows->scratch == nullptr) {
        return rows->top + std::ptrdiff_t(y) * rows->step;
    }
    rows->bitmap->convertRowTo24(y, rows->scratch);
    return rows->scratch;
}

} // namespace

void DecodeJpeg(WorkBitmap& bitmap, const uint8_t* data, std::size_t size, const DecodeLimits& limits) {
    MemorySource source{data, size};
    Decode(bitmap, SetMemorySource, &source, limits.maxPixels);
}

void LoadJpegIntoBitmap(WorkBitmap& bitmap, const std::string& path) {
    detail::FilePtr file = detail::OpenImageFile(path);
    Decode(bitmap, SetFileSource, file.get(), kMaxBitmapPixels);
}

void WriteBitmapAsJpeg(const WorkBitmap& bitmap, const ByteWriter& write, uint8_t quality, bool progressive) {
    if (bitmap.width() <= 0 || bitmap.height() <= 0) {
        ThrowJpegError(JERR_EMPTY_IMAGE);
    }
    auto dest = std::make_unique<Destination>();
    dest->pub.init_destination = InitDestination;
    dest->pub.empty_output_buffer = EmptyOutputBuffer;
    dest->pub.term_destination = TermDestination;
    dest->write = &write;

    std::vector<uint8_t> scratch;
    BitmapRows rows{&bitmap, nullptr, 0, nullptr};
    if (bitmap.pixelFormat() == PixelFormat::pf24bit) {
        rows.top = bitmap.scanLine(0);
        rows.step = bitmap.height() > 1 ? bitmap.scanLine(1) - rows.top : 0;
    } else {
        scratch.resize(std::size_t(bitmap.width()) * 3);
        rows.scratch = scratch.data();
    }

    EncodeState state;
    std::memset(&state, 0, sizeof state);
    state.cinfo.err = &state.err.pub;
    InstallErrorManager(state.err);
    CompressGuard guard{state};
    const bool done = Encode(&state, dest.get(), bitmap.width(), bitmap.height(), quality == 0 ? 1 : quality,
                             progressive, NextRow, &rows);
    if (dest->failure) {
        std::rethrow_exception(dest->failure);
    }
    if (!done) {
        ThrowJpegError(state.err.pub.msg_code);
    }
}

std::string EncodeBitmapAsJpeg(const WorkBitmap& bitmap, uint8_t quality, bool progressive) {
    std::string bytes;
    WriteBitmapAsJpeg(
        bitmap, [&bytes](std::string_view chunk) { bytes.append(chunk); }, quality, progressive);
    return bytes;
}

void SaveBitmapAsJpeg(const WorkBitmap& bitmap, const std::string& path, uint8_t quality, bool progressive) {
    detail::WriteImageFile(path,
                           [&](const ByteWriter& write) { WriteBitmapAsJpeg(bitmap, write, quality, progressive); });
}

} // namespace lumivane
