// session.h: the host of a headless run: counts frames and quits after the last one, feeds
// the input script, keeps the last shown frame and every sound sample.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "headless/input_script.h"

namespace kestrel::headless {

struct Session {
    int framesToRun = 0;
    InputScript input;
    int framesRun = 0;
    std::vector<uint16_t> lastFrame;  // 256 x 240 as FrameBuffer held it when last shown
    std::vector<uint8_t> samples;     // mixed, unsigned 8-bit at 44100 Hz
    std::string errorShown;           // what the core asked to tell the user, if anything
};

// Installs the session as the core's host; it must outlive the run.
void installSessionHost(Session& session);

// A stable 64-bit hash (FNV-1a) of bytes.
uint64_t stableHash(const void* data, size_t size);

}  // namespace kestrel::headless
