// machine.h: the one emulated machine: its memories, windows, colour tables, cartridge facts,
// settings the core reads and the controller words. Plain globals, reset together.
#pragma once
#include <cstdint>

namespace kestrel {

constexpr int kPrgPageSize = 0x2000;  // one CPU window
constexpr int kChrPageSize = 0x400;   // one PPU window

extern uint8_t WorkRam[0x800];
extern uint8_t CartRam[0x2000];
extern uint8_t* CartRamWindow;        // what $6000-$7FFF reads show without a battery
extern uint8_t* PrgRom;               // prgUnits x 16 KB (at least one 8 KB page is allocated)
extern uint8_t* ChrRom;               // chrUnits x 8 KB, null for CHR RAM
extern uint8_t* PrgWindow[4];         // $8000, $A000, $C000, $E000
extern uint8_t PpuMemory[0x4000];     // CHR RAM, four name tables, $3000-$3FFF and the palette
extern uint8_t* PpuWindow[16];        // 1 KB pages of PPU $0000-$3FFF
extern uint16_t ppuAddrIncrement;
extern uint8_t SpriteMemory[256];
extern uint8_t PatternCache[8 * 0x1000];  // decoded pixels (0-3), 4 KB per pattern page
extern const uint8_t* PatternCacheTag[8];
extern uint8_t ChrDirtyMask;

// Pixels are 5-5-5 colour; bit 15 marks the universal background colour drawn by the background.
constexpr uint16_t kBackgroundMarker = 0x8000;
extern uint16_t FrameBuffer[240][256];
extern const uint16_t MasterPalette[64];
extern uint16_t ColourTable[32];

// Cartridge facts, taken from the header at reset.
extern uint8_t CartHeader[16];
extern uint8_t prgUnits;              // 16 KB units
extern uint8_t chrUnits;              // 8 KB units, 0 means CHR RAM
extern uint8_t mapperNumber;
extern uint8_t verticalMirroring;
extern uint8_t batteryFlag;
extern uint8_t trainerFlag;
extern uint8_t fourScreenFlag;
extern uint8_t chrRamFlag;

// Settings the core reads; the front end loads them after each reset.
extern uint16_t frameSkip;
extern uint8_t clipEnabled;

// Controller words: bit 0 A, 1 B, 2 Select, 3 Start, 4 Up, 5 Down, 6 Left, 7 Right.
extern uint32_t padState1;
extern uint32_t padState2;
extern uint32_t systemButtons;        // bit 0: quit at the next vertical blank
constexpr uint32_t kQuitButton = 1;

}  // namespace kestrel
