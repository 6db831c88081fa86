// The picture processor: its registers as the CPU sees them, the pattern decode and the
// name-table arrangements, the line renderer (set up through the machine's globals, one line
// drawn at a time), PNG screenshots, and golden hashes of the demo cartridge's frames.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "headless/screenshot.h"
#include "machine_fixture.h"
#include "mappers/board.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

using testing::Image;
using testing::scratchPath;

// Pattern tiles of the test image. Background table ($0000): tile 0 blank, tile 1 solid 1,
// tiles $40-$7F the ramp 0,1,2,3,0,1,2,3. Sprite table ($1000): tiles 1-3 solid 1-3, and the
// 8 x 16 pair $12/$13: $12 all 2, $13 value 1 in the left half of row 4 and the right half
// of every other row.
constexpr uint8_t kBlank = 0, kSolid = 1, kRamp = 0x40;

void setTile(std::vector<uint8_t>& chr, int table, int tile, int row, uint8_t plane0, uint8_t plane1) {
    chr[table * 0x1000 + tile * 16 + row] = plane0;
    chr[table * 0x1000 + tile * 16 + 8 + row] = plane1;
}

Image testImage() {
    Image image = Image::withProgram({0x4C, 0x00, 0x80});  // JMP $8000
    auto& chr = image.chr;
    for (int row = 0; row < 8; ++row) {
        setTile(chr, 0, kSolid, row, 0xFF, 0x00);
        for (int tile = kRamp; tile < kRamp + 0x40; ++tile) setTile(chr, 0, tile, row, 0x55, 0x33);
        for (int value = 1; value <= 3; ++value)
            setTile(chr, 1, value, row, value & 1 ? 0xFF : 0, value & 2 ? 0xFF : 0);
        setTile(chr, 1, 0x12, row, 0x00, 0xFF);
        setTile(chr, 1, 0x13, row, row == 4 ? 0xF0 : 0x0F, 0x00);
    }
    return image;
}

uint8_t* nameTablePage(int page) { return PpuMemory + page * kChrPageSize; }

void fillNameTable(int page, uint8_t tile) {
    std::memset(nameTablePage(page), tile, 960);
    std::memset(nameTablePage(page) + 960, 0, 64);
}

void placeSprite(int n, int y, int tile, int attributes, int x) {
    uint8_t* s = SpriteMemory + n * 4;
    s[0] = static_cast<uint8_t>(y);
    s[1] = static_cast<uint8_t>(tile);
    s[2] = static_cast<uint8_t>(attributes);
    s[3] = static_cast<uint8_t>(x);
}

// What the hooks saw: 1 and 0 for onLineRender, 0x10000 + address for onPatternFetch.
std::vector<int> hookCalls;

class PpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(testing::loadImage(testImage()), 0);
        installBoardHooks({.onPatternFetch = [](uint16_t a) { hookCalls.push_back(0x10000 + a); },
                           .onLineRender = [](int phase) { hookCalls.push_back(phase); }});
        hookCalls.clear();
        // Distinct colours; the universal colour carries the background marker.
        for (int i = 0; i < 32; ++i)
            ColourTable[i] = static_cast<uint16_t>(i % 4 == 0 ? kBackgroundMarker | 0x0001 : 0x0100 + i);
        ppuRegisterWrite(0, 0x08);  // sprites from $1000, background from $0000
        ppuMask = 0x1E;
    }

    static uint16_t background(int palette, int value) { return ColourTable[palette * 4 + value]; }
    static uint16_t sprite(int palette, int value) { return ColourTable[16 + palette * 4 + value]; }

    static const uint16_t* drawLine(int y) {
        currentLine = static_cast<uint16_t>(y);
        renderLine();
        return FrameBuffer[y];
    }

    static std::vector<int> fetchedTiles() {
        std::vector<int> tiles;
        for (int call : hookCalls)
            if (call >= 0x10000) tiles.push_back((call & 0xFFF) >> 4);
        return tiles;
    }
};

// ---- registers ----

TEST_F(PpuTest, ScrollPairSetsCoarseAndFineValuesAndWrapsPastLine240) {
    ppuRegisterWrite(5, 0x7D);
    ppuRegisterWrite(5, 0xF5);
    EXPECT_EQ(coarseScrollX, 15);
    EXPECT_EQ(fineScrollX, 5);
    EXPECT_EQ(coarseScrollY, 0);
    EXPECT_EQ(fineScrollY, 5);
    EXPECT_EQ(nameTableIndex, 10);  // bit 1 inverted: the table below
    EXPECT_EQ(ppuLatch, 0);
}

TEST_F(PpuTest, AddressPairMovesTheStartTableOnlyOutsideVerticalBlank) {
    ppuRegisterWrite(5, 0x7D);
    ppuRegisterWrite(5, 0x35);
    ppuRegisterWrite(6, 0x24);
    ppuRegisterWrite(6, 0x00);
    EXPECT_EQ(ppuAddr, 0x2400);
    EXPECT_EQ(nameTableIndex, 9);
    EXPECT_EQ(coarseScrollX, 15);  // the scroll itself is left alone
    EXPECT_EQ(coarseScrollY, 6);

    ppuRegisterWrite(0, 0x08);
    ppuStatus = 0x80;
    ppuRegisterWrite(6, 0x24);
    ppuRegisterWrite(6, 0x00);
    EXPECT_EQ(ppuAddr, 0x2400);
    EXPECT_EQ(nameTableIndex, 8);
}

TEST_F(PpuTest, DataWritesStepByTheIncrementOfControl) {
    ppuRegisterWrite(0, 0x04);
    ppuRegisterWrite(6, 0x20);
    ppuRegisterWrite(6, 0x00);
    ppuRegisterWrite(7, 0xAA);
    ppuRegisterWrite(7, 0xBB);
    EXPECT_EQ(PpuWindow[8][0x000], 0xAA);
    EXPECT_EQ(PpuWindow[8][0x020], 0xBB);
    EXPECT_EQ(PpuWindow[12][0x020], 0xBB);  // the $3000 mirror gets the byte too
}

TEST_F(PpuTest, DataReadsAreBufferedForPaletteAddressesToo) {
    ppuRegisterWrite(6, 0x3F);
    ppuRegisterWrite(6, 0x11);
    ppuRegisterWrite(7, 0x16);
    EXPECT_EQ(ColourTable[17], MasterPalette[0x16]);

    ppuReadBuffer = 0x55;
    ppuRegisterWrite(6, 0x3F);
    ppuRegisterWrite(6, 0x11);
    EXPECT_EQ(ppuRegisterRead(7), 0x55);  // the stale buffer first
    EXPECT_EQ(ppuRegisterRead(7), 0x16);
}

TEST_F(PpuTest, PaletteWritesFollowTheUniversalColourRule) {
    ppuRegisterWrite(6, 0x3F);
    ppuRegisterWrite(6, 0x00);
    ppuRegisterWrite(7, 0x30);
    for (int i = 0; i < 32; i += 4) EXPECT_EQ(ColourTable[i], 0xFFFF) << i;

    uint16_t before[32];
    std::memcpy(before, ColourTable, sizeof before);
    uint8_t memoryBefore = PpuMemory[0x3F04];
    ppuRegisterWrite(6, 0x3F);
    ppuRegisterWrite(6, 0x04);
    ppuRegisterWrite(7, 0x12);
    EXPECT_EQ(std::memcmp(before, ColourTable, sizeof before), 0);
    EXPECT_EQ(PpuMemory[0x3F04], memoryBefore);
}

TEST_F(PpuTest, NameTableWriteAt2F05ReachesThePaletteBytesButNotTheColours) {
    uint16_t colour5 = ColourTable[5];
    ppuRegisterWrite(6, 0x2F);
    ppuRegisterWrite(6, 0x05);
    ppuRegisterWrite(7, 0x2A);
    EXPECT_EQ(PpuMemory[0x3F05], 0x2A);
    EXPECT_EQ(ColourTable[5], colour5);
    ppuRegisterWrite(6, 0x3F);
    ppuRegisterWrite(6, 0x05);
    ppuRegisterRead(7);
    EXPECT_EQ(ppuRegisterRead(7), 0x2A);
}

TEST_F(PpuTest, StatusReadInVerticalBlankWithNmiOffResetsTheBaseTable) {
    struct Case {
        uint8_t ctrl;
        uint8_t ctrlAfter, tableAfter;
    } cases[] = {{0x02, 0x00, 8}, {0x82, 0x82, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ctrl);
        ppuRegisterWrite(0, c.ctrl);
        currentLine = 250;
        ppuStatus = 0x80;
        ppuLatch = 1;
        EXPECT_EQ(ppuRegisterRead(2) & 0x80, 0x80);
        EXPECT_EQ(ppuRegisterRead(2) & 0x80, 0x80);  // reading does not clear vertical blank
        EXPECT_EQ(ppuLatch, 0);
        EXPECT_EQ(ppuCtrl, c.ctrlAfter);
        EXPECT_EQ(nameTableIndex, c.tableAfter);
    }
}

TEST(PpuChrRam, PatternWritesMarkTheirPageForDecoding) {
    Image image = Image::withProgram({0x4C, 0x00, 0x80});
    image.header[5] = 0;
    image.chr.clear();
    ASSERT_EQ(testing::loadImage(image), 0);
    refreshPatternCache();
    ppuRegisterWrite(6, 0x10);
    ppuRegisterWrite(6, 0x00);
    ppuRegisterWrite(7, 0x80);
    EXPECT_EQ(ChrDirtyMask, 0x10);
    refreshPatternCache();
    EXPECT_EQ(PatternCache[4 * 0x1000], 1);  // tile 0 row 0 pixel 0 of page 4
    EXPECT_EQ(ChrDirtyMask, 0);
}

// ---- pattern cache and mirroring ----

TEST(PpuPatternCache, DecodesBothPlanesMostSignificantBitFirst) {
    Image image = Image::withProgram({0x4C, 0x00, 0x80});
    setTile(image.chr, 0, 5, 2, 0x80, 0x01);
    ASSERT_EQ(testing::loadImage(image), 0);
    const uint8_t* row = PatternCache + 5 * 64 + 2 * 8;
    EXPECT_EQ(std::vector<uint8_t>(row, row + 8), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 2}));
}

TEST(PpuMirroring, ArrangementsShareTheExpectedTables) {
    struct Case {
        int mode;
        int page[4];  // PpuMemory page behind $2000, $2400, $2800, $2C00
    } cases[] = {{0, {8, 8, 9, 9}}, {1, {8, 9, 8, 9}}, {2, {9, 9, 9, 9}},
                 {3, {8, 8, 8, 8}}, {4, {8, 9, 10, 11}}, {5, {8, 8, 8, 9}}};
    ASSERT_EQ(testing::loadImage(Image::withProgram({0x4C, 0x00, 0x80})), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        setMirroring(c.mode);
        for (int k = 0; k < 4; ++k) {
            ppuRegisterWrite(6, static_cast<uint8_t>(0x20 + k * 4));
            ppuRegisterWrite(6, 0x00);
            ppuRegisterWrite(7, static_cast<uint8_t>(c.mode * 16 + k));
        }
        for (int k = 0; k < 4; ++k) {
            int lastWriter = 3;
            while (c.page[lastWriter] != c.page[k]) --lastWriter;
            EXPECT_EQ(PpuWindow[8 + k], PpuMemory + c.page[k] * kChrPageSize);
            EXPECT_EQ(PpuWindow[8 + k][0], c.mode * 16 + lastWriter);
        }
    }
}

// ---- background ----

TEST_F(PpuTest, FineScrollCutsTheFirstAndLastOfThe33Tiles) {
    // Vertical mirroring: $2000 (page 8) on the left, $2400 (page 9) on the right. Every tile
    // is the ramp 0,1,2,3,0,1,2,3; the left table uses palette 0, the right one palette 1.
    setMirroring(1);
    for (int c = 0; c < 32; ++c) {
        nameTablePage(8)[c] = static_cast<uint8_t>(kRamp + c);
        nameTablePage(9)[c] = static_cast<uint8_t>(kRamp + 32 + c);
    }
    std::memset(nameTablePage(9) + 0x3C0, 0x55, 64);  // right table: palette 1 everywhere
    for (int fine : {0, 3}) {
        SCOPED_TRACE(fine);
        hookCalls.clear();
        lineCoarseX = 5;
        lineFineX = static_cast<uint8_t>(fine);
        lineCoarseY = lineFineY = 0;
        const uint16_t* row = drawLine(0);
        for (int x : {0, 1, 2, 5, 6}) EXPECT_EQ(row[x], background(0, (x + fine) % 4)) << x;
        int boundary = (32 - 5) * 8 - fine;  // the first pixel of the right table
        EXPECT_EQ(row[boundary - 1], background(0, 3));
        EXPECT_EQ(row[boundary + 1], background(1, 1));
        EXPECT_EQ(row[255], background(1, (255 + fine) % 4));

        std::vector<int> expected;
        for (int c = 5; c < 32; ++c) expected.push_back(kRamp + c);
        for (int c = 0; c <= 5; ++c) expected.push_back(kRamp + 32 + c);
        EXPECT_EQ(fetchedTiles(), expected);  // 33 fetches, also when the last tile shows nothing
        EXPECT_EQ(hookCalls.front(), 1);
        EXPECT_EQ(hookCalls.back(), 0);
    }
}

TEST_F(PpuTest, TileRowsWrapIntoTheTableBelow) {
    // Horizontal mirroring: $2000 is page 8, $2800 (the table below) page 9. Each name-table
    // row r holds tile r, plus $80 in page 9, so a fetch tells the row and the table.
    for (int r = 0; r < 30; ++r) {
        std::memset(nameTablePage(8) + r * 32, r, 32);
        std::memset(nameTablePage(9) + r * 32, 0x80 + r, 32);
    }
    struct Case {
        int coarseY, fineY, y;
        int tile, fineRow;
    } cases[] = {
        {29, 0, 8, 0x80 + 0, 0},   // row 30 is row 0 of the table below
        {29, 0, 7, 29, 7},
        {0, 5, 10, 1, 7},          // 2 + 5 rows into tile row 1
        {0, 5, 11, 2, 0},          // the fine row carries into the next tile row
        {28, 4, 12, 0x80 + 0, 0},  // 28 + 1, fine 4 + 4 = 8: row 30 again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        hookCalls.clear();
        lineCoarseX = lineFineX = 0;
        lineCoarseY = static_cast<uint8_t>(c.coarseY);
        lineFineY = static_cast<uint8_t>(c.fineY);
        drawLine(c.y);
        ASSERT_EQ(hookCalls.size(), 35u);
        EXPECT_EQ(hookCalls[1], 0x10000 + c.tile * 16 + c.fineRow * 2);
    }
}

TEST_F(PpuTest, AttributeQuadrantsChooseThePalette) {
    fillNameTable(8, kSolid);
    nameTablePage(8)[0x3C0] = 0xE4;  // top-left 0, top-right 1, bottom-left 2, bottom-right 3
    lineCoarseX = lineFineX = lineCoarseY = lineFineY = 0;
    const uint16_t* top = drawLine(0);
    EXPECT_EQ(top[0], background(0, 1));
    EXPECT_EQ(top[16], background(1, 1));
    const uint16_t* bottom = drawLine(16);
    EXPECT_EQ(bottom[0], background(2, 1));
    EXPECT_EQ(bottom[16], background(3, 1));
}

TEST_F(PpuTest, ClippingAndTheLeftColumnBlankTheBackground) {
    fillNameTable(8, kSolid);
    placeSprite(0, 4, 1, 0x00, 100);  // in front, on lines 5-12
    clipEnabled = 1;
    struct Case {
        int y;
        bool blank;
    } cases[] = {{0, true}, {5, true}, {7, true}, {8, false}, {232, false}, {233, true}, {239, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const uint16_t* row = drawLine(c.y);
        EXPECT_EQ(row[50], c.blank ? 0 : background(0, 1));
    }
    EXPECT_EQ(drawLine(5)[100], sprite(0, 1));  // sprites in front still show on clipped lines

    clipEnabled = 0;
    placeSprite(0, 19, 1, 0x00, 0);  // in front, columns 0-7 of lines 20-27
    ppuMask = 0x1C;  // background not in the leftmost 8 pixels
    const uint16_t* row = drawLine(30);
    EXPECT_EQ(row[7], 0);
    EXPECT_EQ(row[8], background(0, 1));
    EXPECT_EQ(drawLine(20)[0], sprite(0, 1));
    ppuMask = 0x1A;  // sprites not in the leftmost 8 pixels: the column is blank
    row = drawLine(20);
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[7], 0);
    EXPECT_EQ(row[8], background(0, 1));
}

// ---- sprites ----

TEST_F(PpuTest, PriorityAgainstTheUniversalColourMarker) {
    struct Case {
        const char* name;
        uint8_t backgroundTile;
        uint8_t mask;
        int sprite3Attributes, sprite5Attributes;  // -1: not placed
        uint16_t (*expected)();
    } cases[] = {
        {"behind, over the universal colour", kBlank, 0x1E, 0x20, -1, [] { return sprite(0, 1); }},
        {"behind, under an opaque pixel", kSolid, 0x1E, 0x20, -1, [] { return background(0, 1); }},
        {"in front, over an opaque pixel", kSolid, 0x1E, 0x00, -1, [] { return sprite(0, 1); }},
        {"lower number in front wins", kSolid, 0x1E, 0x01, 0x22, [] { return sprite(1, 1); }},
        {"lower number behind hides one in front", kSolid, 0x1E, 0x21, 0x02, [] { return background(0, 1); }},
        {"background off: in front shows", kSolid, 0x16, 0x00, -1, [] { return sprite(0, 1); }},
        {"background off: behind hidden", kSolid, 0x16, 0x20, -1, [] { return uint16_t{0}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(SpriteMemory, 0xFF, sizeof SpriteMemory);
        fillNameTable(8, c.backgroundTile);
        placeSprite(3, 39, 1, c.sprite3Attributes, 60);
        if (c.sprite5Attributes >= 0) placeSprite(5, 39, 1, c.sprite5Attributes, 60);
        ppuMask = c.mask;
        const uint16_t* row = drawLine(40);
        EXPECT_EQ(row[60], c.expected());
        EXPECT_EQ(row[59], c.mask & 0x08 ? background(0, c.backgroundTile) : 0);
    }
}

TEST_F(PpuTest, EverySpriteOnALineIsDrawnAndEightSetTheStatusBit) {
    fillNameTable(8, kBlank);
    for (int count : {7, 8, 9}) {
        SCOPED_TRACE(count);
        std::memset(SpriteMemory, 0xFF, sizeof SpriteMemory);
        for (int n = 0; n < count; ++n) placeSprite(n, 99, 1 + n % 3, n % 4, n * 20);
        const uint16_t* row = drawLine(100);
        for (int n = 0; n < count; ++n) EXPECT_EQ(row[n * 20 + 3], sprite(n % 4, 1 + n % 3)) << n;
        EXPECT_EQ((ppuStatus & 0x20) != 0, count >= 8);
    }
}

TEST_F(PpuTest, TallSpritesTakeTheTilePairFromTheTileNumbersTable) {
    ppuRegisterWrite(0, 0x20);  // 8 x 16; bit 3 (the 8 x 8 table) no longer matters
    fillNameTable(8, kBlank);
    placeSprite(0, 49, 0x13, 0x00, 80);  // rows on lines 50-65
    const uint16_t* row = drawLine(62);  // row 12: tile $13 row 4, the left half
    EXPECT_EQ(row[80], sprite(0, 1));
    EXPECT_EQ(row[83], sprite(0, 1));
    EXPECT_EQ(row[84], background(0, 0));
    placeSprite(0, 49, 0x13, 0x80, 80);  // flipped: row 12 shows row 3, from tile $12
    row = drawLine(62);
    EXPECT_EQ(row[80], sprite(0, 2));
    EXPECT_EQ(row[87], sprite(0, 2));
    placeSprite(0, 49, 0x13, 0x40, 80);  // mirrored: row 4's left half lands on the right
    row = drawLine(62);
    EXPECT_EQ(row[80], background(0, 0));
    EXPECT_EQ(row[87], sprite(0, 1));
}

// Sprite memory and the sprite height may change between any two lines (DMA, $2004, $2000):
// the next line draws what they hold then.
TEST_F(PpuTest, SpritesFollowChangesMadeBetweenLines) {
    fillNameTable(8, kBlank);
    placeSprite(0, 49, 1, 0x00, 80);  // 8 x 8: lines 50-57
    EXPECT_EQ(drawLine(55)[80], sprite(0, 1));
    EXPECT_EQ(drawLine(60)[80], background(0, 0));
    ppuRegisterWrite(0, 0x28);  // 8 x 16: lines 50-65, rows 8-15 from tile 1 of $1000
    EXPECT_EQ(drawLine(60)[80], sprite(0, 1));
    SpriteMemory[0] = 100;  // moved by a write straight into sprite memory
    EXPECT_EQ(drawLine(60)[80], background(0, 0));
    EXPECT_EQ(drawLine(110)[80], sprite(0, 1));
}

TEST_F(PpuTest, SpritesAtTheRightAndBottomEdges) {
    fillNameTable(8, kBlank);
    for (int n = 3; n < 64; ++n) placeSprite(n, 255, 1, 0x00, n * 4);  // top 256: never drawn
    placeSprite(1, 20, 1, 0x00, 250);
    placeSprite(2, 239, 1, 0x00, 30);
    const uint16_t* row = drawLine(21);
    EXPECT_EQ(row[249], background(0, 0));
    for (int x = 250; x < 256; ++x) EXPECT_EQ(row[x], sprite(0, 1)) << x;

    for (int y : {0, 7, 232, 239}) {
        row = drawLine(y);
        for (int x = 0; x < 256; ++x) ASSERT_EQ(row[x], background(0, 0)) << y << " " << x;
    }
}

// ---- screenshots ----

struct Png {
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

Png readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Png png;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return png;
    image.format = PNG_FORMAT_RGB;
    png.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return {};
    png.width = image.width;
    png.height = image.height;
    return png;
}

TEST(PpuScreenshot, ShowsTheDisplayedColumnsInEightBitsPerChannel) {
    std::vector<uint16_t> frame(256 * 240, 0);
    frame[7] = 0x7C00;                        // column 7: cut off
    frame[8] = 0x7FFF | kBackgroundMarker;    // white, the marker dropped
    frame[247] = 0x4210;                      // 16 of 31 in each channel
    frame[239 * 256 + 8] = 0x001F;            // blue, bottom-left
    std::string path = scratchPath("shot.png"), error;
    ASSERT_TRUE(headless::writeScreenshot(path, frame, false, error)) << error;
    Png png = readPng(path);
    ASSERT_EQ(png.width, 240u);
    ASSERT_EQ(png.height, 240u);
    auto pixel = [&](unsigned x, unsigned y) {
        const uint8_t* p = &png.rgb[(y * png.width + x) * 3];
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(pixel(239, 0), (std::vector<int>{132, 132, 132}));
    EXPECT_EQ(pixel(0, 239), (std::vector<int>{0, 0, 255}));

    ASSERT_TRUE(headless::writeScreenshot(path, frame, true, error)) << error;
    png = readPng(path);
    EXPECT_EQ(png.width, 256u);
    EXPECT_EQ(pixel(7, 0), (std::vector<int>{255, 0, 0}));
}

TEST(PpuScreenshot, AFailedWriteLeavesNoFileBehind) {
    std::string folder = scratchPath("missing-folder"), error;
    std::vector<uint16_t> frame(256 * 240, 0);
    EXPECT_FALSE(headless::writeScreenshot(folder + "/shot.png", frame, false, error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(folder));

    std::string directory = scratchPath("a-directory");
    std::filesystem::create_directories(directory);
    EXPECT_FALSE(headless::writeScreenshot(directory, frame, false, error));  // rename onto a folder
    EXPECT_FALSE(std::filesystem::exists(directory + ".tmp"));
}

// ---- the demo cartridge through kestrel-run ----

using testing::runKestrel;
using Outcome = testing::RunOutcome;

const std::string kDemo = KESTREL_DEMO;
const std::string kDemoInput = std::string(KESTREL_TESTS_DIR) + "/demo_input.txt";

TEST(PpuDemo, ScreenshotOptionWritesThePictureOrOneErrorLine) {
    std::string path = scratchPath("demo.png");
    Outcome ok = runKestrel(kDemo + " --frames 30 --screenshot " + path);
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    Png png = readPng(path);
    EXPECT_EQ(png.width, 240u);
    EXPECT_EQ(png.height, 240u);

    std::string bad = scratchPath("no-such-folder") + "/demo.png";
    Outcome failed = runKestrel(kDemo + " --frames 30 --screenshot " + bad);
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_EQ(std::count(failed.err.begin(), failed.err.end(), '\n'), 1) << failed.err;
    EXPECT_NE(failed.err.find("cannot write"), std::string::npos) << failed.err;
}

// The demo's pictures at fixed frames under a fixed input script: the title, the playfield
// with the kestrel steered and calling, balloons caught, and the water's palette turned.
// A change here means the picture changed; check a screenshot before updating a hash.
TEST(PpuDemo, FramesMatchTheirGoldenHashes) {
    struct Golden {
        int frame;
        const char* hash;
    } goldens[] = {
        {60, "201cea3aea97144d"},
        {300, "bbadc4a35834ac0f"},
        {600, "9555836cce982615"},
        {900, "519e68e83c0f985d"},
    };
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.frame);
        Outcome run = runKestrel(kDemo + " --input " + kDemoInput + " --hash --frames " + std::to_string(g.frame));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        ASSERT_EQ(run.out.rfind("frame ", 0), 0u) << run.out;
        EXPECT_EQ(run.out.substr(6, 16), g.hash);
    }
}

}  // namespace
}  // namespace kestrel
