// frame_loop.cpp: the reset, and the frame loop: every line gets 113 CPU cycles, then the
// board's line hook, then the line is drawn; fixed line numbers carry the frame's events.
#include "core/frame_loop.h"

#include <cstring>

#include "apu/apu.h"
#include "core/cartridge.h"
#include "core/host.h"
#include "core/machine.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "ppu/ppu.h"

namespace kestrel {

// Drives the machine one scanline at a time. runLine gives the CPU its slice, steps the frame
// interrupt and calls the board; endOfLine then draws, advances currentLine and fires the event
// tied to the new number. Interrupts are requested by setting nmiLine or irqLine to 0, which
// cpuRun notices when a slice begins. resetMachine must have succeeded and initEmulation filled
// LineType before a line runs.
uint16_t currentLine;
uint8_t LineType[263];
uint16_t frameSkipCounter;
uint16_t frameIrqCycles;
uint8_t frameIrqEnable;
uint8_t frameIrqFlag;
int32_t sprite0HitLine;

namespace {
constexpr int kLastVisibleLine = 239;
constexpr int kVblankLine = 243;

// The line's CPU time, split where sprite 0 is hit.
void runLineCpu() {
    if (sprite0HitLine == currentLine && LineType[currentLine] == 1) {
        // At X = 128 the first slice is 128 * 113 / 256 = 56 cycles and the second 57, so the line
        // still totals 113. An NMI requested between them is taken on entry to the second.
        auto split = static_cast<uint16_t>(SpriteMemory[3] * kCyclesPerLine / 256);
        cpuRun(split);
        if ((ppuMask & 0x18) == 0x18) ppuStatus |= 0x40;
        if ((ppuCtrl & 0x40) && (ppuMask & 0x10)) nmiLine = 0;
        cpuRun(static_cast<uint16_t>(kCyclesPerLine - split));
    } else {
        cpuRun(kCyclesPerLine);
    }
}

void stepFrameInterrupt() {
    frameIrqCycles = static_cast<uint16_t>(frameIrqCycles + kCyclesPerLine);
    // After a $4017 write clears the counter, the test first passes on the 264th step: 264 * 113 =
    // 29832, and the remainder 4 is kept so that the average rate does not drift.
    if (frameIrqCycles > kFrameIrqPeriod && frameIrqEnable) {
        frameIrqCycles %= kFrameIrqPeriod;
        irqLine = 0;
        frameIrqFlag |= 0x40;
    }
}
}  // namespace

int resetMachine() {
    const uint8_t* h = CartHeader;
    bool byte7Counts = h[12] == 0 && h[13] == 0 && h[14] == 0 && h[15] == 0;
    // Byte 7 is ignored unless bytes 12 to 15 are blank. With h[6] = $10 and h[7] = $40 the mapper
    // is $41, otherwise 1.
    mapperNumber = static_cast<uint8_t>((byte7Counts ? h[7] & 0xF0 : 0) | h[6] >> 4);
    verticalMirroring = h[6] & 1;
    batteryFlag = h[6] & 2;
    trainerFlag = h[6] & 4;
    fourScreenFlag = h[6] & 8;

    std::memset(WorkRam, 0, sizeof WorkRam);
    frameSkip = 0;
    frameSkipCounter = 0;
    ChrDirtyMask = 0xFF;
    std::memset(ColourTable, 0, sizeof ColourTable);
    std::memset(ApuRegs, 0, sizeof ApuRegs);
    padState1 = padState2 = systemButtons = 0;
    padIndex1 = padIndex2 = 0;
    resetPpu();
    resetApu();

    void (*init)() = findBoardInit(mapperNumber);
    if (!init) {
        showError("Mapper #%d is unsupported.\n", mapperNumber);
        return -1;
    }
    init();
    // This comes last because it fetches the reset vector through PrgWindow, which must be mapped
    // by then.
    cpuReset();
    return 0;
}

void resetPpu() {
    std::memset(PpuMemory, 0, sizeof PpuMemory);
    std::memset(SpriteMemory, 0, sizeof SpriteMemory);
    resetPpuRegisters();
    clipEnabled = 0;
    frameIrqEnable = 0;
    frameIrqCycles = 0;
    frameIrqFlag = 0;
    sprite0HitLine = 0;
    currentLine = 0;
    for (int i = 0; i < 16; ++i) PpuWindow[i] = PpuMemory + i * kChrPageSize;
    setMirroring(verticalMirroring);
    chrRamFlag = chrUnits == 0;
}

void initEmulation() {
    buildCpuTables();
    for (int line = 0; line < kLinesPerFrame; ++line)
        LineType[line] = line <= kLastVisibleLine ? 1 : line < kVblankLine ? 3 : 4;
}

void finishEmulation() {
    closeSoundOutput();
    releaseCartridge();
}

void emulationLoop() {
    initEmulation();
    while (quitRequested() != -1) runLines();
    finishEmulation();
}

int runLine() {
    runLineCpu();
    stepFrameInterrupt();
    boardHooks.onScanline();
    return endOfLine();
}

int runLines() {
    while (runLine() != -1) {
    }
    return -1;
}

int endOfLine() {
    if (frameSkipCounter == 0 && LineType[currentLine] == 1) renderLine();
    lineCoarseY = coarseScrollY;
    lineFineY = fineScrollY;
    lineCoarseX = coarseScrollX;
    lineFineX = fineScrollX;
    currentLine = currentLine == kLinesPerFrame - 1 ? 0 : currentLine + 1;

    if (currentLine == 0) {
        ppuStatus = 0;
        if (chrUnits == 0 && frameSkipCounter == 0) refreshPatternCache();
        // Reads decoded pixels, so the CHR RAM refresh has to come first.
        computeSprite0HitLine();
    } else if (currentLine == kLastVisibleLine + 1 && frameSkipCounter == 0) {
        displayFrame();
    } else if (currentLine == kVblankLine) {
        // Stepped below the picture, so a frame is drawn or skipped whole. With frameSkip = 2 it
        // runs 0, 1, 2, 0: one frame in three is drawn.
        frameSkipCounter = frameSkipCounter < frameSkip ? frameSkipCounter + 1 : 0;
        ppuStatus = 0x80;
        ppuLatch = 0;
        renderAudioFrame();
        boardHooks.onVblank();
        readPads(padState1, padState2, systemButtons);
        if (ppuCtrl & 0x80) nmiLine = 0;
        if (systemButtons & kQuitButton) return -1;
    }
    return 0;
}

// Predicts the hit from sprite 0 alone, ignoring the background: the first row with a nonzero
// pixel decides. With y = 50 and row 3 the result is 54. A result above 239 is never a visible
// line, so no split follows.
void computeSprite0HitLine() {
    int y = SpriteMemory[0], tile = SpriteMemory[1], attributes = SpriteMemory[2];
    if (y == 0 || y >= 240) {
        sprite0HitLine = kNoSprite0Hit;
        return;
    }
    int height = spriteHeight;
    const uint8_t* rows;  // `height` consecutive rows of 8 decoded pixels
    if (ppuCtrl & 0x20)
        rows = PatternCache + (tile & 1) * 0x4000 + (tile & 0xFE) * 64;
    else
        rows = spritePatternCache + tile * 64;
    bool flipped = attributes & 0x80;
    for (int i = 0; i < height; ++i) {
        const uint8_t* row = rows + (flipped ? height - 1 - i : i) * 8;
        for (int x = 0; x < 8; ++x) {
            if (row[x]) {
                sprite0HitLine = y + 1 + i;
                return;
            }
        }
    }
    sprite0HitLine = kNoSprite0Hit;
}

}  // namespace kestrel
