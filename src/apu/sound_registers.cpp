// sound_registers.cpp: the write queue, the channel records and constant tables, what each
// register does when its queued write is applied, the sound reset and the $4015 status.
#include <algorithm>
#include <cstring>

#include "apu/apu.h"
#include "core/host.h"
#include "cpu/cpu.h"

namespace kestrel {

// Turns the CPU's sound register writes into stamped queue entries and later into channel state.
// The write handlers only queue; a channel record changes when its render pass calls
// applyChannelEvents, which walks the same queue once per channel and picks out that channel's
// registers plus the shared enable register. The render empties the queue after the last pass.
// resetApu has to run before any of this, because the phase steps are derived from soundRate and
// the squares need a wave to read.
ApuEvent apuEventQueue[kApuEventCapacity];
int apuEventCount;
uint64_t frameMark;
uint8_t apuEnable, apuEnableAtFrameStart;

SquareChannel squareChannels[2];
TriangleChannel triangleChannel;
NoiseChannel noiseChannel;
DmcChannel dmcChannel;
SoundRate soundRate;
uint8_t ChannelSamples[5][kMaxSamplesPerFrame];

// Per row: square, triangle and noise step bases, samples per frame, CPU cycles per sample,
// sample rate, DMC ticks per sample.
const uint32_t SoundRateTable[3][7] = {
    {2723573760u, 2723573760u, 2723573760u, 183, 164, 11025, 1062658},
    {1361786880u, 1361786880u, 1361786880u, 367, 82, 22050, 531329},
    {681417728u, 681417728u, 681417728u, 735, 41, 44100, 265664},
};

// Each wave is eight groups of four bytes, the high (0x11) groups first.
#define HIGH4 0x11, 0x11, 0x11, 0x11
#define LOW4 0, 0, 0, 0
// The high level 0x11 is 17, so at the top volume of 15 a sample is 17 * 15 = 255 and still fits
// its byte.
const uint8_t DutyWaves[4][32] = {
    {HIGH4, HIGH4, HIGH4, HIGH4, HIGH4, HIGH4, HIGH4, LOW4},
    {HIGH4, HIGH4, HIGH4, HIGH4, HIGH4, HIGH4, LOW4, LOW4},
    {HIGH4, HIGH4, HIGH4, HIGH4, LOW4, LOW4, LOW4, LOW4},
    {HIGH4, HIGH4, LOW4, LOW4, LOW4, LOW4, LOW4, LOW4},
};
#undef HIGH4
#undef LOW4

const uint8_t TriangleWave[32] = {0,   16,  32,  48,  64,  80,  96,  112, 128, 144, 160,
                                  176, 192, 208, 224, 240, 255, 239, 223, 207, 191, 175,
                                  159, 143, 127, 111, 95,  79,  63,  47,  31,  15};

const uint8_t LengthTable[32] = {5,  127, 10, 1,  19, 2,  40, 3,  80, 4,  30,
                                 5,  7,   6,  13, 7,  6,  8,  12, 9,  24, 10,
                                 48, 11,  96, 12, 36, 13, 8,  14, 16, 15};

// Entry n is the largest period p for which p + (p >> n) stays within 11 bits: for n = 1, 1365 +
// 682 = 2047, while 1366 + 683 would pass it.
const uint16_t SweepLimitTable[8] = {1023, 1365, 1638, 1820, 1927, 1985, 2016, 2032};

const uint32_t NoisePeriodTable[16] = {4,   8,   16,  32,  64,  96,   128,  160,
                                       202, 254, 380, 508, 762, 1016, 2034, 4068};

const uint32_t DmcPeriodTable[16] = {428, 380, 340, 320, 286, 254, 226, 214,
                                     190, 160, 142, 128, 106, 85,  72,  54};

namespace {

// A zero period gives step 0, which avoids the division and leaves the phase standing still.
uint32_t stepFor(uint32_t base, uint32_t period) { return period ? base / period : 0; }

void applySquare(SquareChannel& square, uint8_t enableBit, uint8_t registerNumber, uint8_t value) {
    switch (registerNumber) {
        case 0:
            square.control = value;
            square.wave = DutyWaves[value >> 6];
            return;
        case 1:
            square.sweep = value;
            return;
        case 2:
        case 3:
            (registerNumber == 2 ? square.low : square.high) = value;
            // The period spans both registers, so a write to either rebuilds it from the stored
            // halves: high 0x0A and low 0xFD give period 765 and length entry 1, which is 127.
            square.period = (square.high & 7u) << 8 | square.low;
            square.length = LengthTable[square.high >> 3];
            // The doubled base makes a square step twice as fast as the triangle at the same
            // period, one octave higher.
            square.step = stepFor(2 * soundRate.squareStepBase, square.period);
            return;
        default:  // $4015
            // Setting the bit does not refill the length; a later period write does.
            if (!(value & enableBit)) square.length = 0;
    }
}

void applyTriangle(uint8_t registerNumber, uint8_t value) {
    TriangleChannel& triangle = triangleChannel;
    switch (registerNumber) {
        case 0:
            triangle.control = value;
            // Converted to samples, the unit the render counts down in: 0x7F gives 8128, about
            // eleven frames of 735 samples.
            triangle.linear = (value & 0x7Fu) * 64;
            return;
        // This register has no effect, but needs its own case: in the default branch its value
        // would be taken for an enable write.
        case 1:
            return;
        case 2:
        case 3:
            if (registerNumber == 2) {
                triangle.low = value;
            } else {
                triangle.high = value;
                triangle.length = LengthTable[value >> 3];
            }
            triangle.period = (triangle.high & 7u) << 8 | triangle.low;
            triangle.step = stepFor(soundRate.triangleStepBase, triangle.period);
            return;
        default:  // $4015
            if (!(value & 4)) triangle.linear = triangle.length = 0;
    }
}

void applyNoise(uint8_t registerNumber, uint8_t value) {
    NoiseChannel& noise = noiseChannel;
    switch (registerNumber) {
        case 0:
            noise.control = value;
            return;
        case 1:
            return;
        case 2:
        case 3:
            if (registerNumber == 2) {
                noise.periodReg = value;
                // Restarts the register with all ones at the width of the chosen mode, 5 or 9
                // bits. A register of all zeros would feed back only zeros and stay silent.
                noise.shiftRegister = value & 0x80 ? 0x1F : 0x1FF;
            } else {
                noise.lengthReg = value;
            }
            noise.step = stepFor(soundRate.noiseStepBase, NoisePeriodTable[noise.periodReg & 15]);
            // The largest table entry is 127, so the doubled length is at most 254 and fits the
            // byte.
            noise.length = static_cast<uint8_t>(2 * LengthTable[noise.lengthReg >> 3]);
            return;
        default:  // $4015
            if (!(value & 8)) noise.length = 0;
    }
}

void applyDmc(uint8_t registerNumber, uint8_t value) {
    DmcChannel& dmc = dmcChannel;
    // The enable register's number, 32, also arrives here and must not index the four-entry array.
    if (registerNumber < 4) dmc.regs[registerNumber] = value;
    switch (registerNumber) {
        case 0:
            dmc.period = DmcPeriodTable[value & 15] << 16;
            dmc.loop = value & 0x40;
            return;
        case 1:
            // Bits 1-6 become the 0-63 level; the render adds bit 0 back from regs[1], so 0x7F
            // plays as 63 * 2 + 1 = 127.
            dmc.counter = (value & 0x7E) >> 1;
            return;
        case 2:
            dmc.start = static_cast<uint16_t>(0xC000 + value * 64);
            return;
        case 3:
            // Counted in bits, 16 * value + 1 bytes: value 1 gives 136 bits, or 17 bytes. The
            // count is always a multiple of 8, which makes the render fetch a fresh byte first.
            dmc.lengthBits = value * 128u + 8;
            return;
        default:  // $4015
            if (!(value & 0x10)) {
                dmc.remainingBits = 0;
            } else if (dmc.remainingBits == 0) {
                // Only an idle channel starts here. While a sample is playing, a new start or
                // length waits for the next start or loop.
                dmc.address = dmc.start;
                dmc.remainingBits = dmc.lengthBits;
            }
    }
}

// The channel's first register number; its four registers follow.
constexpr uint8_t kFirstRegister[5] = {0, 4, 8, 12, 16};

// Register numbers are relative to the channel here, 0-3, or kEnableRegister, which falls to each
// function's default case.
void applyEvent(ApuChannel channel, uint8_t registerNumber, uint8_t value) {
    switch (channel) {
        case ApuChannel::Square1: applySquare(squareChannels[0], 1, registerNumber, value); break;
        case ApuChannel::Square2: applySquare(squareChannels[1], 2, registerNumber, value); break;
        case ApuChannel::Triangle: applyTriangle(registerNumber, value); break;
        case ApuChannel::Noise: applyNoise(registerNumber, value); break;
        case ApuChannel::Dmc: applyDmc(registerNumber, value); break;
    }
}

// The register number is fixed at compile time, so the handler ignores the address it is passed.
template <uint8_t kRegister>
void queueRegister(uint16_t, uint8_t value) {
    queueApuWrite(kRegister, value);
}

}  // namespace

// The position in the table is the address minus $4000, so the order must not change.
const ApuWriteHandler ApuWriteHandlers[20] = {
    queueRegister<0>,  queueRegister<1>,  queueRegister<2>,  queueRegister<3>,  queueRegister<4>,
    queueRegister<5>,  queueRegister<6>,  queueRegister<7>,  queueRegister<8>,  queueRegister<9>,
    queueRegister<10>, queueRegister<11>, queueRegister<12>, queueRegister<13>, queueRegister<14>,
    queueRegister<15>, queueRegister<16>, queueRegister<17>, queueRegister<18>, queueRegister<19>,
};

void writeApuEnable(uint16_t, uint8_t value) { queueApuWrite(kEnableRegister, value); }

void queueApuWrite(uint8_t registerNumber, uint8_t value) {
    // A frame's CPU time cannot fill the queue; should renders stop coming, later writes drop.
    if (apuEventCount == kApuEventCapacity) return;
    uint64_t now = cpuElapsedCycles + cpuCycles;
    // The test keeps the unsigned subtraction from wrapping when the clock is not past the mark.
    uint64_t sinceMark = now > frameMark ? now - frameMark : 0;
    // Capped one below INT32_MAX because the closing call of each pass uses that as its limit and
    // stops at stamps equal to it.
    auto stamp = static_cast<int32_t>(std::min<uint64_t>(sinceMark, INT32_MAX - 1));
    apuEventQueue[apuEventCount++] = {stamp, registerNumber, value};
}

int applyChannelEvents(ApuChannel channel, int32_t limit, int first) {
    const uint8_t firstRegister = kFirstRegister[static_cast<int>(channel)];
    int index = first;
    for (; index < apuEventCount; ++index) {
        const ApuEvent& event = apuEventQueue[index];
        // Stamps are queued in ascending order, so the first late one ends the search.
        if (event.stamp >= limit) break;
        if (event.registerNumber == kEnableRegister) {
            // Each pass starts again from apuEnableAtFrameStart and replays these writes, so all
            // passes end with the same value.
            apuEnable = event.value;
            applyEvent(channel, kEnableRegister, event.value);
        } else if (static_cast<uint8_t>(event.registerNumber - firstRegister) < 4) {
            // The cast wraps registers below the channel's range to large values, so one
            // comparison checks both ends: for the triangle, register 3 gives 3 - 8 = 251 and is
            // skipped.
            applyEvent(channel, static_cast<uint8_t>(event.registerNumber - firstRegister), event.value);
        }
    }
    return index;
}

uint8_t readApuStatus() {
    const TriangleChannel& triangle = triangleChannel;
    // With the control flag set the length is held and says nothing about playing, so the linear
    // counter decides.
    bool triangleOn = triangle.control & 0x80 ? triangle.linear != 0 : triangle.length != 0;
    return static_cast<uint8_t>((squareChannels[0].length ? 1 : 0) | (squareChannels[1].length ? 2 : 0) |
                                (triangleOn ? 4 : 0) | (noiseChannel.length ? 8 : 0));
}

void resetApu() {
    const uint32_t* row = SoundRateTable[2];
    // The DMC timer counts CPU cycles x 65536, so a sample's worth of CPU time is the
    // decrement; the table's own column would play the DMC at a tenth of its rate.
    soundRate = {row[0], row[1], row[2], row[3], row[4], row[5], row[4] << 16};
    configureSoundOutput(static_cast<int>(soundRate.samplesPerFrame), static_cast<int>(soundRate.sampleRate));
    apuEnable = apuEnableAtFrameStart = 0;

    // The wave must not be null: a program can set a period and enable the square before it ever
    // writes the control register.
    for (SquareChannel& square : squareChannels) square = {.wave = DutyWaves[2]};
    // No register write reloads startDelay, so the delay is spent once per reset.
    triangleChannel = {.startDelay = 3};
    // The shift register starts at zero, so the noise stays silent until a write to its period
    // register seeds it.
    noiseChannel = {};
    // The period of $4010 = 0 until a program writes its own, so the timer never stalls.
    dmcChannel = {.period = DmcPeriodTable[0] << 16};
    std::memset(ChannelSamples, 0, sizeof ChannelSamples);

    // The machine reset restarts the CPU's cycle count along with the sound.
    frameMark = 0;
    // Writes still queued carry stamps from the old clock and are dropped.
    apuEventCount = 0;
}

}  // namespace kestrel
