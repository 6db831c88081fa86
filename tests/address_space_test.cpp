// The CPU address space: mirrors, controllers, sprite DMA, the frame-interrupt register and
// $4015, cartridge RAM with and without a battery, and which accesses reach the board.
#include <gtest/gtest.h>

#include <vector>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "machine_fixture.h"

namespace kestrel {
namespace {

using testing::Image;
using testing::loadImage;

// The program is a single JMP to itself at $8000, so tests that run the CPU for many lines stay
// inside it. `flags6` becomes header byte 6, where 0x02 marks a battery.
void loadPlain(uint8_t flags6 = 0) {
    Image image = Image::withProgram({0x4C, 0x00, 0x80});
    image.header[6] = flags6;
    ASSERT_EQ(loadImage(image), 0);
}

TEST(AddressSpace, WorkRamRepeatsEveryTwoKilobytes) {
    loadPlain();
    cpuWrite(0x0800, 0x5A);
    for (uint16_t address : {0x0000, 0x0800, 0x1000, 0x1800}) EXPECT_EQ(cpuRead(address), 0x5A) << address;
}

// An address with no register behind it answers with its own high byte, so $5FFF gives 0x5F. $4014
// is the exception and gives its low byte, 0x14 instead of 0x40.
TEST(AddressSpace, UndecodedReadsGiveTheHighByte) {
    loadPlain();
    for (uint16_t address : {0x4000, 0x4013, 0x4020, 0x5FFF}) EXPECT_EQ(cpuRead(address), address >> 8);
    EXPECT_EQ(cpuRead(0x4014), 0x14);
}

TEST(Controller, StrobeThenReadsGiveButtonsInOrderThenZerosThenWrap) {
    loadPlain();
    padState1 = 0b10100101;  // A, Select, Down, Right
    cpuWrite(0x4016, 1);
    cpuWrite(0x4016, 0);
    std::vector<uint8_t> bits;
    // 25 reads cover 8 buttons, 16 zeros and the first button again. The button is in bit 0; the
    // constant 0x40 equals the high byte of the address.
    for (int i = 0; i < 25; ++i) bits.push_back(cpuRead(0x4016));
    std::vector<uint8_t> expected = {0x41, 0x40, 0x41, 0x40, 0x40, 0x41, 0x40, 0x41};
    expected.resize(24, 0x40);
    expected.push_back(0x41);  // the 25th read starts again with A
    EXPECT_EQ(bits, expected);
    EXPECT_EQ(cpuRead(0x4017), 0x40);  // controller 2 holds nothing
}

// Only the first button is held, so 0x41 means the reading position is at the start and 0x40 means
// it has moved on.
TEST(Controller, OnlyARisingStrobeRewinds) {
    loadPlain();
    padState1 = 0b01;
    cpuWrite(0x4016, 1);
    EXPECT_EQ(cpuRead(0x4016), 0x41);
    cpuWrite(0x4016, 1);  // still high: no rewind
    EXPECT_EQ(cpuRead(0x4016), 0x40);
    cpuWrite(0x4016, 0);
    cpuWrite(0x4016, 1);
    EXPECT_EQ(cpuRead(0x4016), 0x41);
}

TEST(SpriteDma, CopiesFromTheChosenPageOrNothing) {
    loadPlain();
    for (int i = 0; i < 256; ++i) WorkRam[0x200 + i] = static_cast<uint8_t>(i);
    cpuWrite(0x4014, 0x02);
    EXPECT_EQ(SpriteMemory[0], 0);
    EXPECT_EQ(SpriteMemory[255], 255);
    // 0xEE is a value that the source page does not hold at offset 7, so a copy can be told from
    // bytes left by the previous one.
    std::fill(SpriteMemory, SpriteMemory + 256, 0xEE);
    cpuWrite(0x4014, 0x0A);  // $0A00 is a mirror of $0200
    EXPECT_EQ(SpriteMemory[7], 7);
    std::fill(SpriteMemory, SpriteMemory + 256, 0xEE);
    // Page $30 is no source for the copy, so the 0xEE fill must survive.
    cpuWrite(0x4014, 0x30);
    EXPECT_EQ(SpriteMemory[7], 0xEE);
    cpuWrite(0x4014, 0x80);  // PRG at $8000: the JMP
    EXPECT_EQ(SpriteMemory[0], 0x4C);
}

TEST(CartRam, BatteryReadsCartRamWhateverTheWindowAndSkipsTheHook) {
    // A lambda without captures can still reach static locals, which is why the counter is static.
    // It is zeroed for each pass of the loop.
    static int hookCalls;
    static uint8_t elsewhere[0x2000];
    for (uint8_t flags6 : {0x00, 0x02}) {
        loadPlain(flags6);
        hookCalls = 0;
        installBoardHooks({.writeCartRam = [](uint16_t, uint8_t) { ++hookCalls; }});
        elsewhere[0x10] = 0x77;
        // With the window moved away from CartRam, a read shows its source: 0x77 came through the
        // window, 0x33 from CartRam itself.
        CartRamWindow = elsewhere;
        cpuWrite(0x6010, 0x33);
        EXPECT_EQ(CartRam[0x10], 0x33) << "the store always lands in CartRam";
        EXPECT_EQ(cpuRead(0x6010), flags6 ? 0x33 : 0x77);
        EXPECT_EQ(hookCalls, flags6 ? 0 : 1);
    }
}

TEST(Expansion, WritesReachTheBoardOnlyWhereDecoded) {
    static std::vector<uint16_t> seen;
    loadPlain();
    seen.clear();
    installBoardHooks({.writeExpansion = [](uint16_t address, uint8_t) { seen.push_back(address); }});
    for (uint16_t address : {0x5114, 0x4014, 0x4015, 0x4016, 0x4017, 0x4003}) cpuWrite(address, 0);
    // $4016 is both the controller strobe and a write the board sees, while the other $40xx
    // addresses here stay hidden from it. The comparison also fixes the order of the calls.
    EXPECT_EQ(seen, (std::vector<uint16_t>{0x5114, 0x4016}));
}

// A line adds 113 cycles, so 264 lines make 29832. The remainder of 4 puts the period at 29828,
// and a second round of 264 lines leaves 8. `irqLine` is low while a request is pending.
TEST(FrameInterrupt, FiresAfter264LinesAndRestartsFromTheRemainder) {
    loadPlain();
    initEmulation();
    P |= kFlagI;  // keep the request pending so it can be observed
    cpuWrite(0x4017, 0x00);
    for (int line = 1; line < 264; ++line) runLine();
    EXPECT_EQ(irqLine, 1);
    EXPECT_EQ(frameIrqFlag, 0);
    runLine();
    EXPECT_EQ(irqLine, 0);
    EXPECT_EQ(frameIrqFlag, 0x40);
    EXPECT_EQ(frameIrqCycles, 4);
    for (int line = 1; line <= 264; ++line) runLine();
    EXPECT_EQ(frameIrqCycles, 8);

    EXPECT_EQ(cpuRead(0x4015) & 0x40, 0x40);
    EXPECT_EQ(cpuRead(0x4015) & 0x40, 0) << "a read clears the flag";
    EXPECT_EQ(irqLine, 0) << "but not the pending request";
}

TEST(FrameInterrupt, DisabledByEitherTopBitButStillCounting) {
    for (uint8_t value : {0x40, 0x80, 0xC0}) {
        loadPlain();
        initEmulation();
        cpuWrite(0x4017, value);
        for (int line = 0; line < 300; ++line) runLine();
        EXPECT_EQ(irqLine, 1) << int{value};
        // 300 lines make 33900 cycles, beyond the 29828 at which an enabled counter would have
        // restarted, so the full sum shows that nothing was subtracted.
        EXPECT_EQ(frameIrqCycles, 300 * 113 % 65536);
    }
}

}  // namespace
}  // namespace kestrel
