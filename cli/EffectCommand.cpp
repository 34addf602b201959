#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "Commands.h"
#include "lumivane/Bitmap.h"
#include "lumivane/BmpCodec.h"
#include "lumivane/Error.h"
#include "lumivane/ImageEffects.h"
#include "lumivane/JpegCodec.h"

namespace lumivane::cli {

namespace {

enum class OutputKind { Bmp, Jpeg };

bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = text[text.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != suffix[i]) {
            return false;
        }
    }
    return true;
}

// Any decimal integer; values outside 32 bits select no effect, like every other value above 8.
bool ParseIndex(const std::string& text, int32_t& index) {
    if (text.empty()) {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || text.find_first_of(" \t\n") != std::string::npos) {
        return false;
    }
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        index = -1;
        return true;
    }
    index = static_cast<int32_t>(value);
    return true;
}

// JPEG files start with the SOI marker FF D8; everything else is read as BMP.
bool LooksLikeJpeg(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    unsigned char head[2] = {0, 0};
    const std::size_t n = std::fread(head, 1, 2, file);
    std::fclose(file);
    return n == 2 && head[0] == 0xFF && head[1] == 0xD8;
}

} // namespace

// lumivane-cli effect INDEX INPUT OUTPUT: loads INPUT, runs the effect as Apply does on a copy and
// writes OUTPUT as Apply writes a processed BMP copy (.bmp) or JPEG copy (.jpg, .jpeg).
int RunEffect(const std::vector<std::string>& args) {
    if (args.size() != 3) {
        std::fputs("lumivane-cli effect: expected INDEX INPUT OUTPUT\n", stderr);
        return 2;
    }
    int32_t index = 0;
    if (!ParseIndex(args[0], index)) {
        std::fprintf(stderr, "lumivane-cli effect: INDEX must be an integer, not '%s'\n", args[0].c_str());
        return 2;
    }
    const std::string& input = args[1];
    const std::string& output = args[2];
    OutputKind kind;
    if (EndsWithNoCase(output, ".bmp")) {
        kind = OutputKind::Bmp;
    } else if (EndsWithNoCase(output, ".jpg") || EndsWithNoCase(output, ".jpeg")) {
        kind = OutputKind::Jpeg;
    } else {
        std::fprintf(stderr, "lumivane-cli effect: OUTPUT must end in .bmp, .jpg or .jpeg: '%s'\n", output.c_str());
        return 2;
    }
    try {
        WorkBitmap image;
        if (LooksLikeJpeg(input)) {
            LoadJpegIntoBitmap(image, input);
        } else {
            LoadBitmapFromFile(image, input);
        }
        image.Attach(ApplyImageEffect(image.Detach(), index));
        if (kind == OutputKind::Bmp) {
            SaveBitmapToFile(image, output);
        } else {
            SaveBitmapAsJpeg(image, output, 100, true);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return 0;
}

} // namespace lumivane::cli
