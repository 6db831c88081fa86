// cpu_state.cpp: registers, flag tables, reset and interrupt idle levels.
#include "cpu/bus.h"
#include "cpu/cpu.h"

namespace kestrel {

// Holds the registers and interrupt lines that cpuRun loads into locals and writes back, plus the
// flag tables it looks results up in. buildCpuTables must run before any instruction does.
uint8_t A, X, Y, S, P;
uint16_t PC;
uint16_t cpuCycles;
uint64_t cpuElapsedCycles;
uint8_t nmiLine = 1, irqLine = 1;
uint8_t nmiIdle = 1, irqIdle = 1;
void (*cpuTraceHook)() = nullptr;

uint8_t NzTable[256];
ShiftEntry AslTable[256];
ShiftEntry LsrTable[256];
ShiftEntry RolTable[2][256];
ShiftEntry RorTable[2][256];

namespace {
ShiftEntry shifted(int result, bool carryOut) {
    auto value = static_cast<uint8_t>(result);
    return {value, static_cast<uint8_t>(NzTable[value] | (carryOut ? kFlagC : 0))};
}
}  // namespace

void buildCpuTables() {
    // NzTable is filled first because shifted() reads it.
    for (int v = 0; v < 256; ++v) NzTable[v] = v == 0 ? kFlagZ : (v & 0x80 ? kFlagN : 0);
    for (int v = 0; v < 256; ++v) {
        AslTable[v] = shifted(v << 1, v & 0x80);
        LsrTable[v] = shifted(v >> 1, v & 1);
        for (int c = 0; c < 2; ++c) {
            // Value $80 with carry 0 gives result 0 with Z and C set.
            RolTable[c][v] = shifted((v << 1) | c, v & 0x80);
            RorTable[c][v] = shifted((c << 7) | (v >> 1), v & 1);
        }
    }
    nmiLine = nmiIdle = irqLine = irqIdle = 1;
}

void cpuReset() {
    PC = static_cast<uint16_t>(cpuRead(0xFFFC) | cpuRead(0xFFFD) << 8);
    S = 0xFF;
    A = X = Y = 0;
    P = 0x26;
    nmiLine = nmiIdle;
    irqLine = irqIdle;
    cpuCycles = 0;
    cpuElapsedCycles = 0;
}

// The lines themselves do not move, so a changed level reads as a pending request until cpuReset
// realigns them.
void setInterruptIdleLevels(uint8_t nmiIdleLevel, uint8_t irqIdleLevel) {
    nmiIdle = nmiIdleLevel;
    irqIdle = irqIdleLevel;
}

}  // namespace kestrel
