// The CPU: instruction results and flags, cycle counts with page crossings, the stack, and
// interrupts taken only at slice starts.
#include <gtest/gtest.h>

#include <vector>

#include "core/machine.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "machine_fixture.h"

namespace kestrel {
namespace {

using testing::Image;
using testing::loadImage;
using testing::stepInstruction;

// U is set in nearly all the P values below because the expectations compare the whole register,
// so leaving it out would fail a case whose flags are otherwise right.
constexpr uint8_t C = kFlagC, Z = kFlagZ, I = kFlagI, D = kFlagD, V = kFlagV, N = kFlagN, U = kFlagU;

// Loads an image with `code` at $8000 (plus `extra` at their addresses) and sets registers.
void start(const std::vector<uint8_t>& code, uint8_t a = 0, uint8_t x = 0, uint8_t y = 0, uint8_t p = U,
           std::vector<std::pair<uint16_t, std::vector<uint8_t>>> extra = {}) {
    Image image = Image::withProgram(code);
    for (auto& [address, bytes] : extra) image.place(address, bytes);
    // ASSERT_EQ returns from start alone, so a test goes on after a failed load and its later
    // checks then fail as well. PC and S are not set here: the tests rely on loading to leave them
    // at $8000 and $FF.
    ASSERT_EQ(loadImage(image), 0);
    buildCpuTables();
    A = a;
    X = x;
    Y = y;
    P = p;
}

template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    // The case name becomes part of the test's name, so it must be unique within its suite and
    // hold just letters, digits and underscores.
    return info.param.name;
}

struct ResultCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t a, pIn;
    uint8_t expectedA, expectedP;
    // Found by argument-dependent lookup; without it a failure would print the raw bytes of the
    // struct instead of the case's name.
    friend void PrintTo(const ResultCase& c, std::ostream* os) { *os << c.name; }
};

class InstructionResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(InstructionResult, GivesResultAndFlags) {
    const ResultCase& c = GetParam();
    start(c.code, c.a, 0, 0, c.pIn);
    // Steps until PC has passed the code, so SED then ADC #5 (three bytes) takes two steps. The
    // count n allows at most one step per byte, which ends the loop even if a wrong result sends
    // PC back or below $8000.
    for (size_t n = 0; PC < 0x8000 + c.code.size() && n < c.code.size(); ++n) stepInstruction();
    EXPECT_EQ(A, c.expectedA);
    EXPECT_EQ(P, c.expectedP);
}

// V marks a signed result that does not fit: $50 + $50 = $A0 turns two positives negative. C means
// "no borrow" in SBC and CMP: $50 - $F0 gives $60 with C clear, but no V, since 80 - (-16) = 96
// fits. With C clear on entry SBC takes one more, so 3 - 1 - 1 = 1. ADC stays binary with D set: 9
// + 1 gives $0A, not $10.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, InstructionResult,
    ::testing::Values(
        ResultCase{"AdcOverflowToNegative", {0x69, 0x50}, 0x50, U, 0xA0, U | N | V},
        ResultCase{"AdcCarryOutToZero", {0x69, 0x01}, 0xFF, U, 0x00, U | Z | C},
        ResultCase{"AdcAddsCarryIn", {0x69, 0x01}, 0x01, U | C, 0x03, U},
        ResultCase{"AdcIgnoresDecimalFlag", {0xF8, 0x69, 0x05}, 0x05, U, 0x0A, U | D},
        ResultCase{"AdcBinaryWithDecimalSet", {0x69, 0x01}, 0x09, U | D, 0x0A, U | D},
        ResultCase{"SbcBorrowWithoutOverflow", {0xE9, 0xF0}, 0x50, U | C, 0x60, U},
        ResultCase{"SbcOverflow", {0xE9, 0xB0}, 0x50, U | C, 0xA0, U | N | V},
        ResultCase{"SbcTakesBorrowIn", {0xE9, 0x01}, 0x03, U, 0x01, U | C},
        ResultCase{"CmpLess", {0xC9, 0x41}, 0x40, U, 0x40, U | N},
        ResultCase{"CmpEqual", {0xC9, 0x40}, 0x40, U, 0x40, U | Z | C},
        ResultCase{"CmpGreaterKeepsV", {0xC9, 0x10}, 0x40, U | V, 0x40, U | V | C},
        ResultCase{"AndToZero", {0x29, 0x0F}, 0xF0, U | N, 0x00, U | Z},
        ResultCase{"OraNegative", {0x09, 0x80}, 0x01, U, 0x81, U | N},
        ResultCase{"EorToZero", {0x49, 0xFF}, 0xFF, U, 0x00, U | Z}),
    caseName<ResultCase>);

// The bit shifted out goes to C and the old C enters only in the rotates: ROL of $80 with C set
// gives $01 and C again. AslNegative starts with C set and LsrCarryAndZero with N set to show that
// a stale flag is cleared, not kept.
INSTANTIATE_TEST_SUITE_P(
    Shifts, InstructionResult,
    ::testing::Values(ResultCase{"AslCarryAndZero", {0x0A}, 0x80, U, 0x00, U | Z | C},
                      ResultCase{"AslNegative", {0x0A}, 0x40, U | C, 0x80, U | N},
                      ResultCase{"LsrCarryAndZero", {0x4A}, 0x01, U | N, 0x00, U | Z | C},
                      ResultCase{"RolTakesCarryIn", {0x2A}, 0x80, U | C, 0x01, U | C},
                      ResultCase{"RorTakesCarryIn", {0x6A}, 0x01, U | C, 0x80, U | N | C},
                      ResultCase{"RorWithoutCarry", {0x6A}, 0x02, U, 0x01, U}),
    caseName<ResultCase>);

TEST(Instruction, BitTakesNAndVFromMemoryAndZFromTheAnd) {
    start({0x24, 0x10}, 0x0F);
    // $C0 has bits 7 and 6 set, which go to N and V, and shares no bit with A = $0F, so the AND is
    // zero and Z is set too.
    WorkRam[0x10] = 0xC0;
    stepInstruction();
    EXPECT_EQ(P, U | N | V | Z);
}

TEST(Instruction, ReadModifyWriteOnMemory) {
    // INC $10, ASL $11, DEC $0300. The values are picked for their edges: $FF wraps to $00, $81
    // shifted left drops its top bit into C and leaves $02, and $01 falls to zero.
    start({0xE6, 0x10, 0x06, 0x11, 0xCE, 0x00, 0x03});
    WorkRam[0x10] = 0xFF;
    WorkRam[0x11] = 0x81;
    WorkRam[0x300] = 0x01;
    for (int i = 0; i < 3; ++i) stepInstruction();
    EXPECT_EQ(WorkRam[0x10], 0x00);
    EXPECT_EQ(WorkRam[0x11], 0x02);
    EXPECT_EQ(WorkRam[0x300], 0x00);
    EXPECT_EQ(P, U | Z | C);  // Z from DEC, C from ASL (DEC leaves C alone)
}

struct CycleCase {
    const char* name;
    std::vector<uint8_t> code;
    uint8_t x, y, p;
    int cycles;
    // For jumps, BRK and taken branches this is the target; otherwise it is the address after the
    // operand bytes, which shows that the instruction's length is right.
    uint16_t pcAfter;
    friend void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }
};

class CycleCount : public ::testing::TestWithParam<CycleCase> {};

// Zero page: $FF holds $00, $00 holds $03, so ($FF) points at $0300; $20/$21 point at $12F0.
TEST_P(CycleCount, CostsItsCyclesAndMovesPc) {
    const CycleCase& c = GetParam();
    start(c.code, 0, c.x, c.y, c.p);
    // JMP ($00FF) must take its high byte from $0000, not $0100, because the pointer's high byte
    // is not carried into the next page; with these two bytes it lands at $0300.
    WorkRam[0xFF] = 0x00;
    WorkRam[0x00] = 0x03;
    WorkRam[0x20] = 0xF0;
    WorkRam[0x21] = 0x12;
    EXPECT_EQ(stepInstruction(), c.cycles);
    EXPECT_EQ(PC, c.pcAfter);
}

// A read pays one more cycle when indexing leaves the page: $12F0 + $0F = $12FF costs the base
// count, $12F0 + $10 = $1300 one more. Stores and read-modify-write instructions have a fixed
// cost. BranchBackOverOffsetPage takes 4 cycles because its offset byte is at $8001 and $8001 - 2
// = $7FFF is in another page, although the target $8000 is not.
INSTANTIATE_TEST_SUITE_P(
    AddressingModes, CycleCount,
    ::testing::Values(CycleCase{"LdaImmediate", {0xA9, 0x01}, 0, 0, U, 2, 0x8002},
                      CycleCase{"LdaZeroPage", {0xA5, 0x10}, 0, 0, U, 3, 0x8002},
                      CycleCase{"LdaZeroPageX", {0xB5, 0x10}, 1, 0, U, 4, 0x8002},
                      CycleCase{"LdaAbsolute", {0xAD, 0x00, 0x03}, 0, 0, U, 4, 0x8003},
                      CycleCase{"LdaAbsXSamePage", {0xBD, 0xF0, 0x12}, 0x0F, 0, U, 4, 0x8003},
                      CycleCase{"LdaAbsXCrossing", {0xBD, 0xF0, 0x12}, 0x20, 0, U, 5, 0x8003},
                      CycleCase{"LdaAbsYCrossing", {0xB9, 0xFF, 0x00}, 0, 1, U, 5, 0x8003},
                      CycleCase{"LdaIndirectX", {0xA1, 0x1E}, 2, 0, U, 6, 0x8002},
                      CycleCase{"LdaIndirectYSamePage", {0xB1, 0x20}, 0, 0x0F, U, 5, 0x8002},
                      CycleCase{"LdaIndirectYCrossing", {0xB1, 0x20}, 0, 0x10, U, 6, 0x8002},
                      CycleCase{"LdxAbsYCrossing", {0xBE, 0xF0, 0x12}, 0, 0x20, U, 5, 0x8003},
                      CycleCase{"LdyAbsXCrossing", {0xBC, 0xF0, 0x12}, 0x20, 0, U, 5, 0x8003},
                      CycleCase{"StaAbsXNoPenalty", {0x9D, 0x00, 0x03}, 0x01, 0, U, 5, 0x8003},
                      CycleCase{"StaIndirectYNoPenalty", {0x91, 0x20}, 0, 0x10, U, 6, 0x8002},
                      CycleCase{"AslZeroPage", {0x06, 0x10}, 0, 0, U, 5, 0x8002},
                      CycleCase{"IncAbsX", {0xFE, 0x00, 0x03}, 0x20, 0, U, 7, 0x8003},
                      CycleCase{"JmpIndirectPageWrap", {0x6C, 0xFF, 0x00}, 0, 0, U, 5, 0x0300},
                      CycleCase{"Jsr", {0x20, 0x34, 0x12}, 0, 0, U, 6, 0x1234},
                      CycleCase{"Brk", {0x00, 0xFF}, 0, 0, U, 7, 0x9100},
                      CycleCase{"BranchNotTaken", {0xD0, 0x10}, 0, 0, U | Z, 2, 0x8002},
                      CycleCase{"BranchBackOverOffsetPage", {0xD0, 0xFE}, 0, 0, U, 4, 0x8000}),
    caseName<CycleCase>);

// These must still step over their operand bytes, or the next fetch would start inside the
// instruction. $12FF + $FF reaches page $13, yet 1C is expected to stay at 4 cycles where LDA
// absolute,X would take 5.
INSTANTIATE_TEST_SUITE_P(
    UndocumentedNoOperations, CycleCount,
    ::testing::Values(CycleCase{"OneByte1A", {0x1A}, 0, 0, U, 2, 0x8001},
                      CycleCase{"OneByteUnused02", {0x02}, 0, 0, U, 2, 0x8001},
                      CycleCase{"Immediate80", {0x80, 0x00}, 0, 0, U, 2, 0x8002},
                      CycleCase{"ZeroPage04", {0x04, 0x00}, 0, 0, U, 3, 0x8002},
                      CycleCase{"ZeroPageX14", {0x14, 0x00}, 0, 0, U, 4, 0x8002},
                      CycleCase{"AbsXNoPenalty1C", {0x1C, 0xFF, 0x12}, 0xFF, 0, U, 4, 0x8003}),
    caseName<CycleCase>);

// The page test of a taken branch compares the offset byte's address with that address
// plus the offset.
TEST(Branch, PageCrossingIsMeasuredFromTheOffsetByte) {
    // BNE at $80FD has its offset byte at $80FE, and $80FE + 1 = $80FF stays in the page: 3
    // cycles, though the target is $8100. One byte further on, $80FF + 1 = $8100 crosses: 4
    // cycles. Z is clear in both, so the branch is taken.
    for (auto [opcodeAt, cycles, target] : {std::tuple{0x80FD, 3, 0x8100}, std::tuple{0x80FE, 4, 0x8101}}) {
        start({}, 0, 0, 0, U, {{static_cast<uint16_t>(opcodeAt), {0xD0, 0x01}}});
        // The branch lies away from the program's start, so PC has to be moved onto it after
        // loading.
        PC = static_cast<uint16_t>(opcodeAt);
        EXPECT_EQ(stepInstruction(), cycles) << std::hex << opcodeAt;
        EXPECT_EQ(PC, target);
    }
}

// P starts without B, so the B found in the pushed byte comes from PHP itself. PLA reads the same
// byte back, and S returning to $FF shows that push and pull balance.
TEST(Stack, PhpThenPlaGivesPWithBreakAndUnusedBits) {
    start({0x08, 0x68}, 0, 0, 0, U | C);
    stepInstruction();
    EXPECT_EQ(WorkRam[0x1FF], U | C | kFlagB);  // the first push after reset lands at $01FF
    stepInstruction();
    EXPECT_EQ(A, U | C | kFlagB);
    EXPECT_EQ(S, 0xFF);
}

// JSR occupies $8000 to $8002 and pushes $8002, high byte first, so $80 is at $01FF and $02 below
// it. RTS pulls that address and adds one, giving $8003.
TEST(Stack, JsrPushesItsLastByteAndRtsReturnsPastIt) {
    start({0x20, 0x10, 0x80}, 0, 0, 0, U, {{0x8010, {0x60}}});
    stepInstruction();
    EXPECT_EQ(WorkRam[0x1FF], 0x80);
    EXPECT_EQ(WorkRam[0x1FE], 0x02);
    EXPECT_EQ(stepInstruction(), 6);
    EXPECT_EQ(PC, 0x8003);
    EXPECT_EQ(S, 0xFF);
}

// BRK is one byte but returns past a second, so it pushes $8002 and the $FF at $8001 is never run.
// P goes on top of the address, at $01FD, and RTI takes it back whole, B included, which also
// brings D back and clears I.
TEST(Stack, BrkPushesAddressPlusTwoWithBreakAndRtiRestores) {
    start({0x00, 0xFF, 0xEA}, 0, 0, 0, U | D | C);
    stepInstruction();
    EXPECT_EQ(WorkRam[0x1FF], 0x80);
    EXPECT_EQ(WorkRam[0x1FE], 0x02);
    EXPECT_EQ(WorkRam[0x1FD], U | D | C | kFlagB);
    EXPECT_EQ(P, U | I | C | kFlagB);  // I set, D cleared
    stepInstruction();                  // the RTI at $9100
    EXPECT_EQ(PC, 0x8002);
    EXPECT_EQ(P, U | D | C | kFlagB);
}

TEST(Reset, TakesVectorAndInitialRegisters) {
    start({});
    cpuReset();
    EXPECT_EQ(PC, 0x8000);
    EXPECT_EQ(S, 0xFF);
    EXPECT_EQ(P, 0x26);
}

TEST(Slice, CarriesTheOverrunIntoTheNextSlice) {
    start({0x4C, 0x00, 0x80});  // JMP $8000, 3 cycles each
    cpuCycles = 2;
    cpuRun(113);  // 2 + 37 x 3 = 113 exactly, then none
    EXPECT_EQ(cpuCycles, 0);
    cpuCycles = 0;
    cpuRun(113);  // 38 x 3 = 114
    EXPECT_EQ(cpuCycles, 1);
    // On entry cpuCycles counts as already spent, and what exceeds the budget is carried on. With
    // 9 spent and a budget of 5 no instruction may run, and 4 remain for the next slice.
    cpuCycles = 9;
    uint16_t pc = PC;
    cpuRun(5);
    EXPECT_EQ(cpuCycles, 4);
    EXPECT_EQ(PC, pc);
}

// A wait loop (a zero-page test and a branch back onto it) ends each slice where running it
// turn by turn would; the traced form runs every instruction, the untraced one need not.
struct SliceEnd {
    uint16_t pc, cycles;
    uint8_t a, p;
    // Compares all four members, so a shortcut that ends at the right PC but with other cycles or
    // flags still fails.
    bool operator==(const SliceEnd&) const = default;
};

// A and $10 both hold 1, so the compare is equal on each turn and the loop has no way out; only
// the budget ends a slice. The branch offset $FC is -4, from the byte after BEQ back to CMP.
SliceEnd runWaitLoop(uint16_t loopAt, uint16_t budget, bool traced) {
    // LDA #1, STA $10, JMP loop; loop: CMP $10, BEQ loop.
    start({0xA9, 0x01, 0x85, 0x10, 0x4C, static_cast<uint8_t>(loopAt), static_cast<uint8_t>(loopAt >> 8)}, 0, 0, 0,
          U, {{loopAt, {0xC5, 0x10, 0xF0, 0xFC}}});
    // The hook does nothing; that it is set is what matters. The unary plus turns the lambda into
    // a plain function pointer.
    cpuTraceHook = traced ? +[] {} : nullptr;
    cpuCycles = 0;
    cpuRun(budget);
    // The second slice starts inside the loop with the first one's overrun, so the carried cycles
    // are tested too.
    cpuRun(budget);
    // The hook is global and would otherwise stay set for later runs.
    cpuTraceHook = nullptr;
    return {PC, cpuCycles, A, P};
}

TEST(Slice, WaitLoopEndsWhereRunningItTurnByTurnWould) {
    for (uint16_t loopAt : {0x8010, 0x80FD}) {  // at $80FD the branch crosses a page: 4 cycles
        // The lead-in takes 2 + 3 + 3 = 8 cycles and one turn of the loop 6, or 7 when the branch
        // crosses, so budgets up to 40 end slices in the lead-in and at each point of a turn.
        for (uint16_t budget = 1; budget <= 40; ++budget) {
            SCOPED_TRACE(::testing::Message() << "loop at " << loopAt << ", budget " << budget);
            EXPECT_EQ(runWaitLoop(loopAt, budget, false), runWaitLoop(loopAt, budget, true));
        }
    }
}

TEST(Interrupt, NmiIsTakenAtTheNextSliceStartOnly) {
    start({0x4C, 0x00, 0x80});
    cpuRun(30);
    nmiLine = 0;  // requested mid-frame; nothing happens until a slice begins
    EXPECT_NE(PC, 0x9000);
    // Drops the overrun of the first slice, so that the 7 cycles of the interrupt entry fill the
    // budget exactly and PC is still on the handler's first instruction.
    cpuCycles = 0;
    cpuRun(7);  // the entry alone uses the budget
    EXPECT_EQ(PC, 0x9000);
    EXPECT_EQ(nmiLine, 1);
    EXPECT_EQ(P & I, I);
    EXPECT_EQ(WorkRam[0x1FD] & kFlagB, 0);  // pushed with B clear
}

TEST(Interrupt, IrqWaitsWhileMaskedAndCliTakesItAtOnce) {
    start({0x4C, 0x00, 0x80}, 0, 0, 0, U | I, {{0x8100, {0x58, 0xEA}}});
    irqLine = 0;
    cpuRun(20);
    EXPECT_EQ(irqLine, 0) << "a masked request stays pending";
    PC = 0x8100;
    // The 2 cycles of CLI and the 7 of the interrupt entry come out of a single step. The pushed
    // address is $8101, the instruction after CLI, and the line going back to 1 shows that the
    // request was used up.
    EXPECT_EQ(stepInstruction(), 2 + 7);
    EXPECT_EQ(PC, 0x9100);
    EXPECT_EQ(irqLine, 1);
    EXPECT_EQ(WorkRam[0x1FF], 0x81);
    EXPECT_EQ(WorkRam[0x1FE], 0x01);
    EXPECT_EQ(WorkRam[0x1FD] & I, 0) << "the pushed P already has I clear";
}

TEST(Interrupt, IrqClearedByPlpIsTakenAtTheNextSliceStartOnce) {
    // PLP at $8000, then a JMP at $8001 that jumps to itself.
    start({0x28, 0x4C, 0x01, 0x80}, 0, 0, 0, U | I);
    WorkRam[0x100] = 0x00;  // PLP pulls $00 (S wraps from $FF to $00)
    irqLine = 0;
    cpuCycles = 0;
    cpuRun(4);  // PLP clears I but takes nothing itself
    EXPECT_EQ(irqLine, 0);
    cpuRun(7);
    EXPECT_EQ(PC, 0x9100);
    EXPECT_EQ(irqLine, 1);
    // With no overrun, a budget of 6 is just the length of RTI, so the slice shows where the
    // return leads and nothing more.
    cpuCycles = 0;
    cpuRun(6);  // the RTI; no second entry
    EXPECT_NE(PC, 0x9100);
}

TEST(Interrupt, NmiWinsAndIrqWaitsForTheFollowingSlice) {
    start({0x4C, 0x00, 0x80});
    nmiLine = 0;
    irqLine = 0;
    // Both lines are low, but the 7 cycles cover one entry. The IRQ line must stay at 0, or its
    // request would be lost behind the NMI.
    cpuRun(7);
    EXPECT_EQ(PC, 0x9000);
    EXPECT_EQ(irqLine, 0);
}

}  // namespace
}  // namespace kestrel
