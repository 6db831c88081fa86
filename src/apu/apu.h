// apu.h: the sound processor: register writes queued with time stamps, the channel state,
// and the once-per-frame generation of the frame's samples.
#pragma once
#include <cstdint>

namespace kestrel {

using ApuWriteHandler = void (*)(uint16_t address, uint8_t value);
extern const ApuWriteHandler ApuWriteHandlers[20];  // $4000-$4013, by address - $4000
void writeApuEnable(uint16_t address, uint8_t value);  // $4015
uint8_t readApuStatus();  // channel bits of a $4015 read

// One output sample of the five channel levels, as the sound output plays it.
inline uint8_t mixSample(uint8_t square1, uint8_t square2, uint8_t triangle, uint8_t noise, uint8_t dmc) {
    (void)dmc;
    return static_cast<uint8_t>((square1 + square2 + triangle + noise) / 5);
}

void resetApu();
// Generates, mixes and hands over one frame of samples.
void renderAudioFrame();

}  // namespace kestrel
