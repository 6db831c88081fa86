// sound_device.h: an SDL2 output device for unsigned 8-bit mono samples, fed from buffers
// queued in order; each buffer is reported once it has been played.
#pragma once
#include <cstdint>

namespace kestrel::platform {

using BufferDone = void (*)(void* user);

// False when no device can be opened. `done` runs on the device's own thread.
bool openWaveOut(int sampleRate, BufferDone done, void* user);
// Queues `length` bytes, which must stay untouched until their done report.
void writeWaveOut(const uint8_t* data, int length);
// Stops playing and drops what is still queued (without done reports).
void closeWaveOut();

}  // namespace kestrel::platform
