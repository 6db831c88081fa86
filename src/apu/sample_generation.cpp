// sample_generation.cpp: one frame of samples, one pass per channel over its own buffer.
// Each pass applies its channel's queued writes as its cycle position passes their stamps,
// so a write is heard from the sample at which the CPU made it.
#include <cstdint>

#include "apu/apu.h"
#include "core/host.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"

namespace kestrel {
namespace {

constexpr uint32_t kPhaseMask = 0x1FFFFFFF;
constexpr uint32_t kPhaseWrap = 0x20000000;

// Walks a channel's pass: before sample i, applies the writes stamped before the end of
// that sample's CPU time; afterwards, any write stamped later still (so none is lost).
// `sample()` gives the level of the next sample.
template <typename Sample>
void renderPass(ApuChannel channel, uint8_t* out, Sample sample) {
    apuEnable = apuEnableAtFrameStart;
    int32_t position = 0;
    int index = 0;
    const int count = static_cast<int>(soundRate.samplesPerFrame);
    const auto cycles = static_cast<int32_t>(soundRate.cyclesPerSample);
    for (int i = 0; i < count; ++i) {
        position += cycles;
        if (index < apuEventCount && apuEventQueue[index].stamp < position)
            index = applyChannelEvents(channel, position, index);
        out[i] = sample();
    }
    applyChannelEvents(channel, INT32_MAX, index);
}

// A period below 8, or one above the sweep's limit while the sweep adds, silences the square.
bool squareMuted(const SquareChannel& square) {
    return square.period < 8 || (!(square.sweep & 8) && square.period > SweepLimitTable[square.sweep & 7]);
}

void renderSquare(ApuChannel channel, SquareChannel& square, uint8_t enableBit, uint8_t* out) {
    renderPass(channel, out, [&]() -> uint8_t {
        if (squareMuted(square) || !(apuEnable & enableBit) || (!square.length && !(square.control & 0x20)))
            return 0;
        square.phase = (square.phase + square.step) & kPhaseMask;
        return static_cast<uint8_t>(square.wave[square.phase >> 24] * (square.control & 15));
    });
    if (square.length) --square.length;
}

// The triangle's length and linear counters run per sample, after a start delay of three
// samples with the control flag clear.
void renderTriangle(uint8_t* out) {
    TriangleChannel& triangle = triangleChannel;
    renderPass(ApuChannel::Triangle, out, [&]() -> uint8_t {
        if (triangle.period < 8) return 0;
        bool held = triangle.control & 0x80;
        if (!triangle.counting) {
            if (!held && triangle.startDelay > 0 && --triangle.startDelay == 0) triangle.counting = 1;
        } else {
            if (triangle.length > 0 && !held) --triangle.length;
            if (triangle.linear > 0) --triangle.linear;
        }
        if (!(apuEnable & 4) || (triangle.length == 0 && !held) || triangle.linear == 0) return 0;
        triangle.phase = (triangle.phase + triangle.step) & kPhaseMask;
        return TriangleWave[triangle.phase >> 24];
    });
}

// The shift register moves once each time the phase wraps: a 5-bit register in short mode,
// a 9-bit one in long mode.
void renderNoise(uint8_t* out) {
    NoiseChannel& noise = noiseChannel;
    renderPass(ApuChannel::Noise, out, [&]() -> uint8_t {
        if (!(apuEnable & 8)) return 0;
        uint32_t next = noise.phase + noise.step;
        if (next >= kPhaseWrap) {
            uint32_t r = noise.shiftRegister;
            if (noise.periodReg & 0x80)
                noise.shiftRegister = (r >> 1) | (((r ^ (r >> 2)) & 1) << 4);
            else
                noise.shiftRegister = (r >> 1) | (((r ^ (r >> 4)) & 1) << 8);
        }
        noise.phase = next & kPhaseMask;
        if (!noise.length || !(noise.shiftRegister & 1)) return 0;
        return noise.control & 0x10 ? 15 : noise.control & 15;
    });
    if (noise.length && !(noise.control & 0x20)) --noise.length;
}

// Plays the sample bits while any remain, each byte from bit 0 up. The output is the level
// whether or not the channel is enabled: disabled, it holds the level last played or written.
// The period is never 0 (reset and $4010 take it from DmcPeriodTable), so the loop ends.
void renderDmc(uint8_t* out) {
    DmcChannel& dmc = dmcChannel;
    renderPass(ApuChannel::Dmc, out, [&]() -> uint8_t {
        if (dmc.remainingBits) {
            dmc.timer -= static_cast<int32_t>(soundRate.dmcTicksPerSample);
            while (dmc.timer < 0) {
                dmc.timer += static_cast<int32_t>(dmc.period);
                if ((dmc.remainingBits & 7) == 0) {
                    dmc.sampleByte = cpuRead(dmc.address);
                    dmc.address = dmc.address == 0xFFFF ? 0x8000 : static_cast<uint16_t>(dmc.address + 1);
                }
                if (--dmc.remainingBits == 0) {
                    if (!dmc.loop) break;
                    dmc.address = dmc.start;
                    dmc.remainingBits = dmc.lengthBits;
                }
                if (dmc.sampleByte >> (7 - (dmc.remainingBits & 7)) & 1) {
                    if (dmc.counter < 63) ++dmc.counter;
                } else if (dmc.counter > 1) {
                    --dmc.counter;
                }
            }
        }
        return static_cast<uint8_t>(dmc.counter * 2 + (dmc.regs[1] & 1));
    });
}

}  // namespace

void renderAudioFrame() {
    renderSquare(ApuChannel::Square1, squareChannels[0], 1, ChannelSamples[0]);
    renderSquare(ApuChannel::Square2, squareChannels[1], 2, ChannelSamples[1]);
    renderTriangle(ChannelSamples[2]);
    renderNoise(ChannelSamples[3]);
    renderDmc(ChannelSamples[4]);
    apuEnableAtFrameStart = apuEnable;
    outputAudioFrame(static_cast<int>(soundRate.samplesPerFrame), ChannelSamples[0], ChannelSamples[1],
                     ChannelSamples[2], ChannelSamples[3], ChannelSamples[4]);
    frameMark = cpuElapsedCycles + cpuCycles;
    apuEventCount = 0;
}

}  // namespace kestrel
