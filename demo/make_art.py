#!/usr/bin/env python3
"""Draws the demo cartridge's pictures and writes them in the forms the cartridge loads.

Usage: make_art.py OUTPUT_DIR

Writes into OUTPUT_DIR:
  demo_chr.bin    8 KB of patterns: the background table at $0000, the sprite table at $1000
  demo_scene.bin  the two name tables of the playfield (with the status bar), 1 KB each
  demo_title.bin  the name table of the title screen

Background tiles: $00-$03 solid colours 0-3, $04 the status bar's lower edge, $20-$5F the
font on colour 0 (tile = ASCII code), $A0-$DF the same font on colour 3 for the status bar,
$05-$1F, $60-$9F and $E0-$FF whatever the pictures need (shared and deduplicated).
"""
import math
import sys
from pathlib import Path

# --- the font: 5 x 7 glyphs, drawn in a cell of 8 x 8 with a shadow one pixel down-right ---
FONT_ROWS = [
    ("ABCDEFGH", """
.###. ####. .###. ####. ##### ##### .###. #...#
#...# #...# #...# #...# #.... #.... #...# #...#
#...# #...# #.... #...# #.... #.... #.... #...#
##### ####. #.... #...# ####. ####. #.### #####
#...# #...# #.... #...# #.... #.... #...# #...#
#...# #...# #...# #...# #.... #.... #...# #...#
#...# ####. .###. ####. ##### #.... .###. #...#
"""),
    ("IJKLMNOP", """
.###. ..### #...# #.... #...# #...# .###. ####.
..#.. ...#. #..#. #.... ##.## ##..# #...# #...#
..#.. ...#. #.#.. #.... #.#.# #.#.# #...# #...#
..#.. ...#. ##... #.... #.#.# #..## #...# ####.
..#.. ...#. #.#.. #.... #...# #...# #...# #....
..#.. #..#. #..#. #.... #...# #...# #...# #....
.###. .##.. #...# ##### #...# #...# .###. #....
"""),
    ("QRSTUVWX", """
.###. ####. .#### ##### #...# #...# #...# #...#
#...# #...# #.... ..#.. #...# #...# #...# #...#
#...# #...# #.... ..#.. #...# #...# #...# .#.#.
#...# ####. .###. ..#.. #...# #...# #.#.# ..#..
#.#.# #.#.. ....# ..#.. #...# #...# #.#.# .#.#.
#..#. #..#. ....# ..#.. #...# .#.#. ##.## #...#
.##.# #...# ####. ..#.. .###. ..#.. #...# #...#
"""),
    ("YZ012345", """
#...# ##### .###. ..#.. .###. .###. ...#. #####
#...# ....# #...# .##.. #...# #...# ..##. #....
.#.#. ...#. #..## ..#.. ....# ....# .#.#. ####.
..#.. ..#.. #.#.# ..#.. ..##. ..##. #..#. ....#
..#.. .#... ##..# ..#.. .#... ....# ##### ....#
..#.. #.... #...# ..#.. #.... #...# ...#. #...#
..#.. ##### .###. .###. ##### .###. ...#. .###.
"""),
    ("6789!-.:", """
..##. ##### .###. .###. ..#.. ..... ..... .....
.#... ....# #...# #...# ..#.. ..... ..... ..#..
#.... ...#. #...# #...# ..#.. ..... ..... .....
####. ..#.. .###. .#### ..#.. .###. ..... .....
#...# .#... #...# ....# ..#.. ..... ..... .....
#...# .#... #...# ...#. ..... ..... ..... ..#..
.###. .#... .###. .##.. ..#.. ..... ..#.. .....
"""),
]


def parse_font():
    glyphs = {" ": ["....."] * 7}
    for names, art in FONT_ROWS:
        lines = art.strip("\n").split("\n")
        assert len(lines) == 7, names
        for i, name in enumerate(names):
            glyphs[name] = [line.split()[i] for line in lines]
            assert all(len(r) == 5 for r in glyphs[name]), name
    return glyphs


GLYPHS = parse_font()


def glyph_tile(ch, background):
    """The glyph in colour 1 with its shadow in colour 2 over `background`."""
    tile = [[background] * 8 for _ in range(8)]
    rows = GLYPHS.get(ch)
    if rows is None:
        return tile
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == "#":
                if tile[y + 1][x + 2] != 1:
                    tile[y + 1][x + 2] = 2
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == "#":
                tile[y][x + 1] = 1
    return tile


def solid(colour):
    return [[colour] * 8 for _ in range(8)]


def art_tile(lines, key):
    assert len(lines) == 8 and all(len(r) == 8 for r in lines), lines
    return [[key[c] for c in row] for row in lines]


def encode(tile):
    """Two bit planes, 16 bytes: pixel x of a row is bit 7 - x."""
    planes = bytearray(16)
    for y, row in enumerate(tile):
        for x, p in enumerate(row):
            if p & 1:
                planes[y] |= 0x80 >> x
            if p & 2:
                planes[8 + y] |= 0x80 >> x
    return bytes(planes)


FONT, BAR_FONT = 0x00, 0x80  # added to a character's ASCII code to give its tile


# --- the background pattern table ---
class Tiles:
    def __init__(self):
        self.table = [None] * 256
        self.index = {}
        self.free = [t for t in range(256) if not (t <= 4 or 0x20 <= t <= 0x5F or 0xA0 <= t <= 0xDF)]

    def put(self, number, tile):
        key = tuple(map(tuple, tile))
        self.table[number] = key
        self.index.setdefault(key, number)

    def find(self, tile):
        """The number of a tile with these pixels, allocating one when it is new."""
        key = tuple(map(tuple, tile))
        if key not in self.index:
            if not self.free:
                sys.exit("make_art.py: the background pattern table is full")
            number = self.free.pop(0)
            self.table[number] = key
            self.index[key] = number
        return self.index[key]

    def data(self):
        return b"".join(encode(t) if t else bytes(16) for t in self.table)


class Screen:
    """A name table of 32 x 30 tiles with 16 x 16-pixel palette areas."""

    def __init__(self):
        self.tiles = [[0] * 32 for _ in range(30)]
        self.palettes = [[0] * 16 for _ in range(15)]

    def text(self, row, column, text, font):
        """Writes text in the font on colour 0 (FONT) or on colour 3 (BAR_FONT)."""
        for i, ch in enumerate(text):
            self.tiles[row][column + i] = font + ord(ch)

    def palette_rows(self, first, last, palette):
        for r in range(first, last + 1):
            self.palettes[r] = [palette] * 16

    def data(self):
        out = bytearray(b for row in self.tiles for b in row)
        for ar in range(8):
            for ac in range(8):
                byte = 0
                for q, (dy, dx) in enumerate(((0, 0), (0, 1), (1, 0), (1, 1))):
                    r, c = ar * 2 + dy, ac * 2 + dx
                    byte |= (self.palettes[r][c] if r < 15 else 0) << (q * 2)
                out.append(byte)
        return bytes(out)


def bitmap_to_screens(tiles, pixels, screens, first_row, last_row):
    """Cuts rows first_row..last_row of a bitmap as wide as the screens into tiles."""
    for row in range(first_row, last_row + 1):
        for column in range(32 * len(screens)):
            tile = [pixels[row * 8 + y][column * 8:column * 8 + 8] for y in range(8)]
            screens[column // 32].tiles[row][column % 32] = tiles.find(tile)


# --- the playfield: 512 x 240 pixels over two name tables side by side ---
def draw_playfield():
    width, height = 512, 240
    px = [[0] * width for _ in range(height)]

    # Clouds (colours 1 and 2 of palette 0), tile rows 4-11: two shapes, each shown twice
    # at tile-aligned places so they share their tiles.
    clouds = [(48, 56, 1.0), (176, 72, 0.75), (304, 48, 1.0), (432, 72, 0.75)]
    for cx, cy, s in clouds:
        puffs = [(-18, 4, 9), (-7, -2, 12), (8, 0, 11), (20, 5, 8)]
        for x in range(width):
            for y in range(32, 96):
                inside = False
                for dx, dy, r in puffs:
                    ddx = (x - (cx + dx * s)) % width
                    ddx = min(ddx, width - ddx)
                    if ddx * ddx + (y - (cy + dy * s)) ** 2 <= (r * s) ** 2:
                        inside = True
                if inside:
                    px[y][x] = 2 if y > cy + 6 * s else 1

    # Mountains (palette 1: 1 lit, 2 shaded, 3 snow), 45-degree slopes, tile rows 12-17.
    peaks = [(40, 40), (120, 32), (200, 48), (296, 40), (360, 32), (448, 48)]
    for x in range(width):
        best, side, apex = 0, 1, 0
        for xp, h in peaks:
            d = (x - xp) % width
            d = d - width if d > width // 2 else d
            if h - abs(d) > best:
                best, side, apex = h - abs(d), 1 if d < 0 else 2, h
        for y in range(144 - best, 144):
            px[y][x] = 3 if y < 144 - apex + 8 else side

    # Hills (palette 2: 1 light green, 2 dark green, 3 brown), tile rows 18-23.
    hills = [(64, 28, 24), (208, 20, 40), (336, 32, 16), (464, 24, 32)]
    for x in range(width):
        top = 192
        for xh, h, flat in hills:
            d = (x - xh) % width
            d = min(d, width - d)
            top = min(top, 192 - h + max(0, d - flat))
        for y in range(top, 192):
            px[y][x] = 2 if (x + y) % 8 == 0 or y < top + 2 else 1
    # Trees standing on the ground, tile-aligned so they share tiles.
    tree = [
        "....2222........",
        "..22111122......",
        ".2111111112.....",
        "211111111112....",
        "211111111112....",
        "211111111112....",
        ".2111111112.....",
        "..22211222......",
        "....2332........",
        "....3333........",
        "....3333........",
        "....3333........",
        "...333333.......",
        "................",
        "................",
        "................",
    ]
    for tx in (24, 152, 176, 272, 392, 480):
        for y, row in enumerate(tree[:13]):
            for x, c in enumerate(row):
                if c != ".":
                    px[192 - 13 + y][tx + x] = int(c)

    # Ground: grass, then earth with pebbles, tile rows 24-25.
    for x in range(width):
        for y in range(192, 208):
            if y < 195:
                px[y][x] = 1 if (y == 194 and x % 4 == 1) or y < 194 else 2
            else:
                px[y][x] = 2 if (x % 16, y % 8) in ((3, 1), (11, 5), (12, 5)) else 3

    # Water (palette 3), tile rows 26-29: bands of the three colours; rotating the
    # palette makes them run.
    for x in range(width):
        for y in range(208, 240):
            px[y][x] = 1 + ((x // 4 + (y // 2) * 3) // 2) % 3 if y > 208 else 3
    return px


def build_playfield(tiles):
    screens = [Screen(), Screen()]
    pixels = draw_playfield()
    bitmap_to_screens(tiles, pixels, screens, 4, 29)
    for s in screens:
        s.palette_rows(0, 5, 0)
        s.palette_rows(6, 8, 1)
        s.palette_rows(9, 12, 2)
        s.palette_rows(13, 14, 3)
        # The status bar, the same in both tables so the split line matches either.
        # The demo's program writes the score's digits at columns 25-29 of row 1 and the
        # time's at columns 27-29 of row 2.
        s.tiles[0:3] = [[3] * 32 for _ in range(3)]
        s.text(1, 2, "KESTREL DEMO", BAR_FONT)
        s.text(1, 19, "SCORE 00000", BAR_FONT)
        s.text(2, 2, "ARROWS FLY  A CALL", BAR_FONT)
        s.text(2, 22, "TIME 000", BAR_FONT)
        s.tiles[3] = [4] * 32
    return screens


# --- the title screen ---
def build_title(tiles):
    screen = Screen()
    # "KESTREL" in the 5 x 7 font at four times the size, with a shadow and a highlight.
    word = "KESTREL"
    scale, width, height = 4, 256, 40
    px = [[0] * width for _ in range(height)]
    left = (width - len(word) * 6 * scale) // 2 + 2
    mask = set()
    for i, ch in enumerate(word):
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, c in enumerate(row):
                if c == "#":
                    for y in range(scale):
                        for x in range(scale):
                            mask.add((left + (i * 6 + gx) * scale + x, 4 + gy * scale + y))
    for x, y in mask:
        if (x + 2, y + 2) not in mask:
            px[y + 2][x + 2] = 2
    for x, y in mask:
        px[y][x] = 3 if (x, y - 1) not in mask or (x - 1, y) not in mask else 1
    for row in range(5):
        for column in range(32):
            tile = [px[row * 8 + y][column * 8:column * 8 + 8] for y in range(8)]
            screen.tiles[5 + row][column] = tiles.find(tile)
    screen.palette_rows(2, 4, 1)

    def centred(row, text):
        screen.text(row, (32 - len(text)) // 2, text, FONT)

    centred(12, "PICTURE AND SOUND DEMO")
    centred(19, "PRESS START")
    centred(25, "A KESTREL CARTRIDGE")
    screen.palettes[9] = [2] * 16  # tile rows 18-19: the blinking line
    return screen


# --- the sprite pattern table ---
SPRITES = {
    0x00: ["33333333"] + ["........"] * 7,  # the status bar's split marker, hidden behind it
}

# The kestrel, 16 x 16 facing right: o rust, k black, c cream. Two wing positions.
KESTREL_UP = [
    "................",
    "...kk...........",
    "...kook.........",
    "....oook........",
    ".....oook.......",
    "......oook......",
    "......ooook..oo.",
    "k.....ooookoocko",
    "kk..oooooooooooc",
    ".kkoooooooccccc.",
    "..kkooooocccc...",
    "....kkoooccc....",
    ".......kkk......",
    "........k.......",
    "................",
    "................",
]
KESTREL_DOWN = [
    "................",
    "................",
    "................",
    "................",
    "................",
    "..............o.",
    ".............ooo",
    "k..........oocko",
    "kk..oooooooooooc",
    ".kkoooooooccccc.",
    "..kkoooooocc....",
    "....koooook.....",
    ".....ooook......",
    "....oook........",
    "...kook.........",
    "...kk...........",
]
BALLOON = [
    "..1111..",
    ".122111.",
    "12211111",
    "12111111",
    "11111111",
    "11111111",
    ".111111.",
    "..1111..",
    "...11...",
    "...3....",
    "....3...",
    "....3...",
    "...3....",
    "...3....",
    "....3...",
    "........",
]
SPARROW_UP = ["........", ".2....2.", ".12..21.", "..1331..", "...11...", "........", "........", "........"]
SPARROW_DOWN = ["........", "........", "...33...", "..1111..", ".12..21.", ".2....2.", "........", "........"]
SPARKLE = ["...1....", "...2....", ".1.3.1..", "..333...", "12333211", "..333...", ".1.3.1..", "...2...."]


def sprite_table():
    table = [bytes(16)] * 256
    key = {".": 0, "1": 1, "2": 2, "3": 3, "o": 1, "k": 2, "c": 3}

    def quarters(art, first):
        for i, (y, x) in enumerate(((0, 0), (0, 8), (8, 0), (8, 8))):
            table[first + i] = encode(art_tile([row[x:x + 8] for row in art[y:y + 8]], key))

    table[0x00] = encode(art_tile(SPRITES[0x00], key))
    quarters(KESTREL_UP, 0x02)      # $02-$05: top-left, top-right, bottom-left, bottom-right
    quarters(KESTREL_DOWN, 0x06)    # $06-$09
    table[0x0A] = encode(art_tile(BALLOON[:8], key))
    table[0x0B] = encode(art_tile(BALLOON[8:], key))
    table[0x0C] = encode(art_tile(SPARROW_UP, key))
    table[0x0D] = encode(art_tile(SPARROW_DOWN, key))
    table[0x0E] = encode(art_tile(SPARKLE, key))
    return b"".join(table)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_art.py OUTPUT_DIR")
    out = Path(sys.argv[1])
    tiles = Tiles()
    for colour in range(4):
        tiles.put(colour, solid(colour))
    edge = solid(3)
    edge[6] = [1] * 8
    tiles.put(4, edge)
    for code in range(0x20, 0x60):
        tiles.put(FONT + code, glyph_tile(chr(code), 0))
        tiles.put(BAR_FONT + code, glyph_tile(chr(code), 3))
    screens = build_playfield(tiles)
    title = build_title(tiles)
    (out / "demo_chr.bin").write_bytes(tiles.data() + sprite_table())
    (out / "demo_scene.bin").write_bytes(screens[0].data() + screens[1].data())
    (out / "demo_title.bin").write_bytes(title.data())
    used = 256 - len(tiles.free)
    print(f"make_art.py: {used} of 256 background tiles used")


if __name__ == "__main__":
    main()
