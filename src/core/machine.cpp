// machine.cpp: storage of the machine state and the constant master palette.
#include "core/machine.h"

namespace kestrel {

// Defines the state that the frame loop, bus and interpreter share directly, without accessors.
// Arrays hold the bytes, while window pointers choose which page an address shows, so switching a
// bank can move a pointer instead of copying data. PrgRom and ChrRom borrow storage owned by the
// cartridge loader.
uint8_t WorkRam[0x800];
uint8_t CartRam[0x2000];
uint8_t* CartRamWindow = CartRam;
uint8_t* PrgRom = nullptr;
uint8_t* ChrRom = nullptr;
// Null until mapped; the CPU cannot fetch from $8000 up before that.
uint8_t* PrgWindow[4];
uint8_t PpuMemory[0x4000];
uint8_t* PpuWindow[16];
uint16_t ppuAddrIncrement = 1;
uint8_t SpriteMemory[256];
uint8_t PatternCache[8 * 0x1000];
const uint8_t* PatternCacheTag[8];
uint8_t ChrDirtyMask = 0xFF;

uint16_t FrameBuffer[240][256];
uint16_t ColourTable[32];

// Every entry leaves bit 15 clear, which keeps kBackgroundMarker distinguishable from colour.
const uint16_t MasterPalette[64] = {
    0x39CE, 0x1071, 0x0015, 0x2013, 0x440E, 0x5402, 0x5000, 0x3C20,
    0x20A0, 0x0100, 0x0140, 0x00E2, 0x0CEB, 0x0000, 0x0000, 0x0000,
    0x5EF7, 0x01DD, 0x10FD, 0x401E, 0x5C17, 0x700B, 0x6CA0, 0x6521,
    0x45C0, 0x0240, 0x02A0, 0x0247, 0x0211, 0x0000, 0x0000, 0x0000,
    0x7FFF, 0x1EFF, 0x2E5F, 0x223F, 0x79FF, 0x7DD6, 0x7DCC, 0x7E67,
    0x7AE7, 0x4342, 0x2769, 0x2FF3, 0x03BB, 0x0000, 0x0000, 0x0000,
    0x7FFF, 0x579F, 0x635F, 0x6B3F, 0x7F1F, 0x7F1B, 0x7EF6, 0x7F75,
    0x7F94, 0x73F4, 0x57D7, 0x5BF9, 0x4FFE, 0x0000, 0x0000, 0x0000,
};

uint8_t CartHeader[16];
uint8_t prgUnits;
uint8_t chrUnits;
uint8_t mapperNumber;
uint8_t verticalMirroring;
uint8_t batteryFlag;
uint8_t trainerFlag;
uint8_t fourScreenFlag;
uint8_t chrRamFlag;

uint16_t frameSkip;
uint8_t clipEnabled;

uint32_t padState1;
uint32_t padState2;
uint32_t systemButtons;

}  // namespace kestrel
