// screenshot.cpp: PNG output through libpng.
#include "headless/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrel::headless {
namespace {

// Writes a frame of 16-bit pixels as a PNG file through libpng. writeScreenshot checks the frame
// size and picks the columns, toRgb unpacks them to three bytes per pixel, and encodePng passes
// the rows to the library. The output goes to a temporary name and is renamed only after encoding,
// flushing and closing have all succeeded. Whichever step fails first leaves its reason in one
// 256-byte message buffer.
constexpr int kFrameWidth = 256, kFrameHeight = 240;
constexpr int kShownLeft = 8, kShownWidth = 240;

// 5 bits to 8, so that 31 becomes 255.
uint8_t expand(unsigned c) { return static_cast<uint8_t>(c << 3 | c >> 2); }

// Red is in the top five bits, so 0x7C00 becomes 255, 0, 0. The caller must pass a full frame and
// keep left + width within 256.
void toRgb(const std::vector<uint16_t>& frame, int left, int width, std::vector<uint8_t>& rgb) {
    rgb.resize(static_cast<size_t>(width) * kFrameHeight * 3);
    uint8_t* out = rgb.data();
    for (int y = 0; y < kFrameHeight; ++y) {
        for (int x = left; x < left + width; ++x) {
            unsigned pixel = frame[static_cast<size_t>(y) * kFrameWidth + x];
            *out++ = expand(pixel >> 10 & 31);
            *out++ = expand(pixel >> 5 & 31);
            *out++ = expand(pixel & 31);
        }
    }
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// encodePng. The 256 must match the size of the caller's message buffer.
void reportPngError(png_structp png, png_const_charp message) {
    std::snprintf(static_cast<char*>(png_get_error_ptr(png)), 256, "%s", message);
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings to stderr, as it does when given null.
void ignorePngWarning(png_structp, png_const_charp) {}

// Only plain data lives in this frame: libpng leaves it by longjmp on an error.
bool encodePng(std::FILE* file, const uint8_t* rgb, int width, char* message) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, message, reportPngError, ignorePngWarning);
    if (!png) {
        std::snprintf(message, 256, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first and 1 after an error in any later libpng call, so it must precede
    // them. Both failures share the cleanup below.
    if (!info || setjmp(png_jmpbuf(png))) {
        if (!info) std::snprintf(message, 256, "out of memory");
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), kFrameHeight, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < kFrameHeight; ++y)
        png_write_row(png, rgb + static_cast<size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool writeScreenshot(const std::string& path, const std::vector<uint16_t>& frame, bool fullWidth,
                     std::string& error) {
    // Also keeps toRgb from reading past the end of the vector.
    if (frame.size() != static_cast<size_t>(kFrameWidth) * kFrameHeight) {
        error = "no frame was shown";
        return false;
    }
    int left = fullWidth ? 0 : kShownLeft, width = fullWidth ? kFrameWidth : kShownWidth;
    std::vector<uint8_t> rgb;
    toRgb(frame, left, width, rgb);

    std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    char message[256] = "";
    bool written = encodePng(file, rgb.data(), width, message);
    // Flushing brings out write errors still hidden in the buffer. An earlier message from libpng
    // is kept, since errno is copied only if encoding succeeded.
    if (std::fflush(file) != 0 || std::ferror(file)) {
        if (written) std::snprintf(message, sizeof message, "%s", std::strerror(errno));
        written = false;
    }
    // fclose stands first in the condition so that the file is closed even after a failure.
    if (std::fclose(file) != 0 && written) {
        std::snprintf(message, sizeof message, "%s", std::strerror(errno));
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::snprintf(message, sizeof message, "%s", std::strerror(errno));
        written = false;
    }
    if (!written) {
        std::remove(temporary.c_str());
        error = "cannot write " + path + ": " + message;
    }
    return written;
}

}  // namespace kestrel::headless
