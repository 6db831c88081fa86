// cartridge.h: reading an iNES image into the machine, and the battery RAM file beside it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

extern std::string romPath;      // the image being run, as the front end chose it
extern int batteryFileActive;    // 1 when the running image keeps its RAM in a battery file

// 0, or -1 when the file cannot be opened or is not an iNES image. A file shorter than its
// header announces is read as far as it goes; the rest of PRG and CHR stays zero.
int readCartridgeImage(const std::string& path);
void releaseCartridge();
// releaseCartridge, readCartridgeImage, then resetMachine; 0 or -1.
int loadCartridge(const std::string& path);

// romPath with everything after its last "." replaced by "srm" (".srm" appended when the
// path has no "." at all).
std::string batteryPathFor(const std::string& imagePath);

// Both work on batteryPathFor(romPath) and CartRam; 0, or -1 when the file cannot be used.
int loadBatteryRam();
int saveBatteryRam();

// The code of 8 KB of RAM, and its decoding into 8 KB (stopping at the end of the code,
// never writing past the RAM).
std::vector<uint8_t> encodeBatteryRam(const uint8_t* ram);
void decodeBatteryRam(const uint8_t* code, size_t size, uint8_t* ram);

}  // namespace kestrel
