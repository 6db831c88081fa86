// registers.cpp: the eight picture-processor registers as the CPU sees them, the scroll model,
// video-memory access through PpuWindow and palette writes converted at once into ColourTable.
#include "core/frame_loop.h"
#include "core/machine.h"
#include "ppu/ppu.h"

namespace kestrel {

// Keeps the register values together with the forms that drawing needs: scroll split into tile and
// pixel parts, a name-table window index, pattern-cache pointers and palette colours already
// looked up. ppuRegisterWrite updates both at once, and register 7 accesses video memory at
// ppuAddr, which then advances by ppuAddrIncrement. Registers 5 and 6 take writes in pairs and
// share ppuLatch and ppuTempAddr, so a half-finished pair on one carries over to the other;
// reading register 2 starts the pair afresh.
uint8_t ppuCtrl, ppuMask, ppuStatus, oamAddr;
uint16_t ppuAddr, ppuTempAddr;
uint8_t ppuLatch, ppuReadBuffer;
uint8_t nameTableIndex = 8;
const uint8_t* bgPatternCache = PatternCache;
const uint8_t* spritePatternCache = PatternCache + 0x4000;
uint16_t spriteHeight = 8;
uint8_t coarseScrollX, fineScrollX, coarseScrollY, fineScrollY;
uint8_t lineCoarseX, lineFineX, lineCoarseY, lineFineY;

void resetPpuRegisters() {
    ppuCtrl = ppuMask = ppuStatus = oamAddr = 0;
    ppuAddr = ppuTempAddr = 0;
    ppuLatch = ppuReadBuffer = 0;
    coarseScrollX = fineScrollX = coarseScrollY = fineScrollY = 0;
    lineCoarseX = lineFineX = lineCoarseY = lineFineY = 0;
    // This and the values below follow from ppuCtrl, so they must return to what a ppuCtrl of 0
    // gives; clearing the register alone would leave them stale.
    nameTableIndex = 8;
    spriteHeight = 8;
    bgPatternCache = PatternCache;
    spritePatternCache = PatternCache + 0x4000;
    ppuAddrIncrement = 1;
}

namespace {

// Bits 10-13 pick a 1 KB window and the low ten bits a byte in it: $2405 is byte 5 of window 9.
// Callers mask the address to 14 bits first.
uint8_t* videoByte(unsigned a) { return &PpuWindow[a >> 10][a & 0x3FF]; }

void writePalette(unsigned a, uint8_t v) {
    if ((a & 0x0F) == 0) {  // the universal background colour, shared by all eight palettes
        // A write to $3F00 or $3F10 fills entries 0, 4, ... 28, so entry 0 of each palette holds
        // the same colour.
        for (unsigned i = 0; i < 32; i += 4) {
            PpuMemory[0x3F00 + i] = v;
            ColourTable[i] = MasterPalette[v & 0x3F] | kBackgroundMarker;
        }
    } else if (a & 3) {
        PpuMemory[a] = v;
        ColourTable[a & 0x1F] = MasterPalette[v & 0x3F];
    }
    // $3F04, $3F08, ...: the mirrors of the background colour ignore writes.
}

void writeVideoMemory(uint8_t v) {
    unsigned a = ppuAddr & 0x3FFF;
    ppuAddr = static_cast<uint16_t>(ppuAddr + ppuAddrIncrement);
    if (a >= 0x3F00) {
        writePalette(a, v);
    } else if (a >= 0x2000) {
        // Name tables and their mirror at $3000-$3EFF receive the byte together.
        *videoByte(a) = v;
        *videoByte(a ^ 0x1000) = v;
    } else if (chrRamFlag) {
        // One bit per 1 KB page: $1234 sets bit 4, which makes refreshPatternCache decode page 4
        // again. Without it the cache would keep the old tiles.
        ChrDirtyMask |= static_cast<uint8_t>(1 << (a >> 10));
        *videoByte(a) = v;
    }
    // Pattern pages of CHR ROM are read-only: the write is dropped.
}

}  // namespace

uint8_t ppuRegisterRead(int reg) {
    switch (reg) {
        case 2:
            ppuLatch = 0;
            if (currentLine >= 243 && !(ppuCtrl & 0x80)) {
                ppuCtrl &= ~3;
                nameTableIndex = 8;
            }
            return ppuStatus;
        case 4:
            return SpriteMemory[oamAddr++];
        case 7: {
            // Reads lag by one: each returns the byte fetched by the read before it, so the first
            // read after setting an address does not give that address's byte.
            uint8_t previous = ppuReadBuffer;
            ppuReadBuffer = *videoByte(ppuAddr & 0x3FFF);
            ppuAddr = static_cast<uint16_t>(ppuAddr + ppuAddrIncrement);
            return previous;
        }
        default:
            return ppuReadBuffer;
    }
}

void ppuRegisterWrite(int reg, uint8_t v) {
    switch (reg) {
        case 0:
            ppuCtrl = v;
            ppuAddrIncrement = (v & 0x04) ? 32 : 1;
            nameTableIndex = static_cast<uint8_t>(8 + (v & 3));
            // Each half of the cache is 0x4000 bytes: 256 tiles of 64 one-byte pixels.
            bgPatternCache = PatternCache + ((v & 0x10) ? 0x4000 : 0);
            spritePatternCache = PatternCache + ((v & 0x08) ? 0x4000 : 0);
            spriteHeight = (v & 0x20) ? 16 : 8;
            ppuTempAddr = static_cast<uint16_t>((ppuTempAddr & ~0x0C00) | (v & 3) << 10);
            break;
        case 1:
            ppuMask = v;
            break;
        case 3:
            oamAddr = v;
            break;
        case 4:
            SpriteMemory[oamAddr++] = v;
            break;
        case 5:
            if (ppuLatch == 0) {
                coarseScrollX = v >> 3;
                fineScrollX = v & 7;
                ppuTempAddr = static_cast<uint16_t>((ppuTempAddr & ~0x001F) | v >> 3);
                ppuLatch = 1;
            } else {
                unsigned y = v;
                if (y >= 240) {
                    y -= 240;
                    nameTableIndex ^= 2;
                }
                coarseScrollY = static_cast<uint8_t>(y >> 3);
                fineScrollY = static_cast<uint8_t>(y & 7);
                ppuTempAddr = static_cast<uint16_t>((ppuTempAddr & 0x8C1F) | (v & 0xF8) << 2 | (v & 7) << 12);
                ppuLatch = 0;
            }
            break;
        case 6:
            if (ppuLatch == 0) {
                ppuTempAddr = static_cast<uint16_t>((v & 0x3F) << 8 | (ppuTempAddr & 0xFF));
                ppuLatch = 1;
            } else {
                ppuTempAddr = static_cast<uint16_t>((ppuTempAddr & 0xFF00) | v);
                ppuAddr = ppuTempAddr;
                // Outside vertical blank the address also selects the picture's name table, so
                // $2400 gives window 9; during vertical blank the selection is left alone.
                if (!(ppuStatus & 0x80)) nameTableIndex = static_cast<uint8_t>(8 + ((ppuTempAddr >> 10) & 3));
                ppuLatch = 0;
            }
            break;
        case 7:
            writeVideoMemory(v);
            break;
        default:  // $2002 is read-only
            break;
    }
}

}  // namespace kestrel
