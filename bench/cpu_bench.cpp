// cpu_bench.cpp: the interpreter alone, one line's slice at a time, on the busy cartridge's
// checksum loop (loads, stores, arithmetic, indexed reads, subroutine calls); no drawing, no
// sound, no interrupts.
#include <benchmark/benchmark.h>

#include "bench_machine.h"
#include "core/frame_loop.h"
#include "cpu/cpu.h"

namespace kestrel::bench {
namespace {

void BM_CpuSlice(benchmark::State& state) {
    if (!startCartridge(state, KESTREL_BUSY_CART, 1)) return;
    for (auto _ : state) cpuRun(kCyclesPerLine);
    state.SetItemsProcessed(state.iterations() * kCyclesPerLine);  // items: CPU cycles
}

BENCHMARK(BM_CpuSlice);

}  // namespace
}  // namespace kestrel::bench
