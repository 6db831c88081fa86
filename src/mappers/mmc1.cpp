// mmc1.cpp: the MMC1 board (mapper 1): four 5-bit registers loaded one bit per write,
// 16 KB or 32 KB PRG banks, 4 KB or 8 KB CHR banks, and a 256 KB outer bank on 512 KB and
// 1024 KB images.
#include "core/machine.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

constexpr uint8_t kPrgSixteenKbMode = 0x08;  // control bit 3
constexpr uint8_t kPrgSwitchLow = 0x04;      // control bit 2: $8000 switches, $C000 is fixed
constexpr uint8_t kChrFourKbMode = 0x10;     // control bit 4

struct Mmc1 {
    uint16_t lastAddress = 0;
    uint8_t shiftValue = 0;
    int shiftCount = 0;
    uint8_t mmc1Reg[4] = {12, 0, 0, 0};  // control, CHR bank 0, CHR bank 1, PRG bank
    int sizeClass = 0;                   // 0 ordinary, 1 512 KB PRG, 2 1024 KB PRG
    int outerBank = 0;                   // 256 KB outer bank
    bool outerToggle = false;            // the 1024 KB scheme takes every second outer write
    int prgPage[4] = {};                 // 8 KB pages inside the outer bank
    int fixedLow = 0, fixedHigh = 0;     // the fixed last 16 KB
};
Mmc1 board;

uint8_t control() { return board.mmc1Reg[0]; }
int bit4(uint8_t value) { return value >> 4 & 1; }

void applyPrg() {
    for (int k = 0; k < 4; ++k) mapPrg(k, 1, (board.prgPage[k] & 0x1F) + board.outerBank * 32);
}

void setPrgPages(int p0, int p1, int p2, int p3) {
    board.prgPage[0] = p0;
    board.prgPage[1] = p1;
    board.prgPage[2] = p2;
    board.prgPage[3] = p3;
}

void writeControl() {
    // Mirroring at once; the PRG and CHR mode bits wait for the next bank register load.
    static constexpr int kMirroring[4] = {3, 2, 1, 0};
    setMirroring(kMirroring[control() & 3]);
}

void writeChrBank0() {
    uint8_t v = board.mmc1Reg[1];
    if (board.sizeClass == 2) {
        if (control() & kChrFourKbMode) {
            if (!board.outerToggle) {
                board.outerToggle = true;
                return;
            }
            board.outerBank = bit4(v);
            if (control() & kPrgSixteenKbMode) board.outerBank |= bit4(board.mmc1Reg[2]) << 1;
            board.outerToggle = false;
        } else {
            board.outerBank = bit4(v) ? 3 : 0;
        }
        applyPrg();
        return;
    }
    if (board.sizeClass == 1 && chrUnits == 0) {
        board.outerBank = bit4(v);
        applyPrg();
        return;
    }
    if (chrUnits == 0) return;
    mapChr(0, control() & kChrFourKbMode ? 4 : 8, (v * 4) & 0xFF);
}

void writeChrBank1() {
    uint8_t v = board.mmc1Reg[2];
    if (board.sizeClass == 2 && (control() & kPrgSixteenKbMode)) {
        if (board.outerToggle) {
            board.outerBank = bit4(board.mmc1Reg[1]) + 2 * bit4(v);
            applyPrg();
            board.outerToggle = false;
        } else {
            board.outerToggle = true;
        }
    }
    if (!(control() & kChrFourKbMode)) return;  // no effect in 8 KB mode
    if (chrUnits == 0)
        mapPpuMemory(4, 4, (v * 4) & 0xFF);  // banks of CHR RAM wrap inside PpuMemory
    else
        mapChr(4, 4, (v * 4) & 0xFF);
}

void writePrgBank() {
    int d = (board.mmc1Reg[3] * 2) & 0xFF;
    bool ordinary = board.sizeClass == 0;
    if (!(control() & kPrgSixteenKbMode)) {
        // 32 KB; on the large images only the lower half follows.
        board.prgPage[0] = d;
        board.prgPage[1] = d + 1;
        if (ordinary) {
            board.prgPage[2] = d + 2;
            board.prgPage[3] = d + 3;
        }
    } else if (control() & kPrgSwitchLow) {
        setPrgPages(d, d + 1, board.fixedLow, board.fixedHigh);
    } else if (ordinary) {
        setPrgPages(0, 1, d, d + 1);
    }
    applyPrg();
}

void writeRom(uint16_t address, uint8_t value) {
    if ((address ^ board.lastAddress) & 0x6000) {  // another register: start over
        board.shiftValue = 0;
        board.shiftCount = 0;
    }
    board.lastAddress = address;
    if (value & 0x80) {
        board.shiftValue = 0;
        board.shiftCount = 0;
        return;
    }
    if (value & 1) board.shiftValue |= static_cast<uint8_t>(1 << board.shiftCount);
    if (++board.shiftCount < 5) return;

    int r = address >> 13 & 3;
    board.mmc1Reg[r] = board.shiftValue;
    board.shiftValue = 0;
    board.shiftCount = 0;
    switch (r) {
        case 0: writeControl(); break;
        case 1: writeChrBank0(); break;
        case 2: writeChrBank1(); break;
        case 3: writePrgBank(); break;
    }
}

}  // namespace

void initMapper1() {
    board = Mmc1{};
    installBoardHooks({.initBoard = initMapper1, .writeRom = writeRom});
    board.sizeClass = prgUnits == 64 ? 2 : prgUnits == 32 ? 1 : 0;
    board.fixedLow = board.sizeClass == 0 ? prgPageCount() - 2 : 30;
    board.fixedHigh = board.sizeClass == 0 ? prgPageCount() - 1 : 31;
    setPrgPages(0, 1, board.fixedLow, board.fixedHigh);
    applyPrg();
    // CHR ROM shows the 8 KB the cleared CHR register selects, not the empty CHR RAM.
    if (chrUnits > 0) mapChr(0, 8, 0);
    setInterruptIdleLevels(1, 1);
}

}  // namespace kestrel
