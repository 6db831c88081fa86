// screenshot.h: a shown frame written as a PNG picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::headless {

// Writes `frame` (256 x 240 pixels in FrameBuffer's 5-5-5 format) as an 8-bit RGB PNG: the
// columns 8-247 the display shows, or all 256 when `fullWidth`. The picture goes to a
// temporary file renamed over `path`, so a failed write leaves no partial file. Returns false
// with the reason in `error` on failure.
bool writeScreenshot(const std::string& path, const std::vector<uint16_t>& frame, bool fullWidth,
                     std::string& error);

}  // namespace kestrel::headless
