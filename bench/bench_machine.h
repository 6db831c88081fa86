// bench_machine.h: cartridges loaded for a benchmark and run frame by frame with no host.
#pragma once
#include <benchmark/benchmark.h>

namespace kestrel::bench {

// Loads the image and runs `warmUpFrames` frames so the program has set up its picture and
// sound; false (with the benchmark marked as skipped) when the image cannot be loaded.
bool startCartridge(benchmark::State& state, const char* path, int warmUpFrames);
// One whole frame: 263 lines of CPU time, board hooks, drawing and the vertical blank's sound.
void runFrame();

}  // namespace kestrel::bench
