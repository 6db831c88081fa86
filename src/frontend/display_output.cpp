// display_output.cpp: the frame copy, stepping by the display's own pitches so that any
// layout of screen memory works.
#include "frontend/display_output.h"

#include <cstdint>

#include "core/machine.h"

namespace kestrel::frontend {

platform::ScreenFormat DisplayProperties{};

namespace {
constexpr int kFirstRow = 26;
constexpr int kFirstColumn = 8;
constexpr int kPixelsPerStep = 10;
constexpr int kStepsPerRow = 24;

// Red and green move up one place; the lowest green bit is 0 and bit 15 falls out.
inline uint16_t to565(uint16_t pixel) {
    return static_cast<uint16_t>(((pixel & 0xFFE0) << 1) | (pixel & 0x1F));
}
}  // namespace

void displayFrame() {
    const intptr_t xStep = DisplayProperties.xPitch & ~1;
    const intptr_t yStep = DisplayProperties.yPitch & ~1;
    uint8_t* screen = platform::beginDraw();
    if (!screen) return;
    uint8_t* row = screen + kFirstRow * yStep;
    for (int r = 0; r < 240; ++r, row += yStep) {
        const uint16_t* source = &FrameBuffer[r][kFirstColumn];
        uint8_t* target = row;
        for (int step = 0; step < kStepsPerRow; ++step, source += kPixelsPerStep) {
            for (int i = 0; i < kPixelsPerStep; ++i, target += xStep)
                *reinterpret_cast<uint16_t*>(target) = to565(source[i]);
        }
    }
    platform::endDraw();
}

}  // namespace kestrel::frontend
