// sound_output.cpp: the eight buffers, the semaphore that counts the free ones, and the done
// report that releases it.
#include "frontend/sound_output.h"

#include <chrono>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

#include "apu/apu.h"
#include "frontend/settings.h"
#include "platform/sound_device.h"

namespace kestrel::frontend {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);
constexpr auto kMostLag = std::chrono::milliseconds(100);
// A device that has not finished a buffer in this time has stopped playing: the frame's
// samples are dropped rather than holding the emulation (and a pause waiting for it) up.
constexpr auto kStalledDevice = std::chrono::milliseconds(250);

using BufferSemaphore = std::counting_semaphore<kSoundBuffers>;

int samplesPerFrame = 735;
int sampleRate = 44100;
bool waveDeviceOpen = false;
std::unique_ptr<BufferSemaphore> bufferSemaphore;
std::vector<uint8_t> sampleMemory;  // kSoundBuffers x samplesPerFrame
int nextBuffer = 0;

bool framePacedBySound = false;
Clock::time_point nextFrameTime;

void onWaveDone(void* semaphore) { static_cast<BufferSemaphore*>(semaphore)->release(); }

}  // namespace

int configureSoundOutput(int frameSamples, int rate) {
    samplesPerFrame = frameSamples;
    sampleRate = rate;
    if (soundEnabled) openSoundOutput();
    return 1;
}

int openSoundOutput() {
    closeSoundOutput();
    if (samplesPerFrame <= 0) return 0;
    bufferSemaphore = std::make_unique<BufferSemaphore>(kSoundBuffers);
    if (!platform::openWaveOut(sampleRate, onWaveDone, bufferSemaphore.get())) return 0;
    sampleMemory.assign(static_cast<size_t>(kSoundBuffers) * samplesPerFrame, 0);
    nextBuffer = 0;
    waveDeviceOpen = true;
    return 1;
}

void closeSoundOutput() {
    platform::closeWaveOut();  // no done report can come after this
    waveDeviceOpen = false;
    sampleMemory.clear();
    bufferSemaphore.reset();
}

bool soundOutputOpen() { return waveDeviceOpen; }

void outputAudioFrame(int count, const uint8_t* square1, const uint8_t* square2, const uint8_t* triangle,
                      const uint8_t* noise, const uint8_t* dmc) {
    if (!waveDeviceOpen || sampleMemory.empty() || count <= 0) return;
    if (count > samplesPerFrame) count = samplesPerFrame;
    if (!bufferSemaphore->try_acquire_for(kStalledDevice)) return;
    uint8_t* buffer = &sampleMemory[static_cast<size_t>(nextBuffer) * samplesPerFrame];
    for (int i = 0; i < count; ++i) buffer[i] = mixSample(square1[i], square2[i], triangle[i], noise[i], dmc[i]);
    platform::writeWaveOut(buffer, count);
    nextBuffer = (nextBuffer + 1) % kSoundBuffers;
    framePacedBySound = true;
}

void paceFrame() {
    Clock::time_point now = Clock::now();
    if (framePacedBySound) {
        framePacedBySound = false;
        nextFrameTime = now;
        return;
    }
    nextFrameTime += kFramePeriod;
    if (nextFrameTime + kMostLag < now)
        nextFrameTime = now;  // after a pause or a slow stretch: start afresh rather than rush
    else
        std::this_thread::sleep_until(nextFrameTime);
}

}  // namespace kestrel::frontend
