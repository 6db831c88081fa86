// wav.h: the run's sound written as a WAV file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::headless {

// Writes `samples` (unsigned 8-bit mono) as a PCM WAV file at `sampleRate`. The file goes to
// a temporary file renamed over `path`, so a failed write leaves no partial file. Returns
// false with the reason in `error` on failure.
bool writeWav(const std::string& path, const std::vector<uint8_t>& samples, uint32_t sampleRate,
              std::string& error);

}  // namespace kestrel::headless
