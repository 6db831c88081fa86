// cartridge.cpp: the iNES loader. The image is read once into PrgRom and ChrRom and held
// until the run ends.
#include "core/cartridge.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/frame_loop.h"
#include "core/machine.h"

namespace kestrel {

std::string romPath;

namespace {

std::vector<uint8_t> prgStorage;
std::vector<uint8_t> chrStorage;

constexpr uint8_t kMagic[4] = {'N', 'E', 'S', 0x1A};

// Reads up to `size` bytes; a short file leaves the rest as it was (zero).
void readUpTo(std::FILE* file, uint8_t* into, size_t size) { (void)std::fread(into, 1, size, file); }

}  // namespace

int readCartridgeImage(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return -1;
    uint8_t header[16] = {};
    if (std::fread(header, 1, 16, file) != 16 || std::memcmp(header, kMagic, 4) != 0) {
        std::fclose(file);
        return -1;
    }
    std::memcpy(CartHeader, header, 16);
    prgUnits = header[4];
    chrUnits = header[5];

    std::memset(CartRam, 0, sizeof CartRam);
    if (header[6] & 0x04) readUpTo(file, CartRam + 0x1000, 512);

    // At least one page is allocated, so every window points into real memory.
    size_t prgSize = prgUnits * size_t{0x4000};
    prgStorage.assign(prgSize ? prgSize : kPrgPageSize, 0);
    readUpTo(file, prgStorage.data(), prgSize);
    PrgRom = prgStorage.data();

    if (chrUnits) {
        chrStorage.assign(chrUnits * size_t{0x2000}, 0);
        readUpTo(file, chrStorage.data(), chrStorage.size());
        ChrRom = chrStorage.data();
    }
    std::fclose(file);
    return 0;
}

void releaseCartridge() {
    prgStorage = {};
    chrStorage = {};
    PrgRom = ChrRom = nullptr;
}

int loadCartridge(const std::string& path) {
    releaseCartridge();
    if (readCartridgeImage(path) != 0) return -1;
    return resetMachine();
}

}  // namespace kestrel
