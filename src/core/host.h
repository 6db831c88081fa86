// host.h: the only way the core reaches whoever runs it (desktop front end, headless runner,
// a test). A host installs its functions once; any it leaves null keeps a harmless default,
// so the core runs with no host at all.
#pragma once
#include <cstdint>

namespace kestrel {

struct Host {
    void (*displayFrame)() = nullptr;                     // FrameBuffer holds a finished frame
    void (*readPads)(uint32_t& pad1, uint32_t& pad2, uint32_t& system) = nullptr;
    int (*configureSoundOutput)(int samplesPerFrame, int sampleRate) = nullptr;
    int (*openSoundOutput)() = nullptr;
    void (*closeSoundOutput)() = nullptr;
    void (*outputAudioFrame)(int count, const uint8_t* square1, const uint8_t* square2,
                             const uint8_t* triangle, const uint8_t* noise,
                             const uint8_t* dmc) = nullptr;
    int (*quitRequested)() = nullptr;                     // -1 once the user asked to quit
    void (*showError)(const char* text) = nullptr;        // a message the user must see
};

// Replaces the whole table; members left null fall back to the defaults.
void installHost(const Host& host);

void displayFrame();
void readPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system);
int configureSoundOutput(int samplesPerFrame, int sampleRate);
int openSoundOutput();
void closeSoundOutput();
void outputAudioFrame(int count, const uint8_t* square1, const uint8_t* square2,
                      const uint8_t* triangle, const uint8_t* noise, const uint8_t* dmc);
int quitRequested();
// printf-style; the text is cut at 1023 characters.
void showError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kestrel
