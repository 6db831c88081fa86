// display.h: direct access to an in-memory 240 x 320 screen of 16-bit 5-6-5 pixels; ending a
// draw hands rows 26-265 to the main window, which shows them scaled by a whole factor.
#pragma once
#include <cstdint>

#include "platform/window.h"

namespace kestrel::platform {

struct ScreenFormat {
    int32_t width, height;
    int32_t xPitch, yPitch;  // bytes to the pixel on the right, to the pixel below
    int32_t bitsPerPixel;
    int32_t formatFlags;
};
constexpr int32_t kDirect565 = 0x80;

int openDisplay(Window* window);  // non-zero on success
void closeDisplay();
ScreenFormat screenFormat();
// Start of screen memory, or null while the display is closed or given up.
uint8_t* beginDraw();
void endDraw();
void suspendDisplay();  // give the display up around a pause
void resumeDisplay();

}  // namespace kestrel::platform
