// frame_bench.cpp: whole emulated frames with drawing and sound generation on.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "core/machine.h"

namespace kestrel::bench {
namespace {

void runFrames(benchmark::State& state, const char* path) {
    if (!startCartridge(state, path, 60)) return;
    for (auto _ : state) {
        runFrame();
        benchmark::DoNotOptimize(FrameBuffer);
    }
    state.SetItemsProcessed(state.iterations());  // items: frames
}

void BM_DemoFrame(benchmark::State& state) { runFrames(state, KESTREL_DEMO_CART); }
void BM_BusyFrame(benchmark::State& state) { runFrames(state, KESTREL_BUSY_CART); }

BENCHMARK(BM_DemoFrame);
BENCHMARK(BM_BusyFrame);

}  // namespace
}  // namespace kestrel::bench
