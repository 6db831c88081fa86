// sound_output.h: one buffer of mixed samples per frame through eight rotating buffers of
// the sound device. While the device plays, waiting for a free buffer paces the emulation at
// the output's rate; otherwise paceFrame keeps 60 frames per second by the clock.
#pragma once
#include <cstdint>

namespace kestrel::frontend {

constexpr int kSoundBuffers = 8;

int configureSoundOutput(int samplesPerFrame, int sampleRate);  // 1
int openSoundOutput();  // 1, or 0 when no device can be opened (sound stays silent)
void closeSoundOutput();
void outputAudioFrame(int count, const uint8_t* square1, const uint8_t* square2, const uint8_t* triangle,
                      const uint8_t* noise, const uint8_t* dmc);
// Once per frame on the emulation thread: waits for the frame's time unless a sound buffer
// has done so since the last call.
void paceFrame();
bool soundOutputOpen();

}  // namespace kestrel::frontend
