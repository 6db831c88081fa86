// simple_boards.cpp: the one-register boards (mappers 2, 3, 7, 8, 11, 13 and 34). A write
// maps directly from the value written; the boards keep no state beyond the windows.
#include "core/machine.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

void mapFirstChr() {
    if (chrUnits > 0) mapChr(0, 8, 0);
}

// Mapper 2 (UxROM): a 16 KB bank at $8000, the last 16 KB fixed at $C000.
void writeMapper2(uint16_t, uint8_t v) { mapPrg(0, 2, v * 2); }

// Mapper 3 (CNROM): an 8 KB CHR bank.
void writeMapper3(uint16_t, uint8_t v) { mapChr(0, 8, v * 8); }

// Mapper 7 (AxROM): a 32 KB bank and the single-screen page.
void writeMapper7(uint16_t, uint8_t v) {
    mapPrg(0, 4, (v & 7) * 4);
    setMirroring(v & 0x10 ? 2 : 3);
}

// Mapper 8: a 16 KB bank at $8000 from bits 3-7, an 8 KB CHR bank from bits 0-2.
void writeMapper8(uint16_t, uint8_t v) {
    mapPrg(0, 2, (v >> 2) & 0x3E);
    mapChr(0, 8, (v & 7) * 8);
}

// Mapper 11 (Color Dreams): a 32 KB bank from bit 0, an 8 KB CHR bank from bits 4-6.
void writeMapper11(uint16_t, uint8_t v) {
    mapPrg(0, 4, (v & 1) * 4);
    mapChr(0, 8, ((v >> 4) & 7) * 8);
}

// Mapper 13 (CPROM): a 32 KB bank from bits 4-5; $1000-$1FFF shows one of the four 4 KB
// pages of PpuMemory, the last two of which share the name-table area.
void writeMapper13(uint16_t, uint8_t v) {
    mapPrg(0, 4, (v >> 2) & 0x0C);
    mapPpuMemory(4, 4, (v & 3) * 4);
}

// Mapper 34 (BNROM and NINA-001): a 32 KB bank through $8000-$FFFF or $7FFD, and two 4 KB
// CHR banks through $7FFE and $7FFF.
void writeMapper34(uint16_t, uint8_t v) { mapPrg(0, 4, (v * 4) & 0xFF); }

void writeMapper34CartRam(uint16_t address, uint8_t v) {
    switch (address) {
        case 0x7FFD: writeMapper34(address, v); break;
        case 0x7FFE: mapChr(0, 4, (v * 4) & 0xFF); break;
        case 0x7FFF: mapChr(4, 4, (v * 4) & 0xFF); break;
    }
}

}  // namespace

void initMapper2() {
    installBoardHooks({.initBoard = initMapper2, .writeRom = writeMapper2});
    mapFirstAndLastPrg();
    setInterruptIdleLevels(1, 1);
}

void initMapper3() {
    installBoardHooks({.initBoard = initMapper3, .writeRom = writeMapper3});
    mapPrg(0, 4, 0);  // a 16 KB image wraps, so $C000 repeats $8000
    mapFirstChr();
    setInterruptIdleLevels(1, 1);
}

void initMapper7() {
    installBoardHooks({.initBoard = initMapper7, .writeRom = writeMapper7});
    mapPrg(0, 4, 0);
    setInterruptIdleLevels(1, 1);
}

void initMapper8() {
    installBoardHooks({.initBoard = initMapper8, .writeRom = writeMapper8});
    mapPrg(0, 4, 0);
    mapFirstChr();
    setInterruptIdleLevels(1, 1);
}

void initMapper11() {
    installBoardHooks({.initBoard = initMapper11, .writeRom = writeMapper11});
    mapPrg(0, 4, 0);
    mapFirstChr();
    setMirroring(1);
    setInterruptIdleLevels(1, 1);
}

void initMapper13() {
    installBoardHooks({.initBoard = initMapper13, .writeRom = writeMapper13});
    mapPrg(0, 4, 0);
    mapPpuMemory(0, 4, 0);
    mapPpuMemory(4, 4, 0);
    setInterruptIdleLevels(1, 1);
}

void initMapper34() {
    installBoardHooks(
        {.initBoard = initMapper34, .writeRom = writeMapper34, .writeCartRam = writeMapper34CartRam});
    mapFirstAndLastPrg();
    mapFirstChr();
    setInterruptIdleLevels(1, 1);
}

}  // namespace kestrel
