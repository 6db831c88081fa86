// session.h: the host of a headless run: counts frames and quits after the last one, feeds
// the input script, and hashes or keeps the sound samples when asked to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "headless/input_script.h"

namespace kestrel::headless {

struct Session {
    int framesToRun = 0;
    InputScript input;
    bool keepSamples = false;  // for a WAV file
    bool hashSamples = false;

    int framesRun = 0;
    int framesShown = 0;       // FrameBuffer holds the last one when the run ends
    std::vector<uint8_t> samples;  // mixed, unsigned 8-bit at 44100 Hz, when kept
    uint64_t soundHash;            // of every mixed sample, when hashed
    std::string errorShown;        // what the core asked to tell the user, if anything

    Session();
};

// Installs the session as the core's host; it must outlive the run.
void installSessionHost(Session& session);

// A stable 64-bit hash (FNV-1a) of bytes; pass the previous result to continue a hash.
constexpr uint64_t kHashStart = 0xCBF29CE484222325ull;
uint64_t stableHash(const void* data, size_t size, uint64_t hash = kHashStart);

}  // namespace kestrel::headless
