// machine_fixture.cpp: image building, loading and frame runs for the tests.
#include "machine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/wait.h>
#include <unistd.h>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/host.h"
#include "core/machine.h"
#include "cpu/cpu.h"

namespace kestrel::testing {

// PRG starts out filled with NOPs, so an empty program runs on through them from $8000. Code
// longer than 4 KB would be overwritten by the RTI placed at $9000.
Image Image::withProgram(const std::vector<uint8_t>& code) {
    Image image;
    image.place(0x8000, code);
    image.place(0x9000, {0x40});
    image.place(0x9100, {0x40});
    // The vectors are stored low byte first, in the order NMI, reset, IRQ: $9000, $8000, $9100.
    image.place(0xFFFA, {0x00, 0x90, 0x00, 0x80, 0x00, 0x91});
    return image;
}

// The address must be $8000 or above. The remainder mirrors a smaller PRG, so $FFFA in 16 KB lands
// at 0x3FFA, but only the start wraps: the bytes must fit before the end.
void Image::place(uint16_t address, const std::vector<uint8_t>& bytes) {
    // std::copy, not memcpy: an empty vector's data() may be null, which memcpy must not get.
    std::copy(bytes.begin(), bytes.end(), prg.begin() + (address - 0x8000) % prg.size());
}

// This is the iNES order. The header is written as it stands, so a caller that resizes prg or chr
// must set bytes 4 and 5.
std::vector<uint8_t> Image::fileBytes() const {
    std::vector<uint8_t> bytes(header, header + 16);
    bytes.insert(bytes.end(), trainer.begin(), trainer.end());
    bytes.insert(bytes.end(), prg.begin(), prg.end());
    bytes.insert(bytes.end(), chr.begin(), chr.end());
    return bytes;
}

std::string scratchPath(const std::string& name) {
    // The folder is made once, on the first call, and the process id in its name keeps test
    // programs that run side by side apart.
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("kestrel-tests-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] { std::filesystem::remove_all(folder); });
        return path;
    }();
    return (folder / name).string();
}

std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = scratchPath(name);
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return {std::istreambuf_iterator<char>(file), {}};
}

int loadImage(const Image& image, const std::string& name) {
    romPath = writeFile(name, image.fileBytes());
    return loadCartridge(romPath);
}

std::string cartPath(const std::string& name) { return std::string(KESTREL_CARTS) + "/" + name; }

RunOutcome runKestrel(const std::string& arguments) {
    std::string out = scratchPath("stdout.txt"), err = scratchPath("stderr.txt");
    // The arguments reach the shell unquoted, so they split into words there. Both output files
    // are reused by each call.
    int status = std::system((std::string(KESTREL_RUN) + " " + arguments + " >" + out + " 2>" + err).c_str());
    auto text = [](const std::string& path) {
        std::vector<uint8_t> bytes = readFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text(out), text(err)};
}

namespace {
// The host callbacks have no context argument, so the state of a run lives here and runFrames
// resets it.
int framesLeft;
uint32_t heldButtons;
RunCounts counts;
void countFrame() { ++counts.framesShown; }
void scriptedPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system) {
    ++counts.padReads;
    pad1 = heldButtons;
    pad2 = 0;
    // With 3 frames the count goes 2, 1, 0, so the quit button is pressed on the third pad read
    // and ends runLines.
    system = --framesLeft <= 0 ? kQuitButton : 0;
}
}  // namespace

RunCounts runFrames(int frames, uint32_t pad1) {
    Host host;
    host.displayFrame = countFrame;
    host.readPads = scriptedPads;
    installHost(host);
    framesLeft = frames;
    heldButtons = pad1;
    counts = {};
    // LineType[0] being 1 is taken as the sign that the tables are already built, so later runs
    // skip this.
    if (LineType[0] != 1) initEmulation();
    runLines();
    installHost({});
    return counts;
}

int stepInstruction() {
    // The count is cleared so that cycles left from an earlier step do not enter the result.
    cpuCycles = 0;
    cpuRun(1);
    return cpuCycles + 1;
}

}  // namespace kestrel::testing
