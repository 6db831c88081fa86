// make_seeds.cpp: writes the starting corpora of the fuzz targets.
//   make_seeds IMAGE_DIR BATTERY_DIR SCRIPT_DIR [CART_DIR...]
// Image seeds: for every board in MapperTable a small program that writes $FF and other
// values all over the register ranges, on a tiny image and on one with CHR RAM and no PRG;
// then every assembled cartridge found in the CART_DIRs, on its own board.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "mappers/board.h"

namespace {

using Bytes = std::vector<uint8_t>;
using kestrel::MapperTable;
namespace fs = std::filesystem;

void write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The control block of the image target (see image_target.cpp), then the image.
Bytes imageSeed(int boardIndex, const Bytes& writes, const Bytes& image) {
    Bytes seed = {static_cast<uint8_t>(boardIndex), 3, 0x00, 0x08, 0x81, 0xFF,
                  static_cast<uint8_t>(writes.size() / 3)};
    seed.insert(seed.end(), writes.begin(), writes.end());
    seed.insert(seed.end(), image.begin(), image.end());
    return seed;
}

// A 6502 loop storing X, then $FF, at every 256th address of $4018-$FFFF, X counting up.
Bytes registerSweep() {
    return {0xA9, 0x40, 0x85, 0x01,  // LDA #$40; STA $01   ($00/$01 point at $4018)
            0xA9, 0x18, 0x85, 0x00,  // LDA #$18; STA $00
            0xA0, 0x00,              // LDY #0
            0x8A, 0x91, 0x00,        // TXA; STA ($00),Y
            0xA9, 0xFF, 0x91, 0x00,  // LDA #$FF; STA ($00),Y
            0xE8,                    // INX
            0xE6, 0x01,              // INC $01
            0xD0, 0xF4,              // BNE -12 (back to TXA)
            0x4C, 0x00, 0x80};       // JMP $8000
}

Bytes tinyImage(uint8_t prgUnits, uint8_t chrUnits, uint8_t flags6) {
    Bytes image = {'N', 'E', 'S', 0x1A, prgUnits, chrUnits, flags6, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Bytes prg(prgUnits ? prgUnits * 0x4000u : 0x100u, 0xEA);
    Bytes code = registerSweep();
    std::copy(code.begin(), code.end(), prg.begin());
    if (prgUnits) {  // reset vector at the end of the last bank: $8000
        prg[prg.size() - 4] = 0x00;
        prg[prg.size() - 3] = 0x80;
    }
    image.insert(image.end(), prg.begin(), prg.end());
    image.resize(image.size() + chrUnits * 0x2000u, 0x5A);
    return image;
}

int boardIndexOf(int number) {
    for (int i = 0; MapperTable[i].number != -1; ++i)
        if (MapperTable[i].number == number) return i;
    return 0;
}

void imageSeeds(const fs::path& folder, const std::vector<fs::path>& cartFolders) {
    Bytes writes;
    for (unsigned address : {0x8000u, 0x9FFFu, 0xA001u, 0xC000u, 0xE003u, 0xFFFFu, 0x6000u, 0x4020u, 0x5FFFu})
        writes.insert(writes.end(), {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), 0xFF});
    for (int i = 0; MapperTable[i].number != -1; ++i) {
        std::string name = "board" + std::to_string(MapperTable[i].number);
        write(folder / (name + "-tiny"), imageSeed(i, writes, tinyImage(1, 1, 0x00)));
        write(folder / (name + "-chr-ram"), imageSeed(i, writes, tinyImage(0, 0, 0x0B)));
        write(folder / (name + "-wide"), imageSeed(i, {}, tinyImage(8, 2, 0x03)));
    }
    for (const fs::path& cartFolder : cartFolders) {
        if (!fs::is_directory(cartFolder)) continue;
        for (const auto& entry : fs::directory_iterator(cartFolder)) {
            if (entry.path().extension() != ".nes") continue;
            std::ifstream file(entry.path(), std::ios::binary);
            Bytes image{std::istreambuf_iterator<char>(file), {}};
            if (image.size() < 16) continue;
            int number = (image[6] >> 4) | (image[7] & 0xF0);
            write(folder / entry.path().filename(), imageSeed(boardIndexOf(number), {}, image));
        }
    }
}

void batterySeeds(const fs::path& folder) {
    std::mt19937 random(1);
    Bytes zero(0x2000, 0), ramp(0x2000), noise(0x2000);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i / 32);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    write(folder / "zero", kestrel::encodeBatteryRam(zero.data()));
    write(folder / "ramp", kestrel::encodeBatteryRam(ramp.data()));
    write(folder / "noise", kestrel::encodeBatteryRam(noise.data()));
    write(folder / "cut-triple", {0x07, 0x01, 0x07, 0x33});
}

void scriptSeeds(const fs::path& folder) {
    auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    write(folder / "walk", text("# walk right, then jump\n0 -\n120 Right\n180 A+Right\n200 -\n"));
    write(folder / "all", text("0 A+B+Select+Start+Up+Down+Left+Right\n2147483647 -\n"));
    write(folder / "bad", text("5 Right\n3 A\n"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    for (int i = 1; i <= 3; ++i) fs::create_directories(argv[i]);
    imageSeeds(argv[1], std::vector<fs::path>(argv + 4, argv + argc));
    batterySeeds(argv[2]);
    scriptSeeds(argv[3]);
    return 0;
}
