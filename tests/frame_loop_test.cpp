// The frame loop: vertical-blank NMIs, frame skipping, the sprite-0 line and its split,
// and the quit at vertical blank.
#include <gtest/gtest.h>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "machine_fixture.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

using testing::Image;
using testing::loadImage;
using testing::runFrames;

// Enables the vertical-blank NMI and spins; the NMI handler counts in $10.
Image nmiCounter() {
    Image image = Image::withProgram({0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x05, 0x80});
    image.place(0x9000, {0xE6, 0x10, 0x40});  // INC $10; RTI
    return image;
}

TEST(FrameLoop, FrameSkipDrawsOneFrameInThreeButNmisEveryFrame) {
    ASSERT_EQ(loadImage(nmiCounter()), 0);
    frameSkip = 2;
    auto counts = runFrames(7);
    EXPECT_EQ(counts.framesShown, 3);  // frames 0, 3 and 6
    EXPECT_EQ(counts.padReads, 7);
    EXPECT_EQ(WorkRam[0x10], 6) << "the 7th frame's NMI is taken after the quit";
}

TEST(FrameLoop, VerticalBlankSetsStatusAndLineZeroClearsIt) {
    ASSERT_EQ(loadImage(nmiCounter()), 0);
    runFrames(1);
    EXPECT_EQ(currentLine, 243);
    EXPECT_EQ(ppuStatus, 0x80);
    EXPECT_EQ(nmiLine, 0) << "requested, taken at the next slice";
    while (currentLine != 0) runLine();
    EXPECT_EQ(ppuStatus, 0);
}

TEST(FrameLoop, NmiEnabledDuringVerticalBlankWaitsForTheNextFrame) {
    Image image = Image::withProgram({0x4C, 0x00, 0x80});
    image.place(0x9000, {0xE6, 0x10, 0x40});
    ASSERT_EQ(loadImage(image), 0);
    runFrames(1);
    nmiLine = 1;
    cpuWrite(0x2000, 0x80);  // during vertical blank
    while (currentLine != 0) runLine();
    EXPECT_EQ(WorkRam[0x10], 0);
    runFrames(1);
    runLine();
    EXPECT_EQ(WorkRam[0x10], 1);
}

TEST(FrameLoop, QuitTakesEffectAtVerticalBlankAfterThePadRead) {
    ASSERT_EQ(loadImage(nmiCounter()), 0);
    auto counts = runFrames(2);
    EXPECT_EQ(counts.padReads, 2);
    EXPECT_EQ(currentLine, 243);
    EXPECT_EQ(systemButtons & kQuitButton, kQuitButton);
}

// Sprite 0 uses tile 1 of the $1000 table, whose first opaque row is `row`.
void loadSpriteZero(int row, uint8_t y, uint8_t x, uint8_t attributes = 0) {
    Image image = Image::withProgram({0x4C, 0x00, 0x80});
    image.place(0x9000, {0xE6, 0x10, 0x40});  // NMI: INC $10; RTI
    image.chr[0x1000 + 16 + row] = 0x10;
    ASSERT_EQ(loadImage(image), 0);
    initEmulation();
    SpriteMemory[0] = y;
    SpriteMemory[1] = 1;
    SpriteMemory[2] = attributes;
    SpriteMemory[3] = x;
}

TEST(Sprite0, HitLineIsTheFirstOpaqueRowBelowY) {
    struct Case {
        int row;
        uint8_t y, attributes;
        int line;
    };
    for (Case c : {Case{3, 100, 0, 104}, Case{0, 10, 0, 11}, Case{3, 100, 0x80, 105}, Case{3, 0, 0, kNoSprite0Hit},
                   Case{3, 240, 0, kNoSprite0Hit}}) {
        loadSpriteZero(c.row, c.y, 0, c.attributes);
        computeSprite0HitLine();
        EXPECT_EQ(sprite0HitLine, c.line) << "row " << c.row << " y " << int{c.y};
    }
}

TEST(Sprite0, TransparentSpriteNeverHitsEvenAfterAHit) {
    loadSpriteZero(3, 46, 0);
    computeSprite0HitLine();
    EXPECT_EQ(sprite0HitLine, 50);
    SpriteMemory[1] = 2;  // an empty tile
    computeSprite0HitLine();
    EXPECT_EQ(sprite0HitLine, kNoSprite0Hit);
}

TEST(Sprite0, HitSetsStatusOnlyWithBackgroundAndSpritesShownAndMayRaiseNmi) {
    struct Case {
        uint8_t mask, ctrl;
        uint8_t status;
        uint8_t nmisTaken;
    };
    for (Case c : {Case{0x18, 0x00, 0x40, 0}, Case{0x10, 0x40, 0x00, 1}, Case{0x08, 0x40, 0x00, 0},
                   Case{0x18, 0x40, 0x40, 1}}) {
        loadSpriteZero(0, 10, 128);
        while (currentLine != 11) runLine();
        ppuMask = c.mask;
        ppuCtrl = c.ctrl;
        sprite0HitLine = 11;
        ppuStatus = 0;
        runLine();
        EXPECT_EQ(ppuStatus & 0x40, c.status) << std::hex << int{c.mask} << " " << int{c.ctrl};
        EXPECT_EQ(WorkRam[0x10], c.nmisTaken) << std::hex << int{c.mask} << " " << int{c.ctrl};
    }
}

TEST(Sprite0, SplitPlacesTheNmiInsideTheLine) {
    // At X = 0 the NMI comes first in the line and its handler runs in the line; at X = 255
    // it is entered in the line's last cycle, so the handler has not run yet.
    for (auto [x, handlerRan] : {std::pair{uint8_t{0}, 1}, std::pair{uint8_t{255}, 0}}) {
        loadSpriteZero(0, 10, x);
        while (currentLine != 11) runLine();
        ppuMask = 0x18;
        ppuCtrl = 0x40;
        sprite0HitLine = 11;
        runLine();
        EXPECT_EQ(WorkRam[0x10], handlerRan) << "x " << int{x};
        if (!handlerRan) {
            EXPECT_EQ(PC, 0x9000);
        }
    }
}

TEST(Reset, BoardIdleLevelsAreReplacedByTheThreadStart) {
    ASSERT_EQ(loadImage(nmiCounter()), 0);
    setInterruptIdleLevels(1, 0);
    initEmulation();
    EXPECT_EQ(irqIdle, 1);
    EXPECT_EQ(nmiIdle, 1);
}

}  // namespace
}  // namespace kestrel
