// battery.cpp: cartridge RAM kept between runs in a run-length code. The first byte is a
// marker M; after it a byte other than M stands for itself and M, V, N stand for N + 1
// copies of V. The file decodes to exactly the 8 KB of CartRam.
#include <array>
#include <cstdio>
#include <vector>

#include "core/cartridge.h"
#include "core/machine.h"

namespace kestrel {

int batteryFileActive;

namespace {

constexpr size_t kRamSize = sizeof CartRam;
// The longest code: a marker, then every byte escaped as a triple.
constexpr size_t kLongestCode = 1 + 3 * kRamSize;

// The value least often seen at even offsets (lowest value on a tie) escapes the least.
uint8_t chooseMarker(const uint8_t* ram) {
    std::array<int, 256> counts{};
    for (size_t i = 0; i < kRamSize; i += 2) ++counts[ram[i]];
    int marker = 0;
    for (int v = 1; v < 256; ++v)
        if (counts[v] < counts[marker]) marker = v;
    return static_cast<uint8_t>(marker);
}

}  // namespace

std::vector<uint8_t> encodeBatteryRam(const uint8_t* ram) {
    uint8_t marker = chooseMarker(ram);
    std::vector<uint8_t> code{marker};
    for (size_t i = 0; i < kRamSize;) {
        uint8_t value = ram[i];
        size_t length = 1;
        while (i + length < kRamSize && length < 256 && ram[i + length] == value) ++length;
        if (length >= 4 || value == marker)
            code.insert(code.end(), {marker, value, static_cast<uint8_t>(length - 1)});
        else
            code.insert(code.end(), length, value);
        i += length;
    }
    return code;
}

void decodeBatteryRam(const uint8_t* code, size_t size, uint8_t* ram) {
    if (size == 0) return;
    uint8_t marker = code[0];
    size_t out = 0;
    for (size_t in = 1; in < size && out < kRamSize;) {
        if (code[in] != marker) {
            ram[out++] = code[in++];
            continue;
        }
        if (in + 2 >= size) break;  // a triple cut off by the end of the file
        uint8_t value = code[in + 1];
        size_t copies = code[in + 2] + size_t{1};
        for (size_t k = 0; k < copies && out < kRamSize; ++k) ram[out++] = value;
        in += 3;
    }
}

std::string batteryPathFor(const std::string& imagePath) {
    size_t dot = imagePath.rfind('.');
    if (dot == std::string::npos) return imagePath + ".srm";
    return imagePath.substr(0, dot + 1) + "srm";
}

int loadBatteryRam() {
    batteryFileActive = 0;
    if (!batteryFlag) return 0;
    batteryFileActive = 1;  // even without a file yet, so that the first stop creates it
    std::FILE* file = std::fopen(batteryPathFor(romPath).c_str(), "rb");
    if (!file) return -1;
    std::vector<uint8_t> code(kLongestCode);
    size_t size = std::fread(code.data(), 1, code.size(), file);
    std::fclose(file);
    decodeBatteryRam(code.data(), size, CartRam);
    return 0;
}

// Writes beside the target and renames over it, so a failed or interrupted save leaves the
// previous file whole.
int saveBatteryRam() {
    if (!batteryFileActive) return 0;
    std::vector<uint8_t> code = encodeBatteryRam(CartRam);
    std::string target = batteryPathFor(romPath);
    std::string temporary = target + ".tmp";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return -1;
    bool written = std::fwrite(code.data(), 1, code.size(), file) == code.size();
    written = std::fflush(file) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::remove(temporary.c_str());
        return -1;
    }
    return 0;
}

}  // namespace kestrel
