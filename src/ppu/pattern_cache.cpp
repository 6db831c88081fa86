// pattern_cache.cpp: pattern pages decoded to one byte per pixel when they change, and the
// six name-table arrangements.
#include "core/machine.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

constexpr uint8_t MirroringTable[6][4] = {
    {8, 8, 9, 9},    // horizontal
    {8, 9, 8, 9},    // vertical
    {9, 9, 9, 9},    // one screen, second page
    {8, 8, 8, 8},    // one screen, first page
    {8, 9, 10, 11},  // four screens
    {8, 8, 8, 9},    // three tables on the first page, $2C00 on the second
};

// Interleaves the two bit planes so each pixel is one shift and mask away.
void decodePage(const uint8_t* page, uint8_t* out) {
    for (int tile = 0; tile < 64; ++tile, page += 16) {
        for (int row = 0; row < 8; ++row, out += 8) {
            unsigned p0 = page[row], p1 = page[row + 8];
            unsigned d = ((p1 ^ (p0 >> 1)) & 0x55) ^ p1;
            unsigned e = (((p0 ^ (p1 << 1)) & 0x55) ^ (p1 << 1)) & 0xFF;
            out[0] = static_cast<uint8_t>(d >> 6);
            out[1] = static_cast<uint8_t>(e >> 6);
            out[2] = static_cast<uint8_t>((d >> 4) & 3);
            out[3] = static_cast<uint8_t>((e >> 4) & 3);
            out[4] = static_cast<uint8_t>((d >> 2) & 3);
            out[5] = static_cast<uint8_t>((e >> 2) & 3);
            out[6] = static_cast<uint8_t>(d & 3);
            out[7] = static_cast<uint8_t>(e & 3);
        }
    }
}

}  // namespace

void refreshPatternCache() {
    for (int i = 0; i < 8; ++i) {
        if (PpuWindow[i] != PatternCacheTag[i] || (ChrDirtyMask >> i & 1)) {
            decodePage(PpuWindow[i], PatternCache + i * 0x1000);
            PatternCacheTag[i] = PpuWindow[i];
        }
    }
    ChrDirtyMask = 0;
}

void setMirroring(int mode) {
    for (int k = 0; k < 4; ++k) PpuWindow[8 + k] = PpuMemory + MirroringTable[mode][k] * kChrPageSize;
}

}  // namespace kestrel
