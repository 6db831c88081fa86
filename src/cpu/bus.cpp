// bus.cpp: cpuRead and cpuWrite, one switch over the top three address bits.
#include "cpu/bus.h"

#include <cstring>

#include "apu/apu.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "mappers/board.h"
#include "ppu/ppu.h"

namespace kestrel {

// Decodes each CPU address by its top three bits and sends it to memory, a picture or sound
// register, a controller or the board. Reads of $8000 and up index PrgWindow, while writes there
// go to the board hook and leave PRG alone. ApuRegs remembers register writes, and the controller
// strobe depends on the previous one.
uint8_t ApuRegs[0x18];
uint32_t padIndex1, padIndex2;

namespace {

uint8_t readPad(uint32_t state, uint32_t& index) {
    // Bit 6 is set in every answer: state $08 gives $41 at index 3 and $40 at index 2.
    auto bit = static_cast<uint8_t>(0x40 | ((state >> index) & 1));
    index = index == 23 ? 0 : index + 1;
    return bit;
}

uint8_t readRegisterArea(uint16_t address) {
    switch (address) {
        case 0x4014:
            return 0x14;
        case 0x4015: {
            auto status = static_cast<uint8_t>(frameIrqFlag | readApuStatus());
            frameIrqFlag &= ~0x40;  // the flag is read once; a pending IRQ stays pending
            return status;
        }
        case 0x4016:
            return readPad(padState1, padIndex1);
        case 0x4017:
            return readPad(padState2, padIndex2);
        default:
            return boardHooks.readExpansion(address);
    }
}

// Sprite DMA copies 256 bytes at no CPU cost; $2000-$5FFF sources copy nothing.
void spriteDma(uint8_t v) {
    // The high bits of v pick the memory and the rest the page: $C1 reads PrgWindow[2] + $100.
    // Even page $1F ends exactly at the 8 KB boundary.
    const uint8_t* source;
    switch (v >> 5) {
        case 0: source = WorkRam + (v & 7) * 256; break;
        case 1: case 2: return;
        case 3: source = CartRam + (v & 0x1F) * 256; break;
        default: source = PrgWindow[(v >> 5) - 4] + (v & 0x1F) * 256; break;
    }
    std::memcpy(SpriteMemory, source, 256);
}

void writeRegisterArea(uint16_t address, uint8_t value) {
    if (address <= 0x4013) {
        ApuWriteHandlers[address - 0x4000](address, value);
    } else if (address == 0x4014) {
        spriteDma(value);
    } else if (address == 0x4015) {
        writeApuEnable(address, value);
    } else if (address == 0x4016) {
        boardHooks.writeExpansion(address, value);
        // Only a 0 to 1 change of bit 0 rewinds both pads. ApuRegs still holds the old value here,
        // so the store at the end must stay after this test.
        if (!(ApuRegs[0x16] & 1) && (value & 1)) padIndex1 = padIndex2 = 0;
    } else if (address == 0x4017) {
        frameIrqCycles = 0;
        frameIrqEnable = (value & 0xC0) == 0;
    } else {
        boardHooks.writeExpansion(address, value);
        // Leaves before the store below, because ApuRegs ends at $4017.
        return;
    }
    ApuRegs[address - 0x4000] = value;
}

}  // namespace

uint8_t cpuRead(uint16_t address) {
    switch (address >> 13) {
        case 0: return WorkRam[address & 0x7FF];
        case 1: return ppuRegisterRead(address & 7);
        case 2: return readRegisterArea(address);
        case 3: return (batteryFlag ? CartRam : CartRamWindow)[address & 0x1FFF];
        default: return PrgWindow[(address >> 13) - 4][address & 0x1FFF];
    }
}

void cpuWrite(uint16_t address, uint8_t value) {
    switch (address >> 13) {
        case 0: WorkRam[address & 0x7FF] = value; break;
        case 1: ppuRegisterWrite(address & 7, value); break;
        case 2: writeRegisterArea(address, value); break;
        case 3:
            // Stored even when CartRamWindow shows another page; the board hears of it only
            // without a battery.
            CartRam[address & 0x1FFF] = value;
            if (!batteryFlag) boardHooks.writeCartRam(address, value);
            break;
        default: boardHooks.writeRom(address, value); break;
    }
}

}  // namespace kestrel
