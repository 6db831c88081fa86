// The sound processor: what each register does when its write is applied, the levels each
// channel pass makes, where in the frame a write is heard, and the WAV output of kestrel-run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "apu/apu.h"
#include "core/cartridge.h"
#include "core/host.h"
#include "cpu/bus.h"
#include "machine_fixture.h"

namespace kestrel {
namespace {

using testing::Image;

std::vector<uint8_t> mixed;  // the samples of the last frame handed to the sound output

// Installed as the host's audio callback, it gets one buffer per channel and mixes them sample by
// sample. Clearing first keeps frames from piling up, so `mixed` and `channel()` describe the same
// frame.
void keepMixed(int count, const uint8_t* square1, const uint8_t* square2, const uint8_t* triangle,
               const uint8_t* noise, const uint8_t* dmc) {
    mixed.clear();
    for (int i = 0; i < count; ++i) mixed.push_back(mixSample(square1[i], square2[i], triangle[i], noise[i], dmc[i]));
}

// Returns a copy, so a later render cannot change samples a test already holds. Index 0 is square
// 1, 2 the triangle, 3 the noise and 4 the DMC.
std::vector<uint8_t> channel(int index) {
    return {ChannelSamples[index], ChannelSamples[index] + soundRate.samplesPerFrame};
}

// A freshly reset machine whose PRG holds 0xFF from $C000 on (the DMC's sample bytes).
class Sound : public ::testing::Test {
protected:
    void SetUp() override {
        Host host;
        host.outputAudioFrame = keepMixed;
        installHost(host);
        Image image = Image::withProgram({0x4C, 0x00, 0x80});
        // The fill covers $C000 to $EFFF and stops short of the vectors at the top of the address
        // space, so the reset vector stays usable.
        image.place(0xC000, std::vector<uint8_t>(0x3000, 0xFF));
        ASSERT_EQ(testing::loadImage(image), 0);
        mixed.clear();
    }
    // Puts an empty host back, so that renders in later tests no longer call `keepMixed`.
    void TearDown() override { installHost({}); }

    static void write(uint16_t address, uint8_t value) { cpuWrite(address, value); }
    // Applies every queued write at once, as a render would before its first sample.
    static void applyQueued() {
        // The limit INT32_MAX lies after any queued write, so each channel takes all of its
        // events. One pass per channel is needed because the call handles a single channel.
        for (ApuChannel c : {ApuChannel::Square1, ApuChannel::Square2, ApuChannel::Triangle,
                             ApuChannel::Noise, ApuChannel::Dmc})
            applyChannelEvents(c, INT32_MAX, 0);
        // The queue is emptied only after all five channels have gone through it; otherwise the
        // next render would apply the same writes again.
        apuEventCount = 0;
    }
};

TEST_F(Sound, SquarePeriodWritesBothReloadTheLength) {
    write(0x4003, 0x08);
    applyQueued();
    EXPECT_EQ(squareChannels[0].length, 127);
    // Zeroing the length by hand proves that the following write to the low period register
    // reloads it, using the length index left by the earlier $4003 write.
    squareChannels[0].length = 0;
    write(0x4002, 0x10);
    applyQueued();
    EXPECT_EQ(squareChannels[0].period, 0x010u);
    EXPECT_EQ(squareChannels[0].length, 127);
    // The step is inversely proportional to the period: 2 x 681417728 / 16 = 85177216.
    EXPECT_EQ(squareChannels[0].step, 2u * 681417728u / 16);
    EXPECT_EQ(squareChannels[1].length, 0) << "square 2 took square 1's write";
}

// Unlike the square channels, a write to the triangle's low period register leaves the length
// alone. The high register then adds its bits to the low byte already there: 0x100 + 0x40 = 0x140.
TEST_F(Sound, TriangleLengthLoadsOnlyFromItsHighRegister) {
    write(0x400A, 0x40);
    applyQueued();
    EXPECT_EQ(triangleChannel.length, 0);
    EXPECT_EQ(triangleChannel.period, 0x40u);
    write(0x400B, 0x21);  // length index 4, period high bits 1
    applyQueued();
    EXPECT_EQ(triangleChannel.length, 19);
    EXPECT_EQ(triangleChannel.period, 0x140u);
}

// Bit 7 of the period value picks the restart pattern, 0x1F or 0x1FF, and the low four bits pick
// the table entry. The same length index that gives a square 127 gives the noise twice that, 254.
TEST_F(Sound, NoisePeriodWriteRestartsTheShiftRegisterAndReloadsTheLength) {
    struct Case {
        uint8_t periodValue;
        uint32_t restart;
    };
    for (Case c : {Case{0x80, 0x1F}, Case{0x05, 0x1FF}}) {
        write(0x400F, 0x08);  // length index 1
        applyQueued();
        noiseChannel.length = 0;
        // 0x123 is neither restart pattern, so a register that was not restarted would show.
        noiseChannel.shiftRegister = 0x123;
        write(0x400E, c.periodValue);
        applyQueued();
        EXPECT_EQ(noiseChannel.shiftRegister, c.restart) << int(c.periodValue);
        EXPECT_EQ(noiseChannel.length, 2 * 127);
        EXPECT_EQ(noiseChannel.step, 681417728u / NoisePeriodTable[c.periodValue & 15]);
    }
}

// The start address is $C000 + 0xFF x 64 = $FFC0. A length value of 0 still means one byte, hence
// 8 bits. Setting bit 4 of $4015 copies start and length into the running counters, and clearing
// it drops the remaining bits to 0.
TEST_F(Sound, DmcStartAddressLengthAndStart) {
    write(0x4012, 0xFF);
    write(0x4013, 0x00);
    write(0x4015, 0x10);
    applyQueued();
    EXPECT_EQ(dmcChannel.start, 0xFFC0);
    EXPECT_EQ(dmcChannel.lengthBits, 8u);
    EXPECT_EQ(dmcChannel.address, 0xFFC0);
    EXPECT_EQ(dmcChannel.remainingBits, 8u);
    write(0x4015, 0x00);
    applyQueued();
    EXPECT_EQ(dmcChannel.remainingBits, 0u);
}

// Status reads report the state the last render left behind. The 0x00 written to $4015 is still
// only queued at the second read, so that one gives 0x0F, and the next render makes it 0.
TEST_F(Sound, EnableZeroSilencesAtTheRenderWhileTheSameFrameReadsTheOldStatus) {
    write(0x4015, 0x0F);
    write(0x4003, 0x08);
    write(0x4007, 0x08);
    write(0x4008, 0x00);
    write(0x400B, 0x08);
    write(0x400F, 0x08);
    renderAudioFrame();
    EXPECT_EQ(cpuRead(0x4015) & 0x1F, 0x0F);
    write(0x4015, 0x00);
    EXPECT_EQ(cpuRead(0x4015) & 0x1F, 0x0F) << "a write queued in this frame showed before its render";
    renderAudioFrame();
    EXPECT_EQ(cpuRead(0x4015) & 0x1F, 0);
    EXPECT_EQ(triangleChannel.linear, 0u);
}

// Returns the indexes where the samples rise from 0.
std::vector<int> risingEdges(const std::vector<uint8_t>& samples) {
    // The search begins at index 1 because sample 0 has no predecessor, so a wave that starts high
    // has no edge there. The distance between neighbouring edges is one whole cycle.
    std::vector<int> edges;
    for (size_t i = 1; i < samples.size(); ++i)
        if (samples[i - 1] == 0 && samples[i] != 0) edges.push_back(static_cast<int>(i));
    return edges;
}

// The step is 2 x 681417728 / 253 = 5386701, rounded down. With a phase that wraps at 2^29 a cycle
// takes about 99.67 samples, so neighbouring edges are 99 or 100 apart and a frame of 735 samples
// holds about seven cycles.
TEST_F(Sound, SquareOfPeriod253IsA442HertzWaveOfFullRuns) {
    write(0x4000, 0xBF);
    write(0x4002, 0xFD);
    write(0x4003, 0x00);
    write(0x4015, 0x01);
    renderAudioFrame();
    EXPECT_EQ(squareChannels[0].step, 5386701u);
    std::vector<uint8_t> samples = channel(0);
    for (uint8_t s : samples) ASSERT_TRUE(s == 0 || s == 255) << int(s);
    std::vector<int> edges = risingEdges(samples);
    ASSERT_GE(edges.size(), 6u);
    for (size_t i = 1; i < edges.size(); ++i) {
        int cycle = edges[i] - edges[i - 1];
        EXPECT_TRUE(cycle == 99 || cycle == 100) << cycle;
    }
    // With the other channels silent, the mix is a fifth of this one: 255 becomes 51.
    for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(mixed[i], samples[i] / 5);
}

// Period 7 mutes the output without stopping the channel: the length loads as 127 and loses one in
// the rendered frame.
TEST_F(Sound, SquareBelowPeriod8IsSilentWhileItsLengthCounts) {
    write(0x4000, 0xBF);
    write(0x4002, 0x07);
    write(0x4003, 0x08);
    write(0x4015, 0x01);
    renderAudioFrame();
    EXPECT_EQ(channel(0), std::vector<uint8_t>(735, 0));
    EXPECT_EQ(squareChannels[0].length, 126);
}

// The cases fit a limit of 2047 on period + (period >> shift), with the shift in the low sweep
// bits. 1024 + 1024 = 2048 is muted and 1023 + 1023 = 2046 plays; with shift 1, 1366 + 683 = 2049
// is muted and 1365 + 682 = 2047 plays. Bit 3 negates, which lifts the limit for 1024.
TEST_F(Sound, SquareAboveTheSweepLimitIsMutedUnlessTheSweepNegates) {
    struct Case {
        uint8_t sweep;
        uint16_t period;
        bool plays;
    };
    for (Case c : {Case{0x00, 1024, false}, Case{0x08, 1024, true}, Case{0x00, 1023, true},
                   Case{0x01, 1366, false}, Case{0x01, 1365, true}}) {
        write(0x4000, 0xBF);
        write(0x4001, c.sweep);
        write(0x4002, static_cast<uint8_t>(c.period));
        write(0x4003, static_cast<uint8_t>(c.period >> 8));
        write(0x4015, 0x01);
        renderAudioFrame();
        std::vector<uint8_t> samples = channel(0);
        bool heard = std::any_of(samples.begin(), samples.end(), [](uint8_t s) { return s != 0; });
        EXPECT_EQ(heard, c.plays) << "sweep " << int(c.sweep) << " period " << c.period;
    }
}

// The linear counter of 127 x 64 = 8128 samples outlasts the frame of 735, so in the first half
// the length ends the note. In the second half the held note leaves the linear counter as the only
// thing that can end it.
TEST_F(Sound, TriangleCountersWaitForTheStartDelayAndTheLinearCounterEndsAHeldNote) {
    write(0x4008, 0x7F);  // counters run, linear 127 x 64 samples
    write(0x400A, 0x40);
    write(0x400B, 0x08);  // length 127 samples
    write(0x4015, 0x04);
    renderAudioFrame();
    // 3 samples of start delay, then 127 of length, the last of which is silent already.
    EXPECT_EQ(triangleChannel.phase, (129 * triangleChannel.step) & 0x1FFFFFFF);
    EXPECT_EQ(triangleChannel.length, 0);
    std::vector<uint8_t> samples = channel(2);
    // The tone must reach full level within samples 0 to 128 and be silent from 129 on, matching
    // the 129 phase steps.
    EXPECT_EQ(*std::max_element(samples.begin(), samples.begin() + 129), 255);
    EXPECT_TRUE(std::all_of(samples.begin() + 129, samples.end(), [](uint8_t s) { return s == 0; }));

    uint32_t phase = triangleChannel.phase;
    write(0x4008, 0x81);  // held: the length stands still, linear 64 samples still run out
    renderAudioFrame();
    // The phase carries on from where the first note stopped. 64 linear samples give 63 steps
    // because the last one is silent, and there is no start delay this time since $400B was not
    // written. The mask wraps the phase at 2^29.
    EXPECT_EQ(triangleChannel.phase, (phase + 63 * triangleChannel.step) & 0x1FFFFFFF);
    EXPECT_EQ(triangleChannel.linear, 0u);
}

TEST_F(Sound, NoisePlaysItsLevelOrFifteen) {
    struct Case {
        uint8_t control;
        uint8_t level;
    };
    // With bit 4 clear the low four bits are the level, as the 0x03 case shows. The other two
    // cases both come out at 15.
    for (Case c : {Case{0x1F, 15}, Case{0x0F, 15}, Case{0x03, 3}}) {
        write(0x400C, c.control);
        write(0x400E, 0x00);
        write(0x400F, 0x08);
        write(0x4015, 0x08);
        renderAudioFrame();
        std::vector<uint8_t> samples = channel(3);
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [&](uint8_t s) { return s == 0 || s == c.level; }))
            << int(c.control);
        // A channel that stayed at 0 would pass the check above, so a minimum number of samples at
        // the level is also required.
        EXPECT_GT(std::count(samples.begin(), samples.end(), c.level), 100) << int(c.control);
    }
}

// The squares, triangle and noise get periods, levels and lengths that could sound, so the final 0
// to $4015 is what has to silence them.
TEST_F(Sound, EveryChannelOffGivesAFrameOfZeros) {
    for (uint16_t address : {0x4000, 0x4004, 0x400C}) write(address, 0xBF);
    for (uint16_t address : {0x4002, 0x4006, 0x400A}) write(address, 0x80);
    for (uint16_t address : {0x4003, 0x4007, 0x400B, 0x400F}) write(address, 0x08);
    write(0x4008, 0xFF);
    write(0x4015, 0x00);
    renderAudioFrame();
    EXPECT_EQ(mixed, std::vector<uint8_t>(735, 0));
}

// The DMC takes one bit per DmcPeriodTable entry of CPU cycles: at period 54 and 41 cycles a
// sample, after sample k it has played ceil((k + 1) x 41 / 54) bits. All bits are 1 here.
TEST_F(Sound, DmcPlaysItsBitsAtTheTableRateThenHoldsItsLevel) {
    write(0x4010, 0x0F);
    write(0x4012, 0x00);
    // The byte count is the value x 16 + 1. At 54 cycles a bit, 136 bits last about 179 samples,
    // well inside the frame.
    write(0x4013, 0x01);  // 17 bytes, 136 bits
    write(0x4015, 0x10);
    renderAudioFrame();
    std::vector<uint8_t> samples = channel(4);
    // Adding 53 before dividing by 54 rounds up. For k = 1, 2 x 41 = 82 cycles give 2 bits and a
    // sample of 4; for k = 70, 2911 cycles give 54 bits and a sample of 108. The sample is twice
    // the level.
    for (int k : {0, 1, 20, 53, 70}) EXPECT_EQ(samples[k], 2 * (((k + 1) * 41 + 53) / 54)) << k;
    EXPECT_EQ(samples.back(), 126) << "the level rises to 63 and stays";
    EXPECT_EQ(dmcChannel.remainingBits, 0u);
    // 17 bytes were read from $C000, so the address stops at $C011.
    EXPECT_EQ(dmcChannel.address, 0xC011);
    EXPECT_EQ(mixed.back(), 126 / 5);

    // The written value comes out as the sample itself: 0x45 is 69, or 2 x 34 + 1.
    write(0x4011, 0x45);  // level 34, low bit 1
    write(0x4015, 0x00);
    renderAudioFrame();
    EXPECT_EQ(channel(4), std::vector<uint8_t>(735, 69)) << "a disabled DMC holds its written level";
}

TEST(SoundTiming, AWriteInTheMiddleOfAFrameIsHeardFromTheMiddleOfItsSamples) {
    ASSERT_EQ(loadCartridge(testing::cartPath("apu_midframe.nes")), 0);
    testing::runFrames(2);
    std::vector<uint8_t> samples = channel(0);
    auto first = std::find_if(samples.begin(), samples.end(), [](uint8_t s) { return s != 0; });
    // The iterator is dereferenced below, so the test has to stop here when no sample is above 0.
    ASSERT_NE(first, samples.end()) << "the write was not heard in its frame";
    // The write comes 14150 +- 10 cycles after the render, so sample 345 (41 cycles each).
    EXPECT_NEAR(first - samples.begin(), 345, 2);
    EXPECT_EQ(*first, 255);
}

using testing::runKestrel;
using Outcome = testing::RunOutcome;

// Reads four bytes, lowest first; the caller must leave `at + 3` inside the vector. The top byte
// is cast before its shift because a value of 128 or more would reach the sign bit of an int.
uint32_t little32(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

TEST(SoundWav, HoldsEverySampleOfTheRunAsEightBitMono) {
    std::string wav = testing::scratchPath("run.wav");
    ASSERT_EQ(runKestrel(testing::cartPath("apu_midframe.nes") + " --frames 3 --wav " + wav).exitCode, 0);
    std::vector<uint8_t> bytes = testing::readFile(wav);
    // Three frames give 2205 bytes, an odd number, so the file is 44 + 2205 + 1 = 2250 bytes long.
    const uint32_t dataSize = 3 * 735;
    ASSERT_EQ(bytes.size(), 44 + dataSize + 1) << "an odd data chunk is padded";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes but counts the pad byte: 2242. The size of the
    // data chunk further down leaves the pad out: 2205.
    EXPECT_EQ(little32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(little32(bytes, 16), 16u);
    EXPECT_EQ(little32(bytes, 20), 1u | 1u << 16) << "PCM, one channel";
    EXPECT_EQ(little32(bytes, 24), 44100u);
    // Bytes per second equal the sample rate, since a sample is one byte on one channel.
    EXPECT_EQ(little32(bytes, 28), 44100u);
    EXPECT_EQ(little32(bytes, 32), 1u | 8u << 16) << "one byte a block, 8 bits a sample";
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    EXPECT_EQ(little32(bytes, 40), dataSize);
    // Frame 1 and frame 2 up to the write are silent, then the tone: levels 0 and 51.
    auto data = bytes.begin() + 44;
    // The tone is expected near sample 735 + 345 = 1080; stopping at 1075 leaves room for the few
    // cycles by which the write can shift.
    EXPECT_TRUE(std::all_of(data, data + 735 + 340, [](uint8_t s) { return s == 0; }));
    EXPECT_TRUE(std::all_of(data, data + dataSize, [](uint8_t s) { return s == 0 || s == 51; }));
    // The whole third frame carries the tone, so more than 300 of its 735 samples must be at the
    // high level.
    EXPECT_GT(std::count(data + 2 * 735, data + dataSize, 51), 300);
}

// A failure must give a nonzero exit code and exactly one line of error text that names the file.
TEST(SoundWav, AFailedWriteIsOneLineAndLeavesNoFile) {
    std::string folder = testing::scratchPath("missing-folder");
    Outcome outcome = runKestrel(testing::cartPath("apu_midframe.nes") + " --frames 1 --wav " + folder + "/x.wav");
    EXPECT_NE(outcome.exitCode, 0);
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_NE(outcome.err.find("x.wav"), std::string::npos) << outcome.err;

    std::string blocked = testing::scratchPath("blocked.wav");  // a folder where the file would go
    std::filesystem::create_directories(blocked);
    // A folder already holding the target name makes the run fail as well. The folder must survive
    // and no .tmp file may stay behind.
    EXPECT_NE(runKestrel(testing::cartPath("apu_midframe.nes") + " --frames 1 --wav " + blocked).exitCode, 0);
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp"));
}

// The demo's tune, with the sound effect of the A button on the playfield, over 240 frames.
// A change here means the demo's sound changed: listen to it (kestrel-run --wav) before
// taking the new hash.
TEST(SoundGolden, DemoSoundIsUnchanged) {
    std::string script = testing::scratchPath("demo_input.txt");
    // Each script line is a frame number and the buttons held from then on, with "-" for none:
    // Start is down for frames 30 to 33 and A for 150 to 153.
    std::ofstream(script) << "0 -\n30 Start\n34 -\n150 A\n154 -\n";
    Outcome run = runKestrel(std::string(KESTREL_DEMO) + " --frames 240 --hash --input " + script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("sound 99a745d8ae82e2d3"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kestrel
