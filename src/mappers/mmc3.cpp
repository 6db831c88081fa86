// mmc3.cpp: the MMC3 board (mapper 4): two switchable 8 KB PRG pages, six CHR banks (two of
// 2 KB, four of 1 KB) with inversion bits, software mirroring and a line counter that raises
// an interrupt.
#include "core/frame_loop.h"
#include "core/machine.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

constexpr uint8_t kPrgInversion = 0x40;
constexpr uint8_t kChrInversion = 0x80;
constexpr uint8_t kRenderingOn = 0x18;  // background or sprites enabled
constexpr int kVisibleLines = 240;

struct Mmc3 {
    uint8_t bankSelect = 0;
    int bankReg[8] = {};  // R0-R5 1 KB CHR banks (R0, R1 even), R6-R7 8 KB PRG banks
    uint8_t irqLatch = 0, irqCounter = 0;
    bool irqEnabled = false, irqPending = false;
    bool irqReload = false;         // reload at the next counted line
    bool irqReloadAtFrame = false;  // requested in vertical blank, done at the first counted line
};
Mmc3 board;

void updatePrg() {
    int secondLast = prgPageCount() - 2;
    bool inverted = board.bankSelect & kPrgInversion;
    mapPrg(0, 1, inverted ? secondLast : board.bankReg[6]);
    mapPrg(1, 1, board.bankReg[7]);
    mapPrg(2, 1, inverted ? board.bankReg[6] : secondLast);
    mapPrg(3, 1, secondLast + 1);
}

void updateChr() {
    if (chrUnits == 0) return mapChrRam(0, 8, 0);
    int twoKb = board.bankSelect & kChrInversion ? 4 : 0;  // the 2 KB banks' half
    int oneKb = 4 - twoKb;
    mapChr(twoKb, 2, board.bankReg[0]);
    mapChr(twoKb + 2, 2, board.bankReg[1]);
    for (int i = 0; i < 4; ++i) mapChr(oneKb + i, 1, board.bankReg[2 + i]);
}

void writeBankData(uint8_t value) {
    int r = board.bankSelect & 7;
    if (r >= 6) {
        board.bankReg[r] = value;
        updatePrg();
        return;
    }
    if (chrUnits == 0) return;  // CHR RAM is not banked
    board.bankReg[r] = r < 2 ? value & 0xFE : value;
    updateChr();
}

void writeRom(uint16_t address, uint8_t value) {
    switch (address & 0xE001) {
        case 0x8000:
            board.bankSelect = value;
            updateChr();
            updatePrg();
            break;
        case 0x8001: writeBankData(value); break;
        case 0xA000:
            if (!fourScreenFlag) setMirroring(value & 1 ? 0 : 1);
            break;
        case 0xA001: break;  // PRG RAM protection is not emulated
        case 0xC000: board.irqLatch = value; break;
        case 0xC001:
            if (currentLine < kVisibleLines) {
                board.irqReload = true;
            } else {
                board.irqReloadAtFrame = true;
                board.irqReload = false;
            }
            break;
        case 0xE000:
            board.irqPending = false;
            board.irqEnabled = false;
            break;
        case 0xE001:
            board.irqEnabled = true;
            board.irqPending = false;
            break;
    }
}

// Counts visible lines while rendering is on; the request stays asserted until acknowledged.
void onScanline() {
    if (currentLine < kVisibleLines && (ppuMask & kRenderingOn)) {
        if (board.irqReloadAtFrame) {
            board.irqReloadAtFrame = false;
            board.irqCounter = board.irqLatch;
        }
        if (board.irqReload) {
            board.irqReload = false;
            board.irqCounter = board.irqLatch;
        } else if (board.irqCounter > 0) {
            --board.irqCounter;
        }
        if (board.irqCounter == 0) {
            board.irqReload = true;
            if (board.irqEnabled) board.irqPending = true;
        }
    }
    if (board.irqPending) irqLine = 0;
}

}  // namespace

void initMapper4() {
    board = Mmc3{};
    installBoardHooks({.initBoard = initMapper4, .writeRom = writeRom, .onScanline = onScanline});
    board.bankReg[7] = 1;
    updatePrg();
    if (chrUnits > 0) {
        const int initialChr[6] = {0, 2, 4, 5, 6, 7};
        for (int r = 0; r < 6; ++r) board.bankReg[r] = initialChr[r];
        updateChr();
    }
    setInterruptIdleLevels(1, 1);
}

}  // namespace kestrel
