// ppu.h: the picture processor: its registers and scroll model, register access from the CPU,
// the pattern cache and name-table mirroring, and the line renderer.
#pragma once
#include <cstdint>

namespace kestrel {

extern uint8_t ppuCtrl;      // $2000
extern uint8_t ppuMask;      // $2001
extern uint8_t ppuStatus;    // bit 7 vertical blank, 6 sprite-0 hit, 5 eight sprites on a line
extern uint8_t oamAddr;
extern uint16_t ppuAddr;
extern uint16_t ppuTempAddr;
extern uint8_t ppuLatch;     // 0: next $2005/$2006 write is the first of a pair
extern uint8_t ppuReadBuffer;
extern uint8_t nameTableIndex;  // PpuWindow index (8-11) holding the screen's top-left tile
extern const uint8_t* bgPatternCache;
extern const uint8_t* spritePatternCache;
extern uint16_t spriteHeight;
extern uint8_t coarseScrollX, fineScrollX, coarseScrollY, fineScrollY;
extern uint8_t lineCoarseX, lineFineX, lineCoarseY, lineFineY;  // latched at each line's end

// Register values of a reset.
void resetPpuRegisters();
uint8_t ppuRegisterRead(int reg);
void ppuRegisterWrite(int reg, uint8_t value);

// Decodes every pattern page whose window moved or that was written since its last decode.
void refreshPatternCache();
// Points the four name tables (PpuWindow[8..11]) by arrangement 0-5.
void setMirroring(int mode);

// Draws line currentLine into FrameBuffer.
void renderLine();

}  // namespace kestrel
