// apu.h: the sound processor: register writes queued with time stamps, the channel state,
// and the once-per-frame generation of the frame's samples.
#pragma once
#include <cstdint>

namespace kestrel {

// One queued register write. The stamp is the CPU time of the write in cycles from the start
// of its frame; registerNumber is 0-19 for $4000-$4013 and kEnableRegister for $4015.
struct ApuEvent {
    int32_t stamp;
    uint8_t registerNumber;
    uint8_t value;
};
constexpr uint8_t kEnableRegister = 32;
constexpr int kApuEventCapacity = 15000;  // more writes than one frame's CPU time allows
extern ApuEvent apuEventQueue[kApuEventCapacity];
extern int apuEventCount;
extern uint64_t frameMark;  // CPU time (cpuElapsedCycles + cpuCycles) when the last render ended
extern uint8_t apuEnable;              // $4015 as applied so far in the running pass
extern uint8_t apuEnableAtFrameStart;  // $4015 as the previous render left it

struct SquareChannel {
    uint8_t control = 0;  // bits 6-7 duty, bit 5 length halt, bits 0-3 volume
    uint8_t sweep = 0;    // bit 7 enable, bit 3 negate, bits 0-2 shift
    uint8_t low = 0, high = 0;
    uint32_t period = 0;  // 11 bits
    uint32_t step = 0;    // phase increment per sample
    uint32_t phase = 0;   // 29 bits; bits 24-28 index the duty wave
    uint8_t length = 0;
    const uint8_t* wave = nullptr;
};

struct TriangleChannel {
    uint8_t control = 0;  // bit 7: control flag (length halt, linear held)
    uint8_t low = 0, high = 0;
    uint32_t period = 0, step = 0, phase = 0;
    uint8_t length = 0;
    uint32_t linear = 0;  // in samples
    uint8_t startDelay = 0;
    uint8_t counting = 0;  // 0 until startDelay has run out, then 1
};

struct NoiseChannel {
    uint8_t control = 0;    // bit 5 length halt, bit 4 level select, bits 0-3 level
    uint8_t periodReg = 0;  // bit 7 short mode, bits 0-3 period index
    uint8_t lengthReg = 0;
    uint32_t step = 0, phase = 0;
    uint32_t shiftRegister = 0;
    uint8_t length = 0;
};

struct DmcChannel {
    uint8_t regs[4] = {};  // last values of $4010-$4013
    uint32_t period = 0;  // CPU cycles per bit x 65536
    int32_t timer = 0;
    uint8_t loop = 0;
    uint16_t start = 0, address = 0;
    uint32_t lengthBits = 0, remainingBits = 0;
    uint8_t sampleByte = 0;
    uint8_t counter = 0;  // output level, 0-63
};

extern SquareChannel squareChannels[2];
extern TriangleChannel triangleChannel;
extern NoiseChannel noiseChannel;
extern DmcChannel dmcChannel;

enum class ApuChannel { Square1, Square2, Triangle, Noise, Dmc };

// The working rates, taken from one row of SoundRateTable at reset.
struct SoundRate {
    uint32_t squareStepBase, triangleStepBase, noiseStepBase;
    uint32_t samplesPerFrame, cyclesPerSample, sampleRate;
    uint32_t dmcTicksPerSample;  // the DMC timer's decrement per sample, in period units
};
extern SoundRate soundRate;

constexpr int kMaxSamplesPerFrame = 735;
// Square 1, square 2, triangle, noise, DMC.
extern uint8_t ChannelSamples[5][kMaxSamplesPerFrame];

extern const uint32_t SoundRateTable[3][7];
extern const uint8_t DutyWaves[4][32];
extern const uint8_t TriangleWave[32];
extern const uint8_t LengthTable[32];
extern const uint16_t SweepLimitTable[8];
extern const uint32_t NoisePeriodTable[16];
extern const uint32_t DmcPeriodTable[16];

using ApuWriteHandler = void (*)(uint16_t address, uint8_t value);
extern const ApuWriteHandler ApuWriteHandlers[20];  // $4000-$4013, by address - $4000
void writeApuEnable(uint16_t address, uint8_t value);  // $4015
uint8_t readApuStatus();  // channel bits of a $4015 read, as the last render left them

void queueApuWrite(uint8_t registerNumber, uint8_t value);
// Applies the channel's queued writes (and every $4015 write) from queue index `first` on,
// up to the first one stamped at or after `limit`; returns the index it stopped at.
int applyChannelEvents(ApuChannel channel, int32_t limit, int first);

// One output sample of the five channel levels, as every sound output plays it. The tone
// channels keep their fifth each; the DMC (0-127) adds on top, so the sum stays below 256.
inline uint8_t mixSample(uint8_t square1, uint8_t square2, uint8_t triangle, uint8_t noise, uint8_t dmc) {
    return static_cast<uint8_t>((square1 + square2 + triangle + noise + dmc) / 5);
}

void resetApu();
// Generates the frame's samples channel by channel and hands them to the sound output.
void renderAudioFrame();

}  // namespace kestrel
