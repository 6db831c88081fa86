// renderer.cpp: the line renderer: the background from the name tables with the scroll latched
// for the line, then the line's sprites through a one-line buffer, with priority decided by the
// background-colour marker of each pixel.
#include <algorithm>
#include <bit>
#include <cstring>

#include "core/frame_loop.h"
#include "core/machine.h"
#include "mappers/board.h"
#include "ppu/ppu.h"

namespace kestrel {
namespace {

constexpr int kTilesPerLine = 33;  // 32 columns plus the one the fine scroll cuts in two

// One byte per pixel position of the line; sprites may start at 255 and reach 262.
// 0: no sprite pixel; else bits 0-1 the pattern value, 2-3 the palette, 7 in front.
// All zero between lines: each line clears only what it wrote.
uint8_t SpriteLineBuffer[263];
constexpr uint8_t kInFront = 0x80;

// Draws the 33 tiles whole into `out` (264 pixels); the caller keeps the 256 the fine scroll
// shows. With kReportFetches the board hears of every tile's pattern row as it is drawn.
template <bool kReportFetches>
void drawTiles(uint16_t* out, int y) {
    int nt = nameTableIndex;
    int tileRow = lineCoarseY + (y >> 3);
    int fy = (y & 7) + lineFineY;
    if (fy > 7) {
        ++tileRow;
        fy -= 8;
    }
    if (tileRow > 29) {  // into the table below
        tileRow -= 30;
        nt ^= 2;
    }
    const uint8_t* const tables[2] = {PpuWindow[nt], PpuWindow[nt ^ 1]};  // left, then right
    const int tileOffset = tileRow * 32;
    const int attributeOffset = 0x3C0 + (tileRow >> 2) * 8;
    const int attributeShift = (tileRow & 2) * 2;
    const uint8_t* const patternRows = bgPatternCache + fy * 8;  // row fy of tile 0

    for (int column = lineCoarseX, end = column + kTilesPerLine; column < end; ++column, out += 8) {
        const uint8_t* table = tables[column >> 5];  // columns 0-63: the left table, then the right
        int c = column & 31;
        unsigned tile = table[tileOffset + c];
        unsigned palette = (table[attributeOffset + (c >> 2)] >> ((c & 2) + attributeShift)) & 3;
        const uint8_t* pixels = patternRows + tile * 64;
        const uint16_t* colours = ColourTable + palette * 4;
        for (int i = 0; i < 8; ++i) out[i] = colours[pixels[i]];
        // The board may switch patterns here; the next tile then reads the new ones.
        if constexpr (kReportFetches) boardHooks.onPatternFetch(static_cast<uint16_t>((pixels - PatternCache) / 4));
    }
}

void drawBackground(uint16_t* row, int y) {
    if (!(ppuMask & 0x08)) {
        std::memset(row, 0, 256 * sizeof *row);
        return;
    }
    uint16_t tiles[kTilesPerLine * 8];
    if (boardHooks.onPatternFetch == ignorePatternFetch)
        drawTiles<false>(tiles, y);
    else
        drawTiles<true>(tiles, y);
    std::memcpy(row, tiles + lineFineX, 256 * sizeof *row);
    if (!(ppuMask & 0x02)) std::memset(row, 0, 8 * sizeof *row);
    if (clipEnabled && (y < 8 || y > 232)) std::memset(row, 0, 256 * sizeof *row);
}

// Which sprites cover each line (bit n: sprite n), derived from the Y bytes and the sprite
// height. It is rebuilt whenever sprite memory or the height differ from what it was built
// from, however they were changed, so a line costs one comparison instead of 64 tests.
struct SpriteLines {
    uint8_t memory[256];
    uint16_t height = 0;
    uint64_t onLine[240];
};
SpriteLines spriteLines;

const uint64_t* spritesOnLines() {
    if (spriteLines.height == spriteHeight && std::memcmp(spriteLines.memory, SpriteMemory, 256) == 0)
        return spriteLines.onLine;
    std::memcpy(spriteLines.memory, SpriteMemory, 256);
    spriteLines.height = spriteHeight;
    std::memset(spriteLines.onLine, 0, sizeof spriteLines.onLine);
    for (int n = 0; n < 64; ++n) {
        int top = SpriteMemory[n * 4] + 1;
        for (int line = top; line < top + spriteHeight && line < 240; ++line) spriteLines.onLine[line] |= 1ull << n;
    }
    return spriteLines.onLine;
}

// The span of SpriteLineBuffer that a line's sprites wrote.
struct Span {
    int left, right;
};

// Fills SpriteLineBuffer from sprite 63 down to 0, so lower-numbered sprites win.
Span collectSprites(uint64_t sprites, int y) {
    const int height = spriteHeight;
    const bool tall = ppuCtrl & 0x20;
    Span span{263, 0};
    while (sprites) {
        int n = 63 - std::countl_zero(sprites);
        sprites &= ~(1ull << n);
        const uint8_t* sprite = SpriteMemory + n * 4;
        int r = y - (sprite[0] + 1);
        unsigned tile = sprite[1], attributes = sprite[2];
        if (attributes & 0x80) r = height - 1 - r;
        // 8 x 16: the tile's bit 0 picks the table, rows 8-15 come from the pair's second tile.
        const uint8_t* pixels = tall ? PatternCache + (tile & 1) * 0x4000 + (tile & 0xFE) * 64 + r * 8
                                     : spritePatternCache + tile * 64 + r * 8;
        auto tag = static_cast<uint8_t>(((attributes & 0x20) ? 0 : kInFront) | (attributes & 3) << 2);
        uint8_t* out = SpriteLineBuffer + sprite[3];
        const bool flipped = attributes & 0x40;
        for (int i = 0; i < 8; ++i) {
            uint8_t p = pixels[flipped ? 7 - i : i];
            if (p) out[i] = p | tag;
        }
        span.left = std::min(span.left, int{sprite[3]});
        span.right = std::max(span.right, sprite[3] + 8);
    }
    return span;
}

void drawSprites(uint16_t* row, int y) {
    ppuStatus &= ~0x20;
    uint64_t sprites = spritesOnLines()[y];
    if (sprites) {  // most lines hold no sprite at all
        Span span = collectSprites(sprites, y);
        for (int x = span.left, end = std::min(span.right, 256); x < end; ++x) {
            uint8_t v = SpriteLineBuffer[x];
            if (v && ((v & kInFront) || (row[x] & kBackgroundMarker))) row[x] = ColourTable[16 + (v & 0x0F)];
        }
        std::memset(SpriteLineBuffer + span.left, 0, span.right - span.left);
    }
    if (!(ppuMask & 0x04)) std::memset(row, 0, 8 * sizeof *row);
    if (std::popcount(sprites) >= 8) ppuStatus |= 0x20;
}

}  // namespace

void renderLine() {
    const int y = currentLine;
    uint16_t* row = FrameBuffer[y];
    boardHooks.onLineRender(1);
    drawBackground(row, y);
    boardHooks.onLineRender(0);
    if (ppuMask & 0x10) drawSprites(row, y);
}

}  // namespace kestrel
