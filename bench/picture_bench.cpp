// picture_bench.cpp: the line renderer on a busy line and the pattern decoder.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "ppu/ppu.h"

namespace kestrel::bench {
namespace {

constexpr int kBusyLine = 100;  // the busy cartridge puts its eight sprites on lines 100-107

// A full background and eight sprites.
void BM_RenderBusyLine(benchmark::State& state) {
    if (!startCartridge(state, KESTREL_BUSY_CART, 10)) return;
    currentLine = kBusyLine;
    for (auto _ : state) {
        renderLine();
        benchmark::DoNotOptimize(FrameBuffer[kBusyLine]);
    }
    if (!(ppuStatus & 0x20)) state.SkipWithError("the line did not hold eight sprites");
    state.SetItemsProcessed(state.iterations());  // items: lines
}

// Every one of the eight 1 KB pattern pages decoded again.
void BM_RefreshEightPages(benchmark::State& state) {
    if (!startCartridge(state, KESTREL_BUSY_CART, 1)) return;
    for (auto _ : state) {
        ChrDirtyMask = 0xFF;
        refreshPatternCache();
        benchmark::DoNotOptimize(PatternCache);
    }
    state.SetItemsProcessed(state.iterations() * 8);  // items: pages
}

BENCHMARK(BM_RenderBusyLine);
BENCHMARK(BM_RefreshEightPages);

}  // namespace
}  // namespace kestrel::bench
