// interpreter.cpp: cpuRun, one dense switch over the opcode. Work RAM and PRG accesses are
// decoded in place, everything else goes through cpuRead/cpuWrite; zero-page operands of
// reading instructions come straight from WorkRam. Interrupts are examined once per slice
// (and by CLI), never per instruction.
//
// The helpers are forced inline: the switch is too large for the compiler's own limits, and
// a call per operand fetch would cost more than the work it does.
#include "core/machine.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"

namespace kestrel {
namespace {

#define HOT [[gnu::always_inline]] inline

// The eight operand forms of the ALU group (aaabbb01).
#define READ_OPERAND_CASES(base, operation)                                  \
    case (base) + 0x01: cpuCycles += 6; operation(readIndX()); break;        \
    case (base) + 0x05: cpuCycles += 3; operation(readZp()); break;          \
    case (base) + 0x09: cpuCycles += 2; operation(fetch()); break;           \
    case (base) + 0x0D: cpuCycles += 4; operation(readAbs()); break;         \
    case (base) + 0x11: cpuCycles += 5; operation(readIndY()); break;        \
    case (base) + 0x15: cpuCycles += 4; operation(readZpX()); break;         \
    case (base) + 0x19: cpuCycles += 4; operation(readAbsY()); break;        \
    case (base) + 0x1D: cpuCycles += 4; operation(readAbsX()); break;

// Read-modify-write on memory: one read, one write, both through the bus.
#define MODIFY_CASES(base, operation)                                                        \
    case (base) + 0x06: { uint16_t a = fetch(); write(a, operation(read(a))); cpuCycles += 5; break; } \
    case (base) + 0x0E: { uint16_t a = fetchWord(); write(a, operation(read(a))); cpuCycles += 6; break; } \
    case (base) + 0x16: { uint16_t a = addrZpX(); write(a, operation(read(a))); cpuCycles += 6; break; } \
    case (base) + 0x1E: { uint16_t a = addrAbsX(); write(a, operation(read(a))); cpuCycles += 7; break; }

// One slice's registers in locals, which the compiler keeps in machine registers. They are
// written back to the globals before anything outside the interpreter can look at them: a
// bus access decoded elsewhere, the trace hook, the end of the slice.
struct Slice {
    uint8_t A = kestrel::A, X = kestrel::X, Y = kestrel::Y, S = kestrel::S, P = kestrel::P;
    uint16_t PC = kestrel::PC;
    uint16_t cpuCycles = kestrel::cpuCycles;

    HOT void publish() const {
        kestrel::A = A;
        kestrel::X = X;
        kestrel::Y = Y;
        kestrel::S = S;
        kestrel::P = P;
        kestrel::PC = PC;
        kestrel::cpuCycles = cpuCycles;
    }

    // $8000-$FFFF: PRG reads have no side effects on any board.
    HOT uint8_t readPrg(uint16_t address) { return PrgWindow[address >> 13 & 3][address & 0x1FFF]; }

    // Nearly every access lands in work RAM or PRG; the bus decodes the rest.
    HOT uint8_t read(uint16_t address) {
        if (address < 0x2000) return WorkRam[address & 0x7FF];
        if (address >= 0x8000) return readPrg(address);
        publish();
        return cpuRead(address);
    }
    HOT void write(uint16_t address, uint8_t value) {
        if (address < 0x2000) {
            WorkRam[address & 0x7FF] = value;
        } else {
            publish();
            cpuWrite(address, value);
        }
    }

    // Code runs from PRG far more often than from RAM, so that case is tested first.
    HOT uint8_t fetch() {
        uint16_t address = PC++;
        if (address >= 0x8000) return readPrg(address);
        return read(address);
    }

    HOT uint16_t fetchWord() {
        uint8_t low = fetch();
        return static_cast<uint16_t>(low | fetch() << 8);
    }

    HOT uint16_t readWord(uint16_t address) {
        return static_cast<uint16_t>(read(address) | read(static_cast<uint16_t>(address + 1)) << 8);
    }

    HOT uint16_t readZeroPageWord(uint8_t z) {
        return static_cast<uint16_t>(WorkRam[z] | WorkRam[static_cast<uint8_t>(z + 1)] << 8);
    }

    // JMP (abs): the high byte comes from the start of the same page when the low byte is $FF.
    HOT uint16_t readWordPageWrap(uint16_t address) {
        uint16_t high = (address & 0xFF00) | static_cast<uint8_t>(address + 1);
        return static_cast<uint16_t>(read(address) | read(high) << 8);
    }

    // Adds the page-crossing cycle of reading instructions.
    HOT uint16_t indexed(uint16_t base, uint8_t index) {
        auto effective = static_cast<uint16_t>(base + index);
        if ((base ^ effective) & 0xFF00) ++cpuCycles;
        return effective;
    }

    HOT uint8_t readAbsX() { return read(indexed(fetchWord(), X)); }
    HOT uint8_t readAbsY() { return read(indexed(fetchWord(), Y)); }
    HOT uint8_t readIndY() { return read(indexed(readZeroPageWord(fetch()), Y)); }
    HOT uint8_t readIndX() { return read(readZeroPageWord(static_cast<uint8_t>(fetch() + X))); }
    HOT uint8_t readZp() { return WorkRam[fetch()]; }
    HOT uint8_t readZpX() { return WorkRam[static_cast<uint8_t>(fetch() + X)]; }
    HOT uint8_t readZpY() { return WorkRam[static_cast<uint8_t>(fetch() + Y)]; }
    HOT uint8_t readAbs() { return read(fetchWord()); }

    HOT uint16_t addrZpX() { return static_cast<uint8_t>(fetch() + X); }
    HOT uint16_t addrZpY() { return static_cast<uint8_t>(fetch() + Y); }
    HOT uint16_t addrAbsX() { return static_cast<uint16_t>(fetchWord() + X); }
    HOT uint16_t addrAbsY() { return static_cast<uint16_t>(fetchWord() + Y); }
    HOT uint16_t addrIndX() { return readZeroPageWord(static_cast<uint8_t>(fetch() + X)); }
    HOT uint16_t addrIndY() { return static_cast<uint16_t>(readZeroPageWord(fetch()) + Y); }

    HOT void push(uint8_t value) { write(static_cast<uint16_t>(0x100 + S--), value); }
    HOT uint8_t pull() { return read(static_cast<uint16_t>(0x100 + ++S)); }

    HOT void setNz(uint8_t value) { P = static_cast<uint8_t>((P & ~(kFlagN | kFlagZ)) | NzTable[value]); }

    HOT uint8_t withShiftFlags(ShiftEntry entry) {
        P = static_cast<uint8_t>((P & ~(kFlagN | kFlagZ | kFlagC)) | entry.flags);
        return entry.result;
    }
    HOT uint8_t asl(uint8_t v) { return withShiftFlags(AslTable[v]); }
    HOT uint8_t lsr(uint8_t v) { return withShiftFlags(LsrTable[v]); }
    HOT uint8_t rol(uint8_t v) { return withShiftFlags(RolTable[P & kFlagC][v]); }
    HOT uint8_t ror(uint8_t v) { return withShiftFlags(RorTable[P & kFlagC][v]); }
    HOT uint8_t inc(uint8_t v) { setNz(++v); return v; }
    HOT uint8_t dec(uint8_t v) { setNz(--v); return v; }

    HOT void lda(uint8_t v) { setNz(A = v); }
    HOT void ldx(uint8_t v) { setNz(X = v); }
    HOT void ldy(uint8_t v) { setNz(Y = v); }
    HOT void ora(uint8_t v) { setNz(A |= v); }
    HOT void and_(uint8_t v) { setNz(A &= v); }
    HOT void eor(uint8_t v) { setNz(A ^= v); }

    // ADC and SBC: A takes the 8-bit result, C and V as computed by the caller.
    HOT void storeSum(uint8_t result, bool carry, bool overflow) {
        P = static_cast<uint8_t>((P & ~(kFlagN | kFlagV | kFlagZ | kFlagC)) | NzTable[result] |
                                 (carry ? kFlagC : 0) | (overflow ? kFlagV : 0));
        A = result;
    }
    HOT void adc(uint8_t m) {
        unsigned sum = A + m + (P & kFlagC);
        auto result = static_cast<uint8_t>(sum);
        storeSum(result, sum > 0xFF, (A ^ result) & ~(A ^ m) & 0x80);
    }
    HOT void sbc(uint8_t m) {
        int diff = A - m - (1 - (P & kFlagC));
        auto result = static_cast<uint8_t>(diff);
        storeSum(result, diff >= 0, (A ^ result) & (A ^ m) & 0x80);
    }

    HOT void compare(uint8_t reg, uint8_t m) {
        P = static_cast<uint8_t>((P & ~(kFlagN | kFlagZ | kFlagC)) |
                                 NzTable[static_cast<uint8_t>(reg - m)] | (reg >= m ? kFlagC : 0));
    }
    HOT void cmp(uint8_t m) { compare(A, m); }
    HOT void cpx(uint8_t m) { compare(X, m); }
    HOT void cpy(uint8_t m) { compare(Y, m); }

    HOT void bit(uint8_t m) {
        P = static_cast<uint8_t>((P & ~(kFlagN | kFlagV | kFlagZ)) | (m & (kFlagN | kFlagV)) |
                                 ((A & m) ? 0 : kFlagZ));
    }

    // Taken: 3 cycles, 4 when the offset byte and (offset byte + offset) lie in different pages.
    // A branch back onto a zero-page test just before it is a wait loop; untraced, its turns
    // up to the end of the slice are counted instead of run.
    template <bool kTraced>
    HOT void branch(bool taken, uint16_t budget) {
        if (!taken) {
            ++PC;
            cpuCycles += 2;
            return;
        }
        uint16_t offsetAt = PC;
        auto target = static_cast<uint16_t>(offsetAt + static_cast<int8_t>(fetch()));
        uint16_t cycles = ((offsetAt ^ target) & 0xFF00) ? 4 : 3;
        cpuCycles += cycles;
        PC = static_cast<uint16_t>(target + 1);
        if constexpr (!kTraced) {
            if (PC == static_cast<uint16_t>(offsetAt - 3) && PC >= 0x8000 && isZeroPageTest(readPrg(PC)))
                skipWaitLoop(cycles, budget);
        }
    }

    // Three-cycle reads of a zero-page byte that change nothing but flags (and A, X or Y to
    // the same value each turn). Interrupts come only between slices and only the CPU writes
    // work RAM, so a loop of such a test and a branch takes the same path until the slice ends.
    static bool isZeroPageTest(uint8_t opcode) {
        switch (opcode) {
            case 0xA5: case 0xA6: case 0xA4:  // LDA, LDX, LDY
            case 0xC5: case 0xE4: case 0xC4:  // CMP, CPX, CPY
            case 0x24:                        // BIT
                return true;
            default:
                return false;
        }
    }

    // Turns of the wait loop at PC until the slice ends: the test, then the branch back.
    HOT void skipWaitLoop(uint16_t branchCycles, uint16_t budget) {
        const uint16_t loopAt = PC;
        while (cpuCycles < budget) {
            cpuCycles += 3;
            if (cpuCycles >= budget) {
                PC = static_cast<uint16_t>(loopAt + 2);
                return;
            }
            cpuCycles += branchCycles;
        }
    }

    HOT void interruptEntry(uint16_t vector) {
        cpuCycles += 7;
        push(static_cast<uint8_t>(PC >> 8));
        push(static_cast<uint8_t>(PC));
        push(P & ~kFlagB);
        P = (P & 0xF3) | kFlagI;
        PC = readWord(vector);
    }

    HOT void checkInterrupts() {
        if (nmiLine != nmiIdle) {
            nmiLine = nmiIdle;
            interruptEntry(0xFFFA);
        } else if (irqLine != irqIdle && !(P & kFlagI)) {
            irqLine = irqIdle;
            interruptEntry(0xFFFE);
        }
    }

    template <bool kTraced>
    HOT void run(uint16_t budget) {
        while (cpuCycles < budget) {
            if constexpr (kTraced) {
                publish();
                cpuTraceHook();
            }
            switch (fetch()) {
                READ_OPERAND_CASES(0x00, ora)
                READ_OPERAND_CASES(0x20, and_)
                READ_OPERAND_CASES(0x40, eor)
                READ_OPERAND_CASES(0x60, adc)
                READ_OPERAND_CASES(0xA0, lda)
                READ_OPERAND_CASES(0xC0, cmp)
                READ_OPERAND_CASES(0xE0, sbc)

                MODIFY_CASES(0x00, asl)
                MODIFY_CASES(0x20, rol)
                MODIFY_CASES(0x40, lsr)
                MODIFY_CASES(0x60, ror)
                MODIFY_CASES(0xC0, dec)
                MODIFY_CASES(0xE0, inc)
                case 0x0A: A = asl(A); cpuCycles += 2; break;
                case 0x2A: A = rol(A); cpuCycles += 2; break;
                case 0x4A: A = lsr(A); cpuCycles += 2; break;
                case 0x6A: A = ror(A); cpuCycles += 2; break;

                // Stores never read their target.
                case 0x81: write(addrIndX(), A); cpuCycles += 6; break;
                case 0x85: write(fetch(), A); cpuCycles += 3; break;
                case 0x8D: write(fetchWord(), A); cpuCycles += 4; break;
                case 0x91: write(addrIndY(), A); cpuCycles += 6; break;
                case 0x95: write(addrZpX(), A); cpuCycles += 4; break;
                case 0x99: write(addrAbsY(), A); cpuCycles += 5; break;
                case 0x9D: write(addrAbsX(), A); cpuCycles += 5; break;
                case 0x86: write(fetch(), X); cpuCycles += 3; break;
                case 0x8E: write(fetchWord(), X); cpuCycles += 4; break;
                case 0x96: write(addrZpY(), X); cpuCycles += 4; break;
                case 0x84: write(fetch(), Y); cpuCycles += 3; break;
                case 0x8C: write(fetchWord(), Y); cpuCycles += 4; break;
                case 0x94: write(addrZpX(), Y); cpuCycles += 4; break;

                case 0xA2: ldx(fetch()); cpuCycles += 2; break;
                case 0xA6: ldx(readZp()); cpuCycles += 3; break;
                case 0xB6: ldx(readZpY()); cpuCycles += 4; break;
                case 0xAE: ldx(readAbs()); cpuCycles += 4; break;
                case 0xBE: ldx(readAbsY()); cpuCycles += 4; break;
                case 0xA0: ldy(fetch()); cpuCycles += 2; break;
                case 0xA4: ldy(readZp()); cpuCycles += 3; break;
                case 0xB4: ldy(readZpX()); cpuCycles += 4; break;
                case 0xAC: ldy(readAbs()); cpuCycles += 4; break;
                case 0xBC: ldy(readAbsX()); cpuCycles += 4; break;

                case 0xE0: cpx(fetch()); cpuCycles += 2; break;
                case 0xE4: cpx(readZp()); cpuCycles += 3; break;
                case 0xEC: cpx(readAbs()); cpuCycles += 4; break;
                case 0xC0: cpy(fetch()); cpuCycles += 2; break;
                case 0xC4: cpy(readZp()); cpuCycles += 3; break;
                case 0xCC: cpy(readAbs()); cpuCycles += 4; break;
                case 0x24: bit(readZp()); cpuCycles += 3; break;
                case 0x2C: bit(readAbs()); cpuCycles += 4; break;

                case 0xE8: setNz(++X); cpuCycles += 2; break;
                case 0xC8: setNz(++Y); cpuCycles += 2; break;
                case 0xCA: setNz(--X); cpuCycles += 2; break;
                case 0x88: setNz(--Y); cpuCycles += 2; break;
                case 0xAA: setNz(X = A); cpuCycles += 2; break;
                case 0xA8: setNz(Y = A); cpuCycles += 2; break;
                case 0x8A: setNz(A = X); cpuCycles += 2; break;
                case 0x98: setNz(A = Y); cpuCycles += 2; break;
                case 0xBA: setNz(X = S); cpuCycles += 2; break;
                case 0x9A: S = X; cpuCycles += 2; break;

                case 0x18: P &= ~kFlagC; cpuCycles += 2; break;
                case 0x38: P |= kFlagC; cpuCycles += 2; break;
                case 0x58: {  // CLI takes a pending IRQ at once
                    bool wasMasked = P & kFlagI;
                    P &= ~kFlagI;
                    cpuCycles += 2;
                    if (wasMasked && irqLine != irqIdle) {
                        irqLine = irqIdle;
                        interruptEntry(0xFFFE);
                    }
                    break;
                }
                case 0x78: P |= kFlagI; cpuCycles += 2; break;
                case 0xD8: P &= ~kFlagD; cpuCycles += 2; break;
                case 0xF8: P |= kFlagD; cpuCycles += 2; break;
                case 0xB8: P &= ~kFlagV; cpuCycles += 2; break;

                case 0x48: push(A); cpuCycles += 3; break;
                case 0x08: P |= kFlagB; push(P); cpuCycles += 3; break;
                case 0x68: setNz(A = pull()); cpuCycles += 4; break;
                case 0x28: P = pull() | kFlagU; cpuCycles += 4; break;

                case 0x4C: PC = fetchWord(); cpuCycles += 3; break;
                case 0x6C: PC = readWordPageWrap(fetchWord()); cpuCycles += 5; break;
                case 0x20: {
                    uint16_t target = fetchWord();
                    uint16_t lastByte = PC - 1;
                    push(static_cast<uint8_t>(lastByte >> 8));
                    push(static_cast<uint8_t>(lastByte));
                    PC = target;
                    cpuCycles += 6;
                    break;
                }
                case 0x60: {
                    uint8_t low = pull();
                    PC = static_cast<uint16_t>((low | pull() << 8) + 1);
                    cpuCycles += 6;
                    break;
                }
                case 0x40: {
                    P = pull() | kFlagU;
                    uint8_t low = pull();
                    PC = static_cast<uint16_t>(low | pull() << 8);
                    cpuCycles += 6;
                    break;
                }
                case 0x00:
                    ++PC;
                    push(static_cast<uint8_t>(PC >> 8));
                    push(static_cast<uint8_t>(PC));
                    P |= kFlagB;
                    push(P);
                    P = (P & 0xF3) | kFlagI;
                    PC = readWord(0xFFFE);
                    cpuCycles += 7;
                    break;

                case 0x10: branch<kTraced>(!(P & kFlagN), budget); break;
                case 0x30: branch<kTraced>(P & kFlagN, budget); break;
                case 0x50: branch<kTraced>(!(P & kFlagV), budget); break;
                case 0x70: branch<kTraced>(P & kFlagV, budget); break;
                case 0x90: branch<kTraced>(!(P & kFlagC), budget); break;
                case 0xB0: branch<kTraced>(P & kFlagC, budget); break;
                case 0xD0: branch<kTraced>(!(P & kFlagZ), budget); break;
                case 0xF0: branch<kTraced>(P & kFlagZ, budget); break;

                // Undocumented no-operations that skip operand bytes without reading them.
                case 0x80: case 0x82: case 0x89: case 0xC2: case 0xE2:
                    PC += 1; cpuCycles += 2; break;
                case 0x04: case 0x44: case 0x64:
                    PC += 1; cpuCycles += 3; break;
                case 0x14: case 0x34: case 0x54: case 0x74: case 0xD4: case 0xF4:
                    PC += 1; cpuCycles += 4; break;
                case 0x0C: case 0x1C: case 0x3C: case 0x5C: case 0x7C: case 0xDC: case 0xFC:
                    PC += 2; cpuCycles += 4; break;
                // NOP, the one-byte undocumented ones, and every other opcode: 2 cycles.
                default: cpuCycles += 2; break;
            }
        }
    }
};

#undef READ_OPERAND_CASES
#undef MODIFY_CASES
#undef HOT
}  // namespace

void cpuRun(uint16_t budget) {
    Slice slice;
    slice.checkInterrupts();
    if (cpuTraceHook)
        slice.run<true>(budget);
    else
        slice.run<false>(budget);
    slice.cpuCycles = static_cast<uint16_t>(slice.cpuCycles - budget);
    slice.publish();
    cpuElapsedCycles += budget;
}

}  // namespace kestrel
