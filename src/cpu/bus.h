// bus.h: the CPU address space: work RAM, picture and sound registers, controllers,
// sprite DMA, the frame-interrupt register, cartridge RAM, the PRG windows and board hooks.
#pragma once
#include <cstdint>

namespace kestrel {

extern uint8_t ApuRegs[0x18];        // last value written to each of $4000-$4017
extern uint32_t padIndex1, padIndex2;  // serial position (0-23) of the next controller bit

uint8_t cpuRead(uint16_t address);
void cpuWrite(uint16_t address, uint8_t value);

}  // namespace kestrel
