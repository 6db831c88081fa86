// framework.cpp: the default hooks (mapper 0's), hook installation, the mapper lookup and the
// bank helpers shared by every board.
#include "core/machine.h"
#include "mappers/board.h"
#include "ppu/ppu.h"

namespace kestrel {

// Holds the single hook set the machine calls through and turns bank numbers into window pointers.
// A board's init calls installBoardHooks first, then maps its starting banks; later register
// writes use the same map helpers. The helpers pass each page number through reduceBank before it
// becomes a pointer, and those that move CHR windows finish by refreshing the pattern cache.
BoardHooks boardHooks;

namespace {

void ignoreWrite(uint16_t, uint8_t) {}
// Yields the high byte of the address, so a read of $5123 gives $51.
uint8_t openBus(uint16_t address) { return static_cast<uint8_t>(address >> 8); }
void nothing() {}
void ignorePhase(int) {}

}  // namespace

void ignorePatternFetch(uint16_t) {}

void installBoardHooks(const BoardHooks& hooks) {
    boardHooks = hooks;
    if (!boardHooks.writeRom) boardHooks.writeRom = ignoreWrite;
    if (!boardHooks.writeCartRam) boardHooks.writeCartRam = ignoreWrite;
    if (!boardHooks.writeExpansion) boardHooks.writeExpansion = ignoreWrite;
    if (!boardHooks.readExpansion) boardHooks.readExpansion = openBus;
    if (!boardHooks.onVblank) boardHooks.onVblank = nothing;
    if (!boardHooks.onScanline) boardHooks.onScanline = nothing;
    if (!boardHooks.onPatternFetch) boardHooks.onPatternFetch = ignorePatternFetch;
    if (!boardHooks.onLineRender) boardHooks.onLineRender = ignorePhase;
    CartRamWindow = CartRam;
}

void (*findBoardInit(int number))() {
    // The -1 entry is tested before any comparison, so asking for -1 also gives null.
    for (const MapperEntry* entry = MapperTable; entry->number != -1; ++entry)
        if (entry->number == number) return entry->init;
    return nullptr;
}

// With no PRG units the count is still 1, which keeps page arithmetic on a non-empty range.
int prgPageCount() { return prgUnits ? prgUnits * 2 : 1; }
int chrPageCount() { return chrUnits * 8; }

int reduceBank(int bank, int count) {
    if (count <= 0) return 0;
    int r = bank % count;
    // The remainder takes the sign of `bank`: -1 % 8 is -1, which becomes page 7.
    return r < 0 ? r + count : r;
}

void mapPrg(int firstWindow, int count, int page) {
    int pages = prgPageCount();
    // Pages are reduced one by one, so four pages from 0 on a two-page image map as 0, 1, 0, 1.
    for (int i = 0; i < count; ++i)
        PrgWindow[firstWindow + i] = PrgRom + reduceBank(page + i, pages) * kPrgPageSize;
}

namespace {
void mapPpuPages(int firstWindow, int count, int page, int pages) {
    for (int i = 0; i < count; ++i)
        PpuWindow[firstWindow + i] = PpuMemory + reduceBank(page + i, pages) * kChrPageSize;
    refreshPatternCache();
}
}  // namespace

void mapChrRam(int firstWindow, int count, int page) { mapPpuPages(firstWindow, count, page, 8); }

void mapPpuMemory(int firstWindow, int count, int page) {
    constexpr int kPpuMemoryPages = sizeof PpuMemory / kChrPageSize;
    mapPpuPages(firstWindow, count, page, kPpuMemoryPages);
}

void mapChr(int firstWindow, int count, int page) {
    int pages = chrPageCount();
    if (pages == 0) return mapChrRam(firstWindow, count, page);
    for (int i = 0; i < count; ++i)
        PpuWindow[firstWindow + i] = ChrRom + reduceBank(page + i, pages) * kChrPageSize;
    refreshPatternCache();
}

void mapFirstAndLastPrg() {
    mapPrg(0, 2, 0);
    // With 16 pages this maps 14 and 15 at $C000.
    mapPrg(2, 2, prgPageCount() - 2);
}

}  // namespace kestrel
