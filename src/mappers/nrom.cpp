// nrom.cpp: mapper 0, no mapper: up to 32 KB of PRG (16 KB shown twice) and 8 KB of CHR.
#include "core/machine.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "mappers/boards.h"

namespace kestrel {

void initMapper0() {
    installBoardHooks({.initBoard = initMapper0});
    mapPrg(0, 4, 0);  // 16 KB images wrap, so $C000 repeats $8000
    if (chrUnits > 0) mapChr(0, 8, 0);
    setInterruptIdleLevels(1, 1);
}

}  // namespace kestrel
