// session.cpp: the headless host functions.
#include "headless/session.h"

#include <cstring>

#include "apu/apu.h"
#include "core/host.h"
#include "core/machine.h"

namespace kestrel::headless {
namespace {

// Supplies the callbacks the core uses when there is no window. installSessionHost points active
// at the session and hands the functions to the core; they take no context argument, so they reach
// the session through this pointer and only one session can be active at a time. readScriptedPads
// advances framesRun, which quitWhenDone compares with the limit.
Session* active = nullptr;

void countShownFrame() { ++active->framesShown; }

// Called once per frame at vertical blank: the frame's input, and the quit after the last.
void readScriptedPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system) {
    // Looked up before the count rises, so the first call uses frame 0. With framesToRun 60, the
    // 60th call reads frame 59 and sets kQuitButton.
    pad1 = active->input.buttonsAt(active->framesRun);
    pad2 = 0;
    ++active->framesRun;
    system = active->framesRun >= active->framesToRun ? kQuitButton : 0;
}

int quitWhenDone() { return active->framesRun >= active->framesToRun ? -1 : 0; }

void keepSamples(int count, const uint8_t* square1, const uint8_t* square2, const uint8_t* triangle,
                 const uint8_t* noise, const uint8_t* dmc) {
    if (!active->keepSamples && !active->hashSamples) return;
    uint8_t mixed[1024];
    int n = count < 1024 ? count : 1024;
    for (int i = 0; i < n; ++i) mixed[i] = mixSample(square1[i], square2[i], triangle[i], noise[i], dmc[i]);
    if (active->keepSamples) active->samples.insert(active->samples.end(), mixed, mixed + n);
    // Passing the previous hash makes the result independent of how the samples are split between
    // calls.
    if (active->hashSamples) active->soundHash = stableHash(mixed, static_cast<size_t>(n), active->soundHash);
}

// A later message replaces an earlier one. Trailing newlines go because the caller's report adds
// its own.
void rememberError(const char* text) {
    active->errorShown = text;
    while (!active->errorShown.empty() && active->errorShown.back() == '\n') active->errorShown.pop_back();
}

}  // namespace

void installSessionHost(Session& session) {
    active = &session;
    Host host;
    host.displayFrame = countShownFrame;
    host.readPads = readScriptedPads;
    host.outputAudioFrame = keepSamples;
    host.quitRequested = quitWhenDone;
    host.showError = rememberError;
    installHost(host);
}

Session::Session() : soundHash(kHashStart) {}

uint64_t stableHash(const void* data, size_t size, uint64_t hash) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

}  // namespace kestrel::headless
