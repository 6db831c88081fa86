// display_output.h: copying a finished frame to the screen, 5-5-5 to 5-6-5.
#pragma once
#include "platform/display.h"

namespace kestrel::frontend {

extern platform::ScreenFormat DisplayProperties;  // as the display reported it at start-up

// Columns 8-247 of every FrameBuffer row go to columns 0-239 of screen rows 26-265.
void displayFrame();

}  // namespace kestrel::frontend
