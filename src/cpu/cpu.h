// cpu.h: the 6502 (no decimal mode): registers, flag tables, interrupt lines, reset and the
// interpreter that runs one slice of cycles.
#pragma once
#include <cstdint>

namespace kestrel {

extern uint8_t A, X, Y, S, P;
extern uint16_t PC;
extern uint16_t cpuCycles;      // cycles of the current slice; the overrun carries into the next
extern uint8_t nmiLine, irqLine;  // a line away from its idle level is a pending request
extern uint8_t nmiIdle, irqIdle;

constexpr uint8_t kFlagC = 0x01, kFlagZ = 0x02, kFlagI = 0x04, kFlagD = 0x08;
constexpr uint8_t kFlagB = 0x10, kFlagU = 0x20, kFlagV = 0x40, kFlagN = 0x80;

// Flags of a result: N and Z by one lookup; shifts give (result, C|Z|N flags) in one entry.
struct ShiftEntry {
    uint8_t result;
    uint8_t flags;
};
extern uint8_t NzTable[256];
extern ShiftEntry AslTable[256];
extern ShiftEntry LsrTable[256];
extern ShiftEntry RolTable[2][256];  // [carry][value]
extern ShiftEntry RorTable[2][256];

// Fills the tables and puts both lines and both idle levels at 1.
void buildCpuTables();
// Registers to their reset values, PC from $FFFC through the current windows.
void cpuReset();
void setInterruptIdleLevels(uint8_t nmiIdleLevel, uint8_t irqIdleLevel);

// Runs instructions until `budget` cycles are used; interrupts are examined only on entry
// (and by CLI).
void cpuRun(uint16_t budget);

// CPU cycles of all finished slices since the reset; with cpuCycles, the running total.
extern uint64_t cpuElapsedCycles;

// Observes every instruction before it executes (for the trace). While it is null the
// interpreter runs its untraced form: one test per slice, nothing per instruction.
extern void (*cpuTraceHook)();

}  // namespace kestrel
