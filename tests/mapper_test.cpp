// The common boards (mappers 1, 2, 3, 4, 7, 8, 11, 13, 34): the layout after reset, what each
// register write does to the windows and the mirroring, bank numbers wrapping on images whose
// size is not a power of two, and the MMC3 line counter.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "machine_fixture.h"
#include "mappers/board.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

using testing::cartPath;
using testing::Image;
using testing::loadImage;
using testing::runFrames;

constexpr uint8_t kBattery = 0x02, kFourScreen = 0x08;

// An image on `mapper` whose every 8 KB PRG page and 1 KB CHR page starts with its number.
Image boardImage(int mapper, int prgKb, int chrKb, uint8_t flags = 0) {
    Image image;
    // PRG is counted in 16 KB units and CHR in 8 KB units, so sizes must be multiples of those;
    // 1024 KB is 64 units. A chrKb of 0 asks for CHR RAM.
    image.header[4] = static_cast<uint8_t>(prgKb / 16);
    image.header[5] = static_cast<uint8_t>(chrKb / 8);
    image.header[6] = static_cast<uint8_t>((mapper & 0x0F) << 4 | flags);
    image.header[7] = static_cast<uint8_t>(mapper & 0xF0);
    image.prg.assign(prgKb * 1024, 0);
    // The number at the start of each page lets a test read through the CPU and learn which page
    // it got. The largest image here has 128 pages, so the number fits in a byte.
    for (int page = 0; page < prgKb / 8; ++page) image.prg[page * kPrgPageSize] = static_cast<uint8_t>(page);
    image.chr.assign(chrKb * 1024, 0);
    for (int page = 0; page < chrKb; ++page) image.chr[page * kChrPageSize] = static_cast<uint8_t>(page);
    return image;
}

using Pages = std::vector<int>;

// The page each window shows, counted in `unit` bytes from `base`; -1 outside [base, base + size).
Pages pagesOf(uint8_t* const* windows, int count, const uint8_t* base, size_t size, int unit) {
    Pages pages;
    for (int i = 0; i < count; ++i) {
        // The whole page must fit inside the buffer. A null base, as with no CHR ROM, gives -1 for
        // each window instead of a meaningless difference.
        bool inside = base && windows[i] >= base && windows[i] + unit <= base + size;
        pages.push_back(inside ? static_cast<int>((windows[i] - base) / unit) : -1);
    }
    return pages;
}

Pages prgPages() { return pagesOf(PrgWindow, 4, PrgRom, prgPageCount() * size_t{kPrgPageSize}, kPrgPageSize); }
// The first eight windows are the pattern tables, $0000 to $1FFF.
Pages chrRomPages() { return pagesOf(PpuWindow, 8, ChrRom, chrPageCount() * size_t{kChrPageSize}, kChrPageSize); }
// Counts pages within PpuMemory: the layouts below use 0 to 7 as CHR RAM and 8 and 9 as the two
// name table pages.
Pages ppuMemoryPages(int first, int count) {
    return pagesOf(PpuWindow + first, count, PpuMemory, sizeof PpuMemory, kChrPageSize);
}

constexpr int kHorizontal = 0, kVertical = 1, kSecondScreen = 2, kFirstScreen = 3;
// Indexed by the constants above; each row lists the pages at $2000, $2400, $2800 and $2C00.
// Horizontal mirroring repeats a page side by side, vertical repeats it one above the other.
const Pages kArrangement[4] = {{8, 8, 9, 9}, {8, 9, 8, 9}, {9, 9, 9, 9}, {8, 8, 8, 8}};

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

// An MMC1 register load: five writes, low bit first.
Writes serial(uint16_t address, uint8_t value) {
    Writes writes;
    // For 0x13, binary 10011, the writes carry 1, 1, 0, 0, 1. The other bits stay 0, which matters
    // for bit 7: a write with it set would discard the bits collected so far.
    for (int bit = 0; bit < 5; ++bit) writes.push_back({address, static_cast<uint8_t>(value >> bit & 1)});
    return writes;
}

// Joins two lists in order, so a case reads from left to right as the program would perform its
// writes.
Writes operator+(Writes a, const Writes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One case is an image, the writes made after loading it, and the layout expected at the end. The
// PRG pages are those at $8000, $A000, $C000 and $E000; flags are the low bits of header byte 6.
struct LayoutCase {
    const char* name;
    int mapper, prgKb, chrKb;
    uint8_t flags;
    Writes writes;
    Pages prg;
    Pages chr;  // CHR ROM pages, or with chrKb 0 the PpuMemory pages
    int mirroring = -1;  // -1: not checked
};

// GoogleTest finds this by the type of its argument and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class BoardLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BoardLayout, WindowsAndMirroringFollowTheWrites) {
    const LayoutCase& c = GetParam();
    // Loading puts the board back in its reset state, so cases do not depend on their order.
    ASSERT_EQ(loadImage(boardImage(c.mapper, c.prgKb, c.chrKb, c.flags)), 0);
    for (auto [address, value] : c.writes) cpuWrite(address, value);
    EXPECT_EQ(prgPages(), c.prg);
    // Without CHR ROM the pattern windows point into PpuMemory, so the same expected list is then
    // counted from there.
    EXPECT_EQ(c.chrKb ? chrRomPages() : ppuMemoryPages(0, 8), c.chr);
    if (c.mirroring >= 0) {
        EXPECT_EQ(ppuMemoryPages(8, 4), kArrangement[c.mirroring]);
    }
    // What the CPU reads through the windows is the page the pointers say.
    for (int w = 0; w < 4; ++w) EXPECT_EQ(cpuRead(static_cast<uint16_t>(0x8000 + w * kPrgPageSize)), c.prg[w] & 0xFF);
}

const Pages kChr0To7 = {0, 1, 2, 3, 4, 5, 6, 7};

// No writes are made here, so these are pure reset layouts. 128 KB has 16 pages, which makes the
// last 16 KB pages 14 and 15. On the larger MMC1 images the fixed half is the end of the first 256
// KB, pages 30 and 31, not the end of the image. A 16 KB image has two pages and shows them twice.
INSTANTIATE_TEST_SUITE_P(AfterReset, BoardLayout, ::testing::Values(
    LayoutCase{"mmc1_128k_last_16k_fixed", 1, 128, 0, 0, {}, {0, 1, 14, 15}, kChr0To7},
    LayoutCase{"mmc1_chr_rom_shows_bank_0", 1, 128, 32, 0, {}, {0, 1, 14, 15}, kChr0To7},
    LayoutCase{"mmc1_512k_end_of_first_256k", 1, 512, 0, 0, {}, {0, 1, 30, 31}, kChr0To7},
    LayoutCase{"mmc1_1024k_end_of_first_256k", 1, 1024, 0, 0, {}, {0, 1, 30, 31}, kChr0To7},
    LayoutCase{"mapper2", 2, 128, 0, 0, {}, {0, 1, 14, 15}, kChr0To7, kHorizontal},
    LayoutCase{"mapper3_16k_twice", 3, 16, 32, 1, {}, {0, 1, 0, 1}, kChr0To7, kVertical},
    LayoutCase{"mmc3", 4, 128, 128, 0, {}, {0, 1, 14, 15}, kChr0To7},
    LayoutCase{"mmc3_chr_ram", 4, 128, 0, 0, {}, {0, 1, 14, 15}, kChr0To7},
    LayoutCase{"mapper7_header_mirroring", 7, 256, 0, 1, {}, {0, 1, 2, 3}, kChr0To7, kVertical},
    LayoutCase{"mapper8", 8, 64, 32, 0, {}, {0, 1, 2, 3}, kChr0To7},
    LayoutCase{"mapper11_vertical", 11, 64, 32, 0, {}, {0, 1, 2, 3}, kChr0To7, kVertical},
    LayoutCase{"mapper13_both_tables_same_4k", 13, 32, 0, 0, {}, {0, 1, 2, 3}, {0, 1, 2, 3, 0, 1, 2, 3}},
    LayoutCase{"mapper34", 34, 128, 32, 0, {}, {0, 1, 14, 15}, kChr0To7}));

// Bank numbers wrap by remainder: on mapper 2, bank 9 of 8 is bank 1, pages 2 and 3, and bank 4 of
// the three in 48 KB is bank 1 as well. A 32 KB bank can also wrap inside itself: bank 1 of 48 KB
// would be pages 4 to 7, but there are six pages, so it shows 4, 5, 0, 1. On mapper 8 the value 3
// << 3 | 5 gives 16 KB bank 3, pages 6 and 7, and 8 KB CHR bank 5, pages 40 to 47.
INSTANTIATE_TEST_SUITE_P(SimpleBoards, BoardLayout, ::testing::Values(
    LayoutCase{"mapper2_bank_9_of_8", 2, 128, 0, 0, {{0x8000, 9}}, {2, 3, 14, 15}, kChr0To7},
    LayoutCase{"mapper2_48k_wraps_by_remainder", 2, 48, 0, 0, {{0xC123, 4}}, {2, 3, 4, 5}, kChr0To7},
    LayoutCase{"mapper3_24k_chr_wraps", 3, 32, 24, 0, {{0xFFFF, 5}}, {0, 1, 2, 3},
               {16, 17, 18, 19, 20, 21, 22, 23}},
    LayoutCase{"mapper3_chr_ram_stays", 3, 32, 0, 0, {{0x8000, 3}}, {0, 1, 2, 3}, kChr0To7},
    LayoutCase{"mapper7_fourth_bank_second_screen", 7, 128, 0, 0, {{0x8000, 0x13}}, {12, 13, 14, 15},
               kChr0To7, kSecondScreen},
    LayoutCase{"mapper7_first_screen", 7, 128, 0, 1, {{0x8000, 0x13}, {0x8000, 0x02}}, {8, 9, 10, 11},
               kChr0To7, kFirstScreen},
    LayoutCase{"mapper7_96k_wraps", 7, 96, 0, 0, {{0x8000, 5}}, {8, 9, 10, 11}, kChr0To7},
    LayoutCase{"mapper7_48k_stays_inside", 7, 48, 0, 0, {{0x8000, 1}}, {4, 5, 0, 1}, kChr0To7},
    LayoutCase{"mapper8_low_half_and_chr", 8, 128, 64, 0, {{0x8000, 3 << 3 | 5}}, {6, 7, 2, 3},
               {40, 41, 42, 43, 44, 45, 46, 47}},
    LayoutCase{"mapper11_ignores_bits_1_and_7", 11, 64, 64, 0, {{0x8000, 0xF3}}, {4, 5, 6, 7},
               {56, 57, 58, 59, 60, 61, 62, 63}},
    LayoutCase{"mapper13_second_4k", 13, 32, 0, 0, {{0x8000, 1}}, {0, 1, 2, 3}, kChr0To7},
    LayoutCase{"mapper13_name_table_page", 13, 128, 0, 0, {{0x8000, 0x32}}, {12, 13, 14, 15},
               {0, 1, 2, 3, 8, 9, 10, 11}},
    LayoutCase{"mapper34_rom_and_cart_ram", 34, 128, 32, 0,
               {{0x8000, 2}, {0x7FFD, 1}, {0x7FFE, 3}, {0x7FFF, 5}}, {4, 5, 6, 7},
               {12, 13, 14, 15, 20, 21, 22, 23}},
    LayoutCase{"mapper34_48k_wraps", 34, 48, 0, 0, {{0x8000, 1}}, {4, 5, 0, 1}, kChr0To7},
    LayoutCase{"mapper34_battery_hides_registers", 34, 128, 32, kBattery,
               {{0x7FFD, 1}, {0x7FFE, 3}, {0x7FFF, 5}}, {0, 1, 14, 15}, kChr0To7}));

// Bank 13 is 01101, sent as 1, 0, 1, 1, 0, and shows pages 26 and 27. In the bit 7 case, control
// 0x02 selects 32 KB mode and survives the discard: bank 2 then shows pages 4 to 7, where 16 KB
// mode would give 4, 5, 30, 31. On 512 KB, bit 4 of a CHR load adds 256 KB, or 32 pages, so bank 3
// moves from pages 6 and 7 to 38 and 39, and the fixed half moves to 62 and 63.
INSTANTIATE_TEST_SUITE_P(Mmc1, BoardLayout, ::testing::Values(
    LayoutCase{"prg_load_13_low_bit_first", 1, 256, 0, 0,
               {{0xE000, 1}, {0xE000, 0}, {0xE000, 1}, {0xE000, 1}, {0xE000, 0}}, {26, 27, 30, 31},
               kChr0To7},
    LayoutCase{"bit_7_discards_bits_and_keeps_control", 1, 256, 0, 0,
               serial(0x8000, 0x02) + Writes{{0xE000, 1}, {0xE000, 1}, {0xE000, 0x80}} + serial(0xE000, 2),
               {4, 5, 6, 7}, kChr0To7, kVertical},
    LayoutCase{"another_register_restarts_the_count", 1, 128, 32, 0,
               Writes{{0x8000, 1}, {0x8000, 1}, {0x8000, 1}, {0x8000, 1}} + serial(0xA000, 1), {0, 1, 14, 15},
               {4, 5, 6, 7, 8, 9, 10, 11}, kHorizontal},
    LayoutCase{"prg_mode_waits_for_a_prg_load", 1, 128, 0, 0, serial(0x8000, 0x03), {0, 1, 14, 15}, kChr0To7,
               kHorizontal},
    LayoutCase{"32k_mode", 1, 128, 0, 0, serial(0x8000, 0x03) + serial(0xE000, 2), {4, 5, 6, 7}, kChr0To7},
    LayoutCase{"fixed_first_16k", 1, 128, 0, 0, serial(0x8000, 0x08) + serial(0xE000, 3), {0, 1, 6, 7}, kChr0To7},
    LayoutCase{"96k_prg_wraps_by_remainder", 1, 96, 0, 0, serial(0xE000, 7), {2, 3, 10, 11}, kChr0To7},
    LayoutCase{"chr_8k_from_any_4k", 1, 128, 32, 0, serial(0xA000, 1) + serial(0xC000, 5), {0, 1, 14, 15},
               {4, 5, 6, 7, 8, 9, 10, 11}},
    LayoutCase{"chr_4k_banks", 1, 128, 32, 0, serial(0x8000, 0x1C) + serial(0xA000, 3) + serial(0xC000, 5),
               {0, 1, 14, 15}, {12, 13, 14, 15, 20, 21, 22, 23}},
    LayoutCase{"24k_chr_wraps", 1, 128, 24, 0, serial(0xA000, 7), {0, 1, 14, 15}, {4, 5, 6, 7, 8, 9, 10, 11}},
    LayoutCase{"chr_ram_4k_upper_half", 1, 128, 0, 0, serial(0x8000, 0x1C) + serial(0xA000, 1) + serial(0xC000, 2),
               {0, 1, 14, 15}, {0, 1, 2, 3, 8, 9, 10, 11}},
    LayoutCase{"chr_ram_4k_wraps_inside_ppu_memory", 1, 128, 0, 0, serial(0x8000, 0x1C) + serial(0xC000, 5),
               {0, 1, 14, 15}, {0, 1, 2, 3, 4, 5, 6, 7}},
    LayoutCase{"512k_outer_bank_from_chr_0", 1, 512, 0, 0, serial(0xA000, 0x10) + serial(0xE000, 3),
               {38, 39, 62, 63}, kChr0To7},
    LayoutCase{"1024k_8k_chr_mode_outer_bank_3", 1, 1024, 0, 0, serial(0xA000, 0x10), {96, 97, 126, 127},
               kChr0To7},
    LayoutCase{"1024k_4k_chr_mode_every_second_load", 1, 1024, 0, 0, serial(0x8000, 0x10) + serial(0xA000, 0x10),
               {0, 1, 30, 31}, kChr0To7},
    LayoutCase{"1024k_4k_chr_mode_second_load", 1, 1024, 0, 0,
               serial(0x8000, 0x10) + serial(0xA000, 0x10) + serial(0xA000, 0x10), {32, 33, 62, 63}, kChr0To7},
    LayoutCase{"1024k_16k_mode_outer_bank_from_both", 1, 1024, 0, 0,
               serial(0x8000, 0x18) + serial(0xC000, 0x10) + serial(0xA000, 0x10), {96, 97, 126, 127},
               {0, 1, 2, 3, 0, 1, 2, 3}}));

// Even addresses in $8000-$9FFF select a register and odd ones load it, which is why 0x8002 and
// 0x9FFF work too. Select bit 6 swaps $8000 with $C000 and bit 7 swaps the CHR halves. In
// one_kb_banks register 2 gets 20 and register 5 gets 33; then 0x81 inverts CHR and loads 9 into
// register 1, which is kept even as 8. The result is 20, 5, 6, 33 followed by 0, 1, 8, 9. In the
// 96 KB case, 13 of 12 pages wraps to 1.
INSTANTIATE_TEST_SUITE_P(Mmc3, BoardLayout, ::testing::Values(
    LayoutCase{"r6_at_8000", 4, 128, 128, 0, {{0x8000, 6}, {0x8001, 3}, {0x8000, 7}, {0x8001, 9}}, {3, 9, 14, 15},
               kChr0To7},
    LayoutCase{"prg_inversion_then_r6_moves_c000", 4, 128, 128, 0,
               {{0x8000, 6}, {0x8001, 3}, {0x8000, 0x46}, {0x8001, 5}}, {14, 1, 5, 15}, kChr0To7},
    LayoutCase{"r0_kept_even", 4, 128, 128, 0, {{0x8000, 0}, {0x8001, 5}}, {0, 1, 14, 15}, {4, 5, 2, 3, 4, 5, 6, 7}},
    LayoutCase{"chr_inversion_swaps_halves", 4, 128, 128, 0, {{0x8000, 0x80}}, {0, 1, 14, 15},
               {4, 5, 6, 7, 0, 1, 2, 3}},
    LayoutCase{"one_kb_banks", 4, 128, 128, 0,
               {{0xA001, 0}, {0x8002, 2}, {0x9FFF, 20}, {0x8000, 5}, {0x8001, 33}, {0x8000, 0x81}, {0x8001, 9}},
               {0, 1, 14, 15}, {20, 5, 6, 33, 0, 1, 8, 9}},
    LayoutCase{"96k_prg_and_24k_chr_wrap", 4, 96, 24, 0, {{0x8000, 6}, {0x8001, 13}, {0x8000, 2}, {0x8001, 30}},
               {1, 1, 10, 11}, {0, 1, 2, 3, 6, 5, 6, 7}},
    LayoutCase{"chr_ram_ignores_chr_banks", 4, 32, 0, 0, {{0x8000, 0x82}, {0x8001, 5}, {0x8000, 7}, {0x8001, 2}},
               {0, 2, 2, 3}, kChr0To7},
    LayoutCase{"a000_horizontal", 4, 32, 8, 1, {{0xA000, 1}}, {0, 1, 2, 3}, kChr0To7, kHorizontal},
    LayoutCase{"a000_vertical", 4, 32, 8, 0, {{0xA000, 1}, {0xBFFE, 0}}, {0, 1, 2, 3}, kChr0To7, kVertical},
    LayoutCase{"four_screen_ignores_a000", 4, 32, 8, kFourScreen | 1, {{0xA000, 1}}, {0, 1, 2, 3}, kChr0To7,
               kVertical}));

TEST(Mmc1, ControlBits0And1SelectTheArrangementAtOnce) {
    ASSERT_EQ(loadImage(boardImage(1, 128, 0)), 0);
    for (int bits = 0; bits < 4; ++bits) {
        // 0x0C keeps the PRG mode bits set while the two low bits change, and the arrangement is
        // checked right after the fifth write.
        for (auto [address, value] : serial(0x8000, static_cast<uint8_t>(0x0C | bits))) cpuWrite(address, value);
        // The board's numbering runs opposite to the table's: bits 0 is the first screen, index 3,
        // and bits 3 is horizontal, index 0.
        EXPECT_EQ(ppuMemoryPages(8, 4), kArrangement[3 - bits]) << "bits " << bits;
    }
}

// MMC3 line counter: lines whose onScanline leaves an interrupt request, from the line on which
// $C001 is written up to the next line 240. Each request is
// acknowledged through $E001 (which keeps the counter enabled) unless the case says not to.
struct CounterCase {
    const char* name;
    uint8_t latch;
    int reloadLine;
    int renderingOffFrom, renderingOffTo;  // lines [from, to) of the run have rendering off
    bool acknowledge;
    // The lines that must request, in the order the run reaches them.
    Pages requests;
};

void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }

// The last line is included, and 239 is the last visible one: every(30, 21) gives 30, 51 and so on
// up to 219.
Pages every(int first, int period, int last = 239) {
    Pages lines;
    for (int line = first; line <= last; line += period) lines.push_back(line);
    return lines;
}

class Mmc3Counter : public ::testing::TestWithParam<CounterCase> {};

TEST_P(Mmc3Counter, RequestsComeAtTheEndOfTheCountedLines) {
    const CounterCase& c = GetParam();
    ASSERT_EQ(loadImage(boardImage(4, 32, 8)), 0);
    cpuWrite(0xC000, c.latch);
    // The line is set before $C001 is written, so the board sees the reload happen on that line.
    currentLine = static_cast<uint16_t>(c.reloadLine);
    cpuWrite(0xC001, 0);
    cpuWrite(0xE001, 0);
    Pages requests;
    for (int line = c.reloadLine, steps = 0; steps == 0 || line != 240; line = (line + 1) % 263, ++steps) {
        currentLine = static_cast<uint16_t>(line);
        // 0x18 turns on background and sprites; 0x00 turns both off.
        ppuMask = line >= c.renderingOffFrom && line < c.renderingOffTo ? 0x00 : 0x18;
        // A request pulls irqLine to 0. Releasing it before each call shows what this one line
        // does, so a request that was not acknowledged is seen again on each following line.
        irqLine = 1;
        boardHooks.onScanline();
        if (irqLine == 0) {
            requests.push_back(line);
            if (c.acknowledge) cpuWrite(0xE001, 0);
        }
    }
    EXPECT_EQ(requests, c.requests);
}

INSTANTIATE_TEST_SUITE_P(Cases, Mmc3Counter, ::testing::Values(
    CounterCase{"reload_on_a_visible_line", 20, 10, 0, 0, true, every(30, 21)},
    CounterCase{"reload_in_vertical_blank_counts_the_first_line_twice", 20, 245, 0, 0, true, every(19, 21)},
    CounterCase{"latch_0_every_visible_line", 0, 245, 0, 0, true, every(0, 1)},
    CounterCase{"rendering_off_holds_a_reload", 5, 100, 100, 151, true, every(156, 6)},
    CounterCase{"rendering_off_holds_the_vertical_blank_reload", 20, 245, 0, 10, true, every(29, 21)},
    CounterCase{"unacknowledged_request_stays_asserted", 20, 245, 0, 0, false, every(19, 1)}));

TEST(Mmc3Counter, E000AcknowledgesAndDisables) {
    ASSERT_EQ(loadImage(boardImage(4, 32, 8)), 0);
    ppuMask = 0x18;
    cpuWrite(0xC000, 0);
    cpuWrite(0xE001, 0);
    currentLine = 0;
    boardHooks.onScanline();
    ASSERT_EQ(irqLine, 0);
    // The line is released by hand, so the last check tests whether any later line pulls it low
    // again.
    irqLine = 1;
    cpuWrite(0xE000, 0);
    // The loop counts with currentLine itself, the same variable that tells the board which line
    // it is on.
    for (currentLine = 1; currentLine < 240; ++currentLine) boardHooks.onScanline();
    EXPECT_EQ(irqLine, 1);
}

// A reset starts the board from its initial registers, whatever the last run left.
TEST(Boards, ResetForgetsTheRegisters) {
    ASSERT_EQ(loadImage(boardImage(4, 128, 128)), 0);
    // 0xC6 selects register 6 with both inversions on, so a register, both swap bits and the
    // counter enable would show up below if the reload kept them.
    cpuWrite(0x8000, 0xC6);
    cpuWrite(0x8001, 9);
    cpuWrite(0xC000, 0);
    cpuWrite(0xE001, 0);
    ASSERT_EQ(loadImage(boardImage(4, 128, 128)), 0);
    EXPECT_EQ(prgPages(), (Pages{0, 1, 14, 15}));
    EXPECT_EQ(chrRomPages(), kChr0To7);
    ppuMask = 0x18;
    irqLine = 1;
    boardHooks.onScanline();
    EXPECT_EQ(irqLine, 1) << "the counter is disabled after a reset";

    ASSERT_EQ(loadImage(boardImage(1, 128, 0)), 0);
    // Two bits of an unfinished load are left behind. If they survived, the next load would
    // complete early as 1, 1, 0, 1, 0, which is 11, or bank 3 of 8, and show pages 6 and 7 instead
    // of 4 and 5.
    for (auto [address, value] : Writes{{0xE000, 1}, {0xE000, 1}}) cpuWrite(address, value);
    ASSERT_EQ(loadImage(boardImage(1, 128, 0)), 0);
    for (auto [address, value] : serial(0xE000, 2)) cpuWrite(address, value);
    EXPECT_EQ(prgPages(), (Pages{4, 5, 14, 15})) << "bits collected before the reset are gone";
}

// The test cartridges switch banks themselves: each reads a tag from every switched PRG bank
// into $0300, and draws the tags with patterns from a switched CHR bank (CHR RAM for mapper 2,
// filled from the switched banks). The frame hash checks the drawn picture.
struct CartCase {
    // The name is also the cartridge's file name without .nes.
    const char* name;
    Pages tags;
    const char* frameHash;
};

void PrintTo(const CartCase& c, std::ostream* os) { *os << c.name; }

// Shared by the run inside the test and the one through kestrel-run; the expected hashes were
// taken for this count, so changing it may change them.
constexpr int kCartFrames = 10;

// kestrel-run's hash of the last frame, or "" when it fails.
std::string runnerFrameHash(const std::string& image) {
    testing::RunOutcome run = testing::runKestrel(image + " --frames " + std::to_string(kCartFrames) + " --hash");
    // The output must begin with "frame " and the 16 characters after it are the hash. An empty
    // string matches no expected hash, so a failed run shows up as a mismatch in the test.
    if (run.exitCode != 0 || run.out.rfind("frame ", 0) != 0) return "";
    return run.out.substr(6, 16);
}

class BoardCartridge : public ::testing::TestWithParam<CartCase> {};

TEST_P(BoardCartridge, ReadsEverySwitchedBankAndDrawsTheFrame) {
    const CartCase& c = GetParam();
    std::string image = cartPath(std::string(c.name) + ".nes");
    ASSERT_EQ(loadCartridge(image), 0);
    // The cartridge runs twice: here, so that its tags can be read from work RAM, and again in a
    // separate kestrel-run process for the picture.
    runFrames(kCartFrames);
    EXPECT_EQ(Pages(WorkRam + 0x300, WorkRam + 0x300 + c.tags.size()), c.tags);
    EXPECT_EQ(runnerFrameHash(image), c.frameHash);
}

INSTANTIATE_TEST_SUITE_P(Carts, BoardCartridge, ::testing::Values(
    CartCase{"mapper1_banks", {0x30, 0x35, 0x3A, 0x3F, 0x44, 0x49, 0x4E}, "6b8f825d88297525"},
    CartCase{"mapper2_banks", {1, 2, 3, 4, 5, 6, 7}, "062160c12f84e525"},
    CartCase{"mapper4_split", {0x80, 0x83, 0x86, 0x89, 0x8C, 0x8F, 0x92, 0x95, 0x98, 0x9B, 0x9E, 0xA1, 0xA4, 0xA7},
             "07329f7e7d459225"}));

// The split cartridge arms the counter in each vertical blank; its handler runs once a frame,
// at the line the counter was set for, and switches the lower half's patterns.
TEST(BoardCartridge, Mmc3SplitInterruptComesOnceAFrameAtItsLine) {
    ASSERT_EQ(loadCartridge(cartPath("mapper4_split.nes")), 0);
    runFrames(kCartFrames);
    // The cartridge keeps its own counts at $0310 and $0311. Each is one byte, which ten frames
    // cannot overflow.
    int interrupts = WorkRam[0x310], verticalBlanks = WorkRam[0x311];
    // Up to three frames may pass before the cartridge starts counting its vertical blanks.
    EXPECT_GE(verticalBlanks, kCartFrames - 3);
    EXPECT_EQ(interrupts, verticalBlanks) << "each armed frame takes exactly one interrupt";
    // Lines 0-119 keep the pattern page set at vertical blank, the rest show page 20.
    EXPECT_NE(FrameBuffer[119][8 + 2], FrameBuffer[120][8 + 2]);
    // One column is sampled at the top, middle and bottom of each part, so a split that came early
    // or late, or a second switch, would show as a different pixel.
    for (int y : {0, 60, 119}) EXPECT_EQ(FrameBuffer[y][8 + 2], FrameBuffer[0][8 + 2]) << "line " << y;
    for (int y : {120, 180, 239}) EXPECT_EQ(FrameBuffer[y][8 + 2], FrameBuffer[239][8 + 2]) << "line " << y;
}

}  // namespace
}  // namespace kestrel
