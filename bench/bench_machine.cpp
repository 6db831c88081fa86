// bench_machine.cpp: loading and running cartridges for the benchmarks.
#include "bench_machine.h"

#include <string>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/host.h"

namespace kestrel::bench {

// Brings a cartridge to a running state in a fixed order (empty host, load, machine start,
// warm-up) and steps it line by line; after a failed load nothing is started, so callers must
// return on false.
bool startCartridge(benchmark::State& state, const char* path, int warmUpFrames) {
    installHost({});
    if (loadCartridge(path) != 0) {
        state.SkipWithError((std::string("cannot load ") + path).c_str());
        return false;
    }
    initEmulation();
    for (int i = 0; i < warmUpFrames; ++i) runFrame();
    return true;
}

void runFrame() {
    for (int line = 0; line < kLinesPerFrame; ++line) runLine();
}

}  // namespace kestrel::bench
