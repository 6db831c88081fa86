// frame_loop.h: the reset and the line-by-line frame loop that places every timed event.
#pragma once
#include <cstdint>

namespace kestrel {

constexpr int kCyclesPerLine = 113;
constexpr int kLinesPerFrame = 263;
constexpr int kFrameIrqPeriod = 29828;
constexpr int kNoSprite0Hit = 241;

extern uint16_t currentLine;       // 0-262
extern uint8_t LineType[263];      // 1 visible, 3 post-render, 4 vertical blank
extern uint16_t frameSkipCounter;  // 0 while the current frame is drawn
extern uint16_t frameIrqCycles;
extern uint8_t frameIrqEnable;
extern uint8_t frameIrqFlag;       // bit 6: a frame interrupt fired and was not read yet
extern int32_t sprite0HitLine;     // 241: no hit this frame

// Header facts, memories, picture and sound processors, board init, CPU reset.
// -1 (after telling the user) when the mapper is not supported.
int resetMachine();
void resetPpu();

// The emulation thread's body: runs lines until the user quits, then lets the image go.
void emulationLoop();
void initEmulation();
void finishEmulation();
// Runs lines until a quit is seen at a vertical blank; returns -1 then.
int runLines();
// One line: its CPU time, the frame-interrupt step, the board's line hook, endOfLine.
int runLine();
int endOfLine();
void computeSprite0HitLine();

}  // namespace kestrel
