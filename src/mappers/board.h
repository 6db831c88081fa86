// board.h: the contract between the machine and a cartridge board: the hook set every board
// init installs, the mapper table, and the bank helpers every board shares.
#pragma once
#include <cstdint>

namespace kestrel {

struct BoardHooks {
    void (*initBoard)() = nullptr;
    void (*writeRom)(uint16_t address, uint8_t value) = nullptr;        // $8000-$FFFF
    void (*writeCartRam)(uint16_t address, uint8_t value) = nullptr;    // $6000-$7FFF, no battery
    void (*writeExpansion)(uint16_t address, uint8_t value) = nullptr;  // $4016, $4018-$5FFF
    uint8_t (*readExpansion)(uint16_t address) = nullptr;               // $4000-$5FFF but $4014-$4017
    void (*onVblank)() = nullptr;
    void (*onScanline)() = nullptr;                        // after each line's CPU time
    void (*onPatternFetch)(uint16_t patternAddress) = nullptr;  // each background tile drawn
    void (*onLineRender)(int phase) = nullptr;             // 1 before a drawn line, 0 before its sprites
};

// The active board's hooks; never null once a board is installed.
extern BoardHooks boardHooks;
// The default pattern-fetch hook: the renderer skips the per-tile call while it is installed.
void ignorePatternFetch(uint16_t patternAddress);
// Installs a board's hooks; those it leaves null get mapper 0's defaults. Also points
// CartRamWindow at CartRam, as every board starts.
void installBoardHooks(const BoardHooks& hooks);

struct MapperEntry {
    int32_t number;
    void (*init)();
};
extern const MapperEntry MapperTable[];  // ends with number -1
// The init for a mapper number, or null when the board is not supported.
void (*findBoardInit(int number))();

// Bank helpers. Bank numbers are reduced by a true remainder of the image's bank count, and
// a run of pages wraps inside the image, so no window ever leaves its buffer.
int prgPageCount();                   // 8 KB PRG pages (at least 1)
int chrPageCount();                   // 1 KB CHR ROM pages (0 with CHR RAM)
int reduceBank(int bank, int count);  // bank mod count, 0 when count is 0

// Maps `count` consecutive 8 KB pages into PrgWindow[first...], starting at `page`.
void mapPrg(int firstWindow, int count, int page);
// Maps `count` consecutive 1 KB CHR ROM pages into PpuWindow[first...] and refreshes the
// pattern cache; with CHR RAM the pages come from PpuMemory's eight CHR RAM pages.
void mapChr(int firstWindow, int count, int page);
// The same for the eight CHR RAM pages of PpuMemory, whatever the image has.
void mapChrRam(int firstWindow, int count, int page);
// The same over all sixteen 1 KB pages of PpuMemory, for boards whose CHR RAM banks reach
// past the pattern pages into the name-table area.
void mapPpuMemory(int firstWindow, int count, int page);

// The standard initial layout: 16 KB bank 0 at $8000, the last 16 KB at $C000.
void mapFirstAndLastPrg();

}  // namespace kestrel
