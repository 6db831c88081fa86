// Hostile inputs on every board in MapperTable and in the battery and script readers: short
// and odd-sized images, bank numbers far beyond the image, oversized and damaged files, and
// battery saves cut off part-way. Run under the sanitizer build, any read past a buffer fails.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/machine.h"
#include "cpu/bus.h"
#include "headless/input_script.h"
#include "machine_fixture.h"
#include "mappers/board.h"

namespace kestrel {
namespace {

using testing::Image;
using testing::loadImage;
using testing::readFile;
using testing::runFrames;
using testing::scratchPath;
using testing::writeFile;

// The list is taken from MapperTable up to its entry numbered -1, so a board added to the table is
// covered here with no change to the tests.
std::vector<int> boardNumbers() {
    std::vector<int> numbers;
    for (const MapperEntry* entry = MapperTable; entry->number != -1; ++entry) numbers.push_back(entry->number);
    return numbers;
}

// The mapper number is split over two header bytes: 34 is 0x22, which puts 0x20 in byte 6 and 0x20
// in byte 7. Bytes 4 and 5 get the unit counts, and the data is sized to match them.
Image imageFor(int mapper, uint8_t prgUnits, uint8_t chrUnits) {
    Image image = Image::withProgram({0x4C, 0x00, 0x80});  // JMP $8000
    image.header[4] = prgUnits;
    image.header[5] = chrUnits;
    image.header[6] = static_cast<uint8_t>((mapper & 0x0F) << 4);
    image.header[7] = static_cast<uint8_t>(mapper & 0xF0);
    // Resizing keeps the program at the start of PRG and fills any growth with NOPs. With fewer
    // than two units it cuts off the vectors, which withProgram puts at offset 0x7FFA.
    image.prg.resize(prgUnits * size_t{0x4000}, 0xEA);
    image.chr.assign(chrUnits * size_t{0x2000}, 0x5A);
    return image;
}

// The whole window has to fit, not just its first byte; one that ends exactly at the buffer's end
// passes. A null buffer gives false, so an image without CHR ROM has to pass through the other
// memory.
bool inside(const uint8_t* window, size_t length, const uint8_t* buffer, size_t size) {
    return buffer && window >= buffer && window + length <= buffer + size;
}

// Every CPU and PPU window lies inside the memory it belongs to, and each of its bytes can be read.
void expectWindowsInsideTheirBuffers(const std::string& what) {
    // An image without PRG is still held to one page of PrgRom, so a window that shows PrgRom must
    // then start exactly at it.
    size_t prgSize = prgUnits ? prgUnits * size_t{0x4000} : kPrgPageSize;
    // A PRG window may also show cartridge RAM, so either buffer is accepted.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(inside(PrgWindow[i], kPrgPageSize, PrgRom, prgSize) ||
                    inside(PrgWindow[i], kPrgPageSize, CartRam, sizeof CartRam))
            << what << ": PRG window " << i;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(inside(PpuWindow[i], kChrPageSize, ChrRom, chrUnits * size_t{0x2000}) ||
                    inside(PpuWindow[i], kChrPageSize, PpuMemory, sizeof PpuMemory))
            << what << ": PPU window " << i;
    // The pointer checks look at addresses alone. Summing the bytes makes real reads through
    // cpuRead and the PPU windows, which a sanitizer can check, and recording the sum gives those
    // reads a use.
    unsigned sum = 0;
    // The counter is 32 bits wide because a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (uint32_t address = 0x8000; address <= 0xFFFF; ++address) sum += cpuRead(static_cast<uint16_t>(address));
    for (uint8_t* window : PpuWindow)
        for (int k = 0; k < kChrPageSize; ++k) sum += window[k];
    ::testing::Test::RecordProperty("checksum", static_cast<int>(sum & 0x7FFFFFFF));
}

// The unit counts go into the header, while keepBytes shortens the finished file, so a case can
// promise more data than it holds: 4 PRG units claim 64 KB where 116 bytes remain.
struct SizeCase {
    const char* name;
    uint8_t prgUnits, chrUnits;
    size_t keepBytes;  // of the file; 0 keeps all of it
};

TEST(HostileImage, OddSizesLoadAndRunOnEveryBoard) {
    const SizeCase cases[] = {
        {"shorter than its header", 4, 2, 16 + 100},
        {"no PRG", 0, 1, 0},
        {"no PRG, CHR RAM", 0, 0, 0},
        {"largest CHR", 1, 255, 0},
    };
    for (int mapper : boardNumbers()) {
        for (const SizeCase& c : cases) {
            std::string what = "mapper " + std::to_string(mapper) + ", " + c.name;
            std::vector<uint8_t> bytes = imageFor(mapper, c.prgUnits, c.chrUnits).fileBytes();
            if (c.keepBytes) bytes.resize(c.keepBytes);
            romPath = writeFile("odd.nes", bytes);
            ASSERT_EQ(loadCartridge(romPath), 0) << what;
            // The page count has to follow the header even when the file is cut short: 2 units
            // give 16 pages, 255 give 2040, and CHR RAM gives 0.
            EXPECT_EQ(chrPageCount(), c.chrUnits * 8) << what;
            expectWindowsInsideTheirBuffers(what);
            EXPECT_EQ(runFrames(3).framesShown, 3) << what;
            // The check runs again because the program and the board's own hooks may have moved
            // windows during the frames.
            expectWindowsInsideTheirBuffers(what + ", after 3 frames");
        }
    }
}

TEST(HostileImage, RegisterWritesOfAnyValueKeepEveryBankInsideTheImage) {
    // The values set every bit, single bits, low runs and alternating bits, so bank numbers land
    // far past the ends of these small images.
    const uint8_t values[] = {0xFF, 0x7F, 0x80, 0x3F, 0x1F, 0xAA, 0x55, 0x00};
    for (int mapper : boardNumbers()) {
        // One unit of each is the smallest image with CHR ROM. Three PRG units make 48 KB, not a
        // power of two, where masking a bank number would not keep it inside; 0 CHR units select
        // CHR RAM.
        for (auto [prgUnits, chrUnits] : {std::pair<uint8_t, uint8_t>{1, 1}, {3, 0}}) {
            std::string what = "mapper " + std::to_string(mapper) + ", PRG " + std::to_string(prgUnits) +
                               ", CHR " + std::to_string(chrUnits);
            ASSERT_EQ(loadImage(imageFor(mapper, prgUnits, chrUnits)), 0) << what;
            for (uint8_t value : values) {
                // The sweep starts just above the CPU's own registers, which end at $4017, and so
                // takes in board registers below $8000 as well. The board is not reset between
                // values, so state left by one sweep carries into the next. Serial registers get
                // the repeated writes they need.
                for (uint32_t address = 0x4018; address <= 0xFFFF; ++address)
                    cpuWrite(static_cast<uint16_t>(address), value);
                expectWindowsInsideTheirBuffers(what + ", every register " + std::to_string(value));
            }
            EXPECT_EQ(runFrames(2).framesShown, 2) << what;
            expectWindowsInsideTheirBuffers(what + ", after the frames");
        }
    }
}

// --- battery files ---

std::vector<uint8_t> noiseRam(unsigned seed) {
    // A fixed seed gives the same bytes on each run, and different seeds let a test tell an old
    // save from a new one.
    std::mt19937 random(seed);
    std::vector<uint8_t> ram(sizeof CartRam);
    for (uint8_t& byte : ram) byte = static_cast<uint8_t>(random());
    return ram;
}

// A fatal assertion here leaves this helper but not the calling test. The name matters: an image
// loaded as "long" has its save in long.srm.
void loadBatteryImage(const std::string& name) {
    Image image = Image::withProgram({});
    image.header[6] = 0x02;
    ASSERT_EQ(loadImage(image, name + ".nes"), 0);
}

std::vector<uint8_t> cartRam() { return {CartRam, CartRam + sizeof CartRam}; }

TEST(HostileBattery, FilesLongerThanTheRamFillItAndStop) {
    std::vector<uint8_t> ram = noiseRam(7);
    // The encoded form starts with its marker byte. The 40000 bytes added behind a complete code
    // must not change what is decoded.
    std::vector<uint8_t> codeThenJunk = encodeBatteryRam(ram.data());
    codeThenJunk.resize(codeThenJunk.size() + 40000, 0x33);
    std::vector<uint8_t> literals = {0x00};  // marker 0, then 9000 bytes that stand for themselves
    // The values run from 1 to 255 and skip 0, so no literal can be mistaken for the marker.
    for (int i = 0; i < 9000; ++i) literals.push_back(static_cast<uint8_t>(i % 255 + 1));
    // The expected RAM is the file without its marker, cut at the RAM's size.
    std::vector<uint8_t> expectLiterals(literals.begin() + 1, literals.begin() + 1 + sizeof CartRam);

    // The members are references, so a case must be built from vectors that outlive the loop, as
    // the locals above do; a temporary would be left dangling.
    struct Case {
        const char* name;
        const std::vector<uint8_t>& file;
        const std::vector<uint8_t>& expect;
    };
    for (const Case& c : {Case{"a whole code, then 40000 bytes", codeThenJunk, ram},
                          Case{"9000 literal bytes", literals, expectLiterals}}) {
        loadBatteryImage("long");
        writeFile("long.srm", c.file);
        ASSERT_EQ(loadBatteryRam(), 0) << c.name;
        EXPECT_EQ(cartRam(), c.expect) << c.name;
    }
}

// Saves in a child process whose files may not grow past `limit` bytes; returns saveBatteryRam's result.
int saveWithFileSizeLimit(rlim_t limit) {
    // The child starts with copies of CartRam and the loaded image's state, so it saves what the
    // test prepared, and the size limit it sets does not touch the test process.
    pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
        rlimit small{limit, limit};
        setrlimit(RLIMIT_FSIZE, &small);
        // The plain _exit skips exit handlers, among them the one scratchPath registers for the
        // folder that the parent goes on using. The exit status is the one result the child passes
        // back.
        _exit(saveBatteryRam() == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

TEST(HostileBattery, ASaveThatFailsPartWayKeepsTheOldSaveWhole) {
    loadBatteryImage("partial");
    // The result is not checked, since there is no save for this image yet.
    loadBatteryRam();
    std::vector<uint8_t> old = noiseRam(1);
    std::memcpy(CartRam, old.data(), old.size());
    ASSERT_EQ(saveBatteryRam(), 0);
    std::vector<uint8_t> oldFile = readFile(scratchPath("partial.srm"));

    std::vector<uint8_t> next = noiseRam(2);  // its code is longer than the RAM: the limit cuts it
    std::memcpy(CartRam, next.data(), next.size());
    EXPECT_EQ(saveWithFileSizeLimit(4096), -1);
    // The failed save must leave the old file byte for byte as it was and take its own temporary
    // away.
    EXPECT_EQ(readFile(scratchPath("partial.srm")), oldFile);
    EXPECT_FALSE(std::filesystem::exists(scratchPath("partial.srm.tmp")));

    // Clearing the RAM first means that what is compared below must have come from the file.
    std::memset(CartRam, 0, sizeof CartRam);
    ASSERT_EQ(loadBatteryRam(), 0);
    EXPECT_EQ(cartRam(), old);
}

TEST(HostileBattery, ATemporaryLeftByAnInterruptedSaveIsIgnoredThenReplaced) {
    loadBatteryImage("crashed");
    loadBatteryRam();
    std::vector<uint8_t> old = noiseRam(3);
    std::memcpy(CartRam, old.data(), old.size());
    ASSERT_EQ(saveBatteryRam(), 0);
    // The process stopped after writing the temporary, before the rename: half a code.
    std::vector<uint8_t> half = encodeBatteryRam(noiseRam(4).data());
    // Half a code stands for a save that stopped midway; loading has to take crashed.srm and leave
    // this file alone.
    half.resize(half.size() / 2);
    writeFile("crashed.srm.tmp", half);

    std::memset(CartRam, 0, sizeof CartRam);
    ASSERT_EQ(loadBatteryRam(), 0);
    EXPECT_EQ(cartRam(), old);

    // A later save has to succeed although the temporary's name is already taken, and the
    // temporary must be gone once it has finished.
    std::vector<uint8_t> next = noiseRam(5);
    std::memcpy(CartRam, next.data(), next.size());
    ASSERT_EQ(saveBatteryRam(), 0);
    EXPECT_FALSE(std::filesystem::exists(scratchPath("crashed.srm.tmp")));
    std::memset(CartRam, 0, sizeof CartRam);
    ASSERT_EQ(loadBatteryRam(), 0);
    EXPECT_EQ(cartRam(), next);
}

// --- input scripts ---

TEST(HostileInputScript, GarbageLinesFailNamingTheLine) {
    using namespace std::string_literals;
    // The text is a std::string because one case holds a zero byte; the s suffix on that literal
    // keeps the bytes after it, where a plain literal would end there.
    struct Case {
        const char* name;
        std::string text;
        const char* error;  // null: the script parses
    };
    // Line numbers count comments and blank lines too: in "# header\n\n7\n" the faulty line is the
    // third. The two accepted scripts cover carriage returns, tabs, a blank line made of both, the
    // largest int as a frame number and a last line without a newline.
    const Case cases[] = {
        {"binary bytes", "0 A\n\x01\xFF\x00\x7F junk\n"s, "line 2:"},
        {"frame number too large", "0 A\n99999999999999999999 B\n", "line 2:"},
        {"negative frame", "-5 A\n", "line 1:"},
        {"sign before the number", "+5 A\n", "line 1:"},
        {"number with letters", "12abc A\n", "line 1:"},
        {"leading plus", "0 +A\n", "line 1:"},
        {"trailing plus", "0 A+\n", "line 1:"},
        {"doubled plus", "0 A++B\n", "line 1:"},
        {"lower-case name", "0 start\n", "line 1:"},
        {"missing buttons", "# header\n\n7\n", "line 3:"},
        {"extra word", "0 A B\n", "line 1:"},
        {"a very long line", "0 " + std::string(100000, 'A') + "\n", "line 1:"},
        {"carriage returns and tabs", "0\tA\r\n\t\r\n10 -\r\n", nullptr},
        {"largest frame", "2147483647 Right", nullptr},
    };
    for (const Case& c : cases) {
        // Script and error are new for each case, so nothing left by one parse can satisfy the
        // next.
        headless::InputScript script;
        std::string error;
        bool parsed = headless::parseInputScript(c.text, script, error);
        if (!c.error) {
            EXPECT_TRUE(parsed) << c.name << ": " << error;
            continue;
        }
        EXPECT_FALSE(parsed) << c.name;
        // Searching backwards from position 0 can match only at the start, so the message must
        // begin with the line number.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    }
}

}  // namespace
}  // namespace kestrel
