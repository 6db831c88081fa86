// wav.cpp: a RIFF header (format chunk, data chunk) in front of the samples.
#include "headless/wav.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace kestrel::headless {
namespace {

constexpr uint32_t kHeaderSize = 44;

void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// One channel, 8 bits per sample: a byte per sample, one sample per block. A data chunk of
// odd size is followed by a pad byte that the RIFF size counts.
void makeHeader(uint8_t* header, uint32_t dataSize, uint32_t sampleRate) {
    std::memcpy(header, "RIFF", 4);
    put32(header + 4, kHeaderSize - 8 + dataSize + (dataSize & 1));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    put32(header + 16, 16);
    put16(header + 20, 1);  // PCM
    put16(header + 22, 1);  // mono
    put32(header + 24, sampleRate);
    put32(header + 28, sampleRate);  // bytes per second
    put16(header + 32, 1);           // block alignment
    put16(header + 34, 8);           // bits per sample
    std::memcpy(header + 36, "data", 4);
    put32(header + 40, dataSize);
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<uint8_t>& samples, uint32_t sampleRate,
              std::string& error) {
    if (samples.size() > 0xFFFFFFFFu - kHeaderSize) {
        error = "cannot write " + path + ": the sound is too long for a WAV file";
        return false;
    }
    auto dataSize = static_cast<uint32_t>(samples.size());
    uint8_t header[kHeaderSize];
    makeHeader(header, dataSize, sampleRate);

    std::string temporary = path + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const uint8_t pad = 0;
    bool written = std::fwrite(header, 1, kHeaderSize, file) == kHeaderSize &&
                   std::fwrite(samples.data(), 1, samples.size(), file) == samples.size() &&
                   ((dataSize & 1) == 0 || std::fwrite(&pad, 1, 1, file) == 1);
    written = std::fflush(file) == 0 && written;
    int writeError = errno;
    if (std::fclose(file) != 0 && written) {
        writeError = errno;
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        writeError = errno;
        written = false;
    }
    if (!written) {
        std::remove(temporary.c_str());
        error = "cannot write " + path + ": " + std::strerror(writeError);
    }
    return written;
}

}  // namespace kestrel::headless
