// The iNES loader and header rules, and the battery file's code and its files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/host.h"
#include "core/machine.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "machine_fixture.h"

namespace kestrel {
namespace {

using testing::Image;
using testing::loadImage;
using testing::readFile;
using testing::scratchPath;
using testing::writeFile;

std::string lastError;
// Copies the text into a string, so the message can be compared after the loader has returned.
void captureError(const char* text) { lastError = text; }

// Three header bytes and the mapper number they must produce.
struct HeaderCase {
    uint8_t byte6, byte7, byte15;
    int mapper;
};

// The high half of byte 6 gives the low four bits and the high half of byte 7 the upper four. 0x41
// with 0x40 makes 0x44, or 68; a nonzero byte 15 makes byte 7 ignored, which leaves 4. In the same
// way 0x10 with 0xF0 gives 241 or 1.
TEST(Header, MapperNumberTakesByte7OnlyWhenBytes12To15AreZero) {
    Host host;
    host.showError = captureError;
    installHost(host);
    for (HeaderCase c : {HeaderCase{0x41, 0x40, 0, 68}, HeaderCase{0x41, 0x40, 1, 4}, HeaderCase{0x10, 0xF0, 1, 1},
                         HeaderCase{0x10, 0xF0, 0, 241}, HeaderCase{0xC0, 0x00, 0, 12}}) {
        Image image = Image::withProgram({});
        image.header[6] = c.byte6;
        image.header[7] = c.byte7;
        image.header[15] = c.byte15;
        lastError.clear();
        int result = loadImage(image);
        EXPECT_EQ(mapperNumber, c.mapper);
        // Not every number in the list needs a supported board. The mapper number is checked
        // either way, the message only when the load was refused.
        if (result != 0) {
            EXPECT_EQ(lastError, "Mapper #" + std::to_string(c.mapper) + " is unsupported.\n");
        }
    }
    installHost({});
}

// The flags keep the header bit in its place instead of becoming 0 or 1, so the battery reads 2
// and four-screen 8. Window 9 covers $2400, since each window is 0x400 bytes.
TEST(Header, FlagsAndMirroring) {
    Image image = Image::withProgram({});
    image.header[6] = 0x0B;  // vertical, battery, four-screen
    ASSERT_EQ(loadImage(image), 0);
    EXPECT_EQ(verticalMirroring, 1);
    EXPECT_EQ(batteryFlag, 2);
    EXPECT_EQ(fourScreenFlag, 8);
    EXPECT_EQ(trainerFlag, 0);
    EXPECT_EQ(PpuWindow[9], PpuMemory + 9 * 0x400) << "vertical: $2400 shows the second table";
    // Loading a second image over the first shows that the mirroring is set up anew on each load.
    image.header[6] = 0;
    ASSERT_EQ(loadImage(image), 0);
    EXPECT_EQ(PpuWindow[9], PpuMemory + 8 * 0x400) << "horizontal: $2400 repeats $2000";
}

TEST(Loader, TrainerLandsAt7000AndChrRamKeepsTheWindowsOnPpuMemory) {
    Image image = Image::withProgram({});
    image.header[5] = 0;
    image.header[6] = 0x04;
    // No CHR banks in the header and no CHR data select CHR RAM. The pattern windows must then
    // point into PpuMemory, because there is no ROM to show.
    image.chr.clear();
    image.trainer.assign(512, 0xAB);
    ASSERT_EQ(loadImage(image), 0);
    EXPECT_EQ(cpuRead(0x7000), 0xAB);
    EXPECT_EQ(cpuRead(0x71FF), 0xAB);
    // The trainer is 512 bytes, so $71FF is its last address and $7200 must still be zero.
    EXPECT_EQ(cpuRead(0x7200), 0x00);
    EXPECT_EQ(chrRamFlag, 1);
    EXPECT_EQ(ChrRom, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(PpuWindow[i], PpuMemory + i * 0x400);
    EXPECT_EQ(PC, 0x8000) << "the reset vector came through the trainer-shifted PRG";
}

// With one 16 KB bank, the reset vector at offset 0x3FFC is seen at $FFFC and gives $C234. Reading
// the same byte at $BFFC shows the other copy.
TEST(Loader, SixteenKilobytesAppearTwice) {
    Image image;
    image.header[4] = 1;
    image.prg.assign(0x4000, 0xEA);
    image.prg[0x3FFC] = 0x34;
    image.prg[0x3FFD] = 0xC2;
    ASSERT_EQ(loadImage(image), 0);
    EXPECT_EQ(PC, 0xC234);
    EXPECT_EQ(cpuRead(0xBFFC), 0x34);
}

TEST(Loader, ShortImagesReadWhatIsThereAndZeroTheRest) {
    Image image = Image::withProgram({0xA9, 0x42});
    std::vector<uint8_t> bytes = image.fileBytes();
    // Keeps the 16 header bytes and 100 bytes of PRG. Offset 100 is 0x64, so $8064 is the first
    // address with no data in the file.
    bytes.resize(16 + 100);
    romPath = writeFile("short.nes", bytes);
    ASSERT_EQ(loadCartridge(romPath), 0);
    EXPECT_EQ(cpuRead(0x8001), 0x42);
    EXPECT_EQ(cpuRead(0x8064), 0x00);
    EXPECT_EQ(cpuRead(0xFFFF), 0x00);
}

TEST(Loader, RejectsMissingFilesAndWrongMagic) {
    EXPECT_EQ(loadCartridge(scratchPath("absent.nes")), -1);
    // The fourth byte of the magic is wrong here; in the next case the three bytes are right but
    // the file ends too early.
    EXPECT_EQ(loadCartridge(writeFile("text.nes", {'N', 'E', 'S', '!', 1, 1})), -1);
    EXPECT_EQ(loadCartridge(writeFile("tiny.nes", {'N', 'E', 'S'})), -1);
}

// --- the battery code ---

std::vector<uint8_t> ramOf(auto fill) {
    std::vector<uint8_t> ram(0x2000);
    // `fill` is called once per offset in rising order, which a generator with state, such as the
    // random one below, depends on.
    for (size_t i = 0; i < ram.size(); ++i) ram[i] = static_cast<uint8_t>(fill(i));
    return ram;
}

std::vector<uint8_t> roundTrip(const std::vector<uint8_t>& ram) {
    std::vector<uint8_t> code = encodeBatteryRam(ram.data());
    // The 0xCC fill makes a byte the decoder failed to write show up as a difference in RAM that
    // holds something else there.
    std::vector<uint8_t> back(0x2000, 0xCC);
    decodeBatteryRam(code.data(), code.size(), back.data());
    return back;
}

// The code opens with its marker, then writes runs as marker, value, count - 1. A triple covers at
// most 256 bytes, so 8192 zeros take 32 triples: 1 + 32 x 3 = 97 bytes.
TEST(BatteryCode, AllZeroRamIs97Bytes) {
    std::vector<uint8_t> code = encodeBatteryRam(ramOf([](size_t) { return 0; }).data());
    std::vector<uint8_t> expected = {0x01};
    for (int i = 0; i < 32; ++i) expected.insert(expected.end(), {0x01, 0x00, 0xFF});
    EXPECT_EQ(code, expected);
}

TEST(BatteryCode, RunsOfThreeStayLiteralRunsOfFourAndTheMarkerAreEscaped) {
    // Marker: 0 is at every even offset but one, 1 is the rarest (never) -> marker 1.
    auto ram = ramOf([](size_t i) { return i < 3 ? 7 : i < 7 ? 9 : i == 7 ? 1 : 0; });
    std::vector<uint8_t> code = encodeBatteryRam(ram.data());
    std::vector<uint8_t> head(code.begin(), code.begin() + 10);
    // Three 7s stay as they are, since a triple would save nothing. Four 9s become marker, 9, 3.
    // The single 1 equals the marker, so it has to be escaped as a run of one, with count 0.
    EXPECT_EQ(head, (std::vector<uint8_t>{0x01, 7, 7, 7, 0x01, 9, 3, 0x01, 1, 0}));
    EXPECT_EQ(roundTrip(ram), ram);
}

TEST(BatteryCode, RoundTripsRandomAndIncompressibleRam) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    auto noisy = ramOf([&](size_t) { return random() & 0xFF; });
    EXPECT_EQ(roundTrip(noisy), noisy);
    // Every value occurs and no run reaches four: the code is longer than the RAM itself.
    auto incompressible = ramOf([](size_t i) { return (i * 7 + i / 256) & 0xFF; });
    // Each block of 256 holds every value once, so the marker value occurs 32 times whichever it
    // is. Escaping it costs 2 extra bytes each time: 8192 + 64 + 1 = 8257.
    EXPECT_GT(encodeBatteryRam(incompressible.data()).size(), 0x2000u);
    EXPECT_EQ(roundTrip(incompressible), incompressible);
}

TEST(BatteryCode, DamagedCodeNeverWritesPastTheRam) {
    struct Case {
        const char* name;
        std::vector<uint8_t> code;
        size_t expectFilled;
    };
    // Read as triples after the first byte, this asks for runs of six 0x05 bytes, about twice what
    // the RAM holds. The overlong code asks for 40 x 256 = 10240 bytes.
    std::vector<uint8_t> allMarkers(0x2000, 0x05);
    std::vector<uint8_t> overlong = {0x00};
    for (int i = 0; i < 40; ++i) overlong.insert(overlong.end(), {0x00, 0x11, 0xFF});
    for (const Case& c : {Case{"empty", {}, 0}, Case{"marker only", {0x05}, 0},
                          Case{"cut triple", {0x05, 0x22, 0x05, 0x33}, 1}, Case{"all markers", allMarkers, 0x2000},
                          Case{"overlong", overlong, 0x2000}}) {
        std::vector<uint8_t> ram(0x2000 + 16, 0xCC);  // a guard after the 8 KB
        decodeBatteryRam(c.code.data(), c.code.size(), ram.data());
        // Counts up to the first byte still at 0xCC, which works because none of the codes writes
        // that value. The cut triple yields only its literal 0x22, so the count there is 1.
        size_t filled = 0;
        while (filled < 0x2000 && ram[filled] != 0xCC) ++filled;
        EXPECT_EQ(filled, c.expectFilled) << c.name;
        EXPECT_EQ(ram[0x2000], 0xCC) << c.name;
    }
}

// --- battery files ---

TEST(BatteryPath, ReplacesAfterTheLastDotOrAppends) {
    EXPECT_EQ(batteryPathFor("/games/x.nes"), "/games/x.srm");
    EXPECT_EQ(batteryPathFor("a.b/rom"), "a.srm");
    EXPECT_EQ(batteryPathFor("/games/rom"), "/games/rom.srm");
}

// 0x02 sets the battery flag alone; 0x06 adds the trainer, and the caller then has to supply its
// 512 bytes.
Image batteryImage(uint8_t flags6 = 0x02) {
    Image image = Image::withProgram({});
    image.header[6] = flags6;
    return image;
}

TEST(BatteryFile, SavesAtStopAndLoadsOverTheTrainer) {
    Image image = batteryImage(0x06);
    image.trainer.assign(512, 0xAB);
    ASSERT_EQ(loadImage(image, "save.nes"), 0);
    ASSERT_EQ(loadBatteryRam(), -1) << "no file yet";
    // Offset 0x1000 lies under the trainer, so it shows which of the two was loaded last. 0x1FFF
    // is the last byte and proves the whole RAM was saved.
    CartRam[0x1000] = 0x5A;
    CartRam[0x1FFF] = 0xA5;
    ASSERT_EQ(saveBatteryRam(), 0);
    EXPECT_FALSE(std::filesystem::exists(scratchPath("save.srm.tmp")));

    ASSERT_EQ(loadImage(image, "save.nes"), 0);
    EXPECT_EQ(CartRam[0x1000], 0xAB) << "the trainer, before the battery file is read";
    ASSERT_EQ(loadBatteryRam(), 0);
    EXPECT_EQ(CartRam[0x1000], 0x5A);
    EXPECT_EQ(CartRam[0x1001], 0xAB);
    EXPECT_EQ(CartRam[0x1FFF], 0xA5);
}

TEST(BatteryFile, ImagesWithoutTheFlagNeverTouchTheFile) {
    // A valid code for 256 bytes of 0x42: if it were loaded, CartRam[0] would read 0x42 and not 0.
    std::string file = writeFile("plain.srm", {0x00, 0x00, 0x42, 0xFF});
    ASSERT_EQ(loadImage(batteryImage(0), "plain.nes"), 0);
    loadBatteryRam();
    EXPECT_EQ(CartRam[0], 0);
    CartRam[0] = 1;
    saveBatteryRam();
    EXPECT_EQ(readFile(file), (std::vector<uint8_t>{0x00, 0x00, 0x42, 0xFF}));
}

TEST(BatteryFile, AFailedSaveKeepsThePreviousFileWhole) {
    ASSERT_EQ(loadImage(batteryImage(), "kept.nes"), 0);
    loadBatteryRam();
    CartRam[0] = 0x11;
    ASSERT_EQ(saveBatteryRam(), 0);
    std::vector<uint8_t> before = readFile(scratchPath("kept.srm"));
    // Saving writes to this temporary name first, so a folder there makes the save fail before the
    // real file is touched.
    std::filesystem::create_directory(scratchPath("kept.srm.tmp"));  // the temporary cannot be made
    CartRam[0] = 0x22;
    EXPECT_EQ(saveBatteryRam(), -1);
    EXPECT_EQ(readFile(scratchPath("kept.srm")), before);
}

}  // namespace
}  // namespace kestrel
