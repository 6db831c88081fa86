// trace.cpp: "PC  bytes  A:.. X:.. Y:.. P:.. SP:.. CYC:n" before each instruction runs.
#include "headless/trace.h"

#include <cinttypes>

#include "core/machine.h"
#include "cpu/cpu.h"

namespace kestrel::headless {
namespace {

// Writes one line of CPU state for each call of the trace hook. startTrace stores the file and
// sets or clears the hook; traceInstruction then reads the opcode at PC, takes from this table how
// many bytes to show, and prints them with the registers. Memory is read through peek, so tracing
// does not disturb the machine.
constexpr uint8_t kInstructionLength[256] = {
    1, 2, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 3, 3, 3, 1,
    3, 2, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 3, 3, 3, 1,
    1, 2, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 3, 3, 3, 1,
    1, 2, 1, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 3, 3, 3, 1,
    2, 2, 2, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 1, 3, 1, 1,
    2, 2, 2, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 3, 3, 3, 1,
    2, 2, 2, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 3, 3, 3, 1,
    2, 2, 2, 1, 2, 2, 2, 1, 1, 2, 1, 1, 3, 3, 3, 1,
    2, 2, 1, 1, 2, 2, 2, 1, 1, 3, 1, 1, 3, 3, 3, 1,
};

std::FILE* out = nullptr;

// Reads memory without the side effects a bus read of a register would have.
uint8_t peek(uint16_t address) {
    // Each case is an 8 KB region: 0xC123 gives 6, so PrgWindow[2] at offset 0x0123. 0x2000 to
    // 0x5FFF read as 0.
    switch (address >> 13) {
        case 0: return WorkRam[address & 0x7FF];
        case 1: case 2: return 0;
        case 3: return (batteryFlag ? CartRam : CartRamWindow)[address & 0x1FFF];
        default: return PrgWindow[(address >> 13) - 4][address & 0x1FFF];
    }
}

void traceInstruction() {
    uint8_t opcode = peek(PC);
    // Three bytes take nine characters plus the terminator, which fits; shorter instructions are
    // padded to nine.
    char bytes[12] = "";
    int length = kInstructionLength[opcode];
    int used = 0;
    for (int i = 0; i < length; ++i)
        used += std::snprintf(bytes + used, sizeof bytes - used, "%02X ", peek(static_cast<uint16_t>(PC + i)));
    std::fprintf(out, "%04X  %-9s A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%" PRIu64 "\n", PC, bytes, A, X,
                 Y, P, S, cpuElapsedCycles + cpuCycles);
}

}  // namespace

// out is set before the hook because traceInstruction writes to it unchecked. The caller must stop
// the trace before closing the file.
void startTrace(std::FILE* file) {
    out = file;
    cpuTraceHook = file ? traceInstruction : nullptr;
}

}  // namespace kestrel::headless
