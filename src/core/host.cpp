// host.cpp: the host table and its defaults (no picture, no input, no sound, never quit).
#include "core/host.h"

#include <cstdarg>
#include <cstdio>

namespace kestrel {
namespace {

void noFrame() {}
// Clearing the system word matters too, since its bit 0 would end runLines.
void noPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system) { pad1 = pad2 = system = 0; }
int noSoundConfig(int, int) { return 1; }
int noSoundDevice() { return 0; }
void noSoundClose() {}
void dropAudio(int, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*) {}
int neverQuit() { return 0; }
void ignoreError(const char*) {}

Host withDefaults(Host host) {
    if (!host.displayFrame) host.displayFrame = noFrame;
    if (!host.readPads) host.readPads = noPads;
    if (!host.configureSoundOutput) host.configureSoundOutput = noSoundConfig;
    if (!host.openSoundOutput) host.openSoundOutput = noSoundDevice;
    if (!host.closeSoundOutput) host.closeSoundOutput = noSoundClose;
    if (!host.outputAudioFrame) host.outputAudioFrame = dropAudio;
    if (!host.quitRequested) host.quitRequested = neverQuit;
    if (!host.showError) host.showError = ignoreError;
    return host;
}

// Filled during static initialisation, so the pointers are callable even if installHost never
// runs.
Host current = withDefaults({});

}  // namespace

// The table is copied, so the caller's Host may be a temporary. Members of an earlier host do not
// survive.
void installHost(const Host& host) { current = withDefaults(host); }

void displayFrame() { current.displayFrame(); }
void readPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system) { current.readPads(pad1, pad2, system); }
int configureSoundOutput(int samplesPerFrame, int sampleRate) {
    return current.configureSoundOutput(samplesPerFrame, sampleRate);
}
int openSoundOutput() { return current.openSoundOutput(); }
void closeSoundOutput() { current.closeSoundOutput(); }
void outputAudioFrame(int count, const uint8_t* square1, const uint8_t* square2,
                      const uint8_t* triangle, const uint8_t* noise, const uint8_t* dmc) {
    current.outputAudioFrame(count, square1, square2, triangle, noise, dmc);
}
int quitRequested() { return current.quitRequested(); }

// The text lives in this stack frame, so a host that wants it after its callback returns must copy
// it.
void showError(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    current.showError(text);
}

}  // namespace kestrel
