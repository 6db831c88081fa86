// sound_bench.cpp: one frame of samples with all five channels playing.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "apu/apu.h"
#include "bench_machine.h"

namespace kestrel::bench {
namespace {

// Times the sound generation alone: the cartridge warms up, one render fills the buffers, and the
// run is skipped unless every channel's buffer varies within the frame.
bool everyChannelPlays() {
    const int count = static_cast<int>(soundRate.samplesPerFrame);
    // Samples are compared with the first one, not with zero, because an idle DMC holds a steady
    // level that may be nonzero.
    for (const auto& samples : ChannelSamples)
        if (std::all_of(samples, samples + count, [&](uint8_t s) { return s == samples[0]; })) return false;
    return true;
}

void BM_RenderAudioFrame(benchmark::State& state) {
    if (!startCartridge(state, KESTREL_BUSY_CART, 10)) return;
    renderAudioFrame();
    if (!everyChannelPlays()) {
        state.SkipWithError("a channel of the busy cartridge is silent");
        return;
    }
    for (auto _ : state) {
        renderAudioFrame();
        benchmark::DoNotOptimize(ChannelSamples);
    }
    state.SetItemsProcessed(state.iterations());  // items: frames of sound
}

BENCHMARK(BM_RenderAudioFrame);

}  // namespace
}  // namespace kestrel::bench
