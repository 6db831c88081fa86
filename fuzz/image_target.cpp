// image_target.cpp: an image built from the input is loaded, reset, poked and run for a few
// frames with the input's controller bytes.
//
// Input layout:
//   [0]      board: an index into MapperTable (taken modulo its length), so every board is reached
//   [1]      frames to run, 1-4 (taken modulo 4, plus 1)
//   [2..5]   controller 1 for each frame
//   [6]      register writes that follow the reset, 0-15 (taken modulo 16)
//   then     three bytes per write: address low, address high, value
//   then     the image: 16 header bytes and the rest; the magic and the mapper number are
//            overwritten with the chosen board's, everything else (sizes, flags) stays hostile
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/host.h"
#include "core/machine.h"
#include "cpu/bus.h"
#include "mappers/board.h"

namespace {

using namespace kestrel;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

int tableLength() {
    int length = 0;
    while (MapperTable[length].number != -1) ++length;
    return length;
}

// The image lives in an anonymous in-memory file, so no run touches the disk.
const std::string& imagePath() {
    static const std::string path = [] {
        int fd = memfd_create("kestrel-fuzz-image", 0);
        if (fd < 0) std::abort();
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

void writeImage(const std::vector<uint8_t>& bytes) {
    int fd = std::stoi(imagePath().substr(std::string("/proc/self/fd/").size()));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()))
        std::abort();
}

uint8_t framePads[4];
int framesLeft;
int frameIndex;

void fuzzPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system) {
    pad1 = framePads[frameIndex++ % 4];
    pad2 = 0;
    system = --framesLeft <= 0 ? kQuitButton : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int boards = tableLength();
    Reader in{data, size};
    const MapperEntry& board = MapperTable[in.next() % boards];
    int frames = in.next() % 4 + 1;
    for (uint8_t& pad : framePads) pad = in.next();
    int writes = in.next() % 16;
    std::vector<uint8_t> pokes;
    for (int i = 0; i < writes * 3; ++i) pokes.push_back(in.next());

    std::vector<uint8_t> image(data + in.at, data + size);
    if (image.size() < 16) image.resize(16, 0);
    const uint8_t number = static_cast<uint8_t>(board.number);
    image[0] = 'N', image[1] = 'E', image[2] = 'S', image[3] = 0x1A;
    image[6] = static_cast<uint8_t>((image[6] & 0x0F) | (number << 4));
    image[7] = static_cast<uint8_t>((image[7] & 0x0F) | (number & 0xF0));
    for (int i = 12; i < 16; ++i) image[i] = 0;
    writeImage(image);

    Host host;
    host.readPads = fuzzPads;
    installHost(host);
    romPath = imagePath();
    if (loadCartridge(romPath) != 0) std::abort();  // every board in the table must load
    for (size_t i = 0; i < pokes.size(); i += 3)
        cpuWrite(static_cast<uint16_t>(pokes[i] | pokes[i + 1] << 8), pokes[i + 2]);
    framesLeft = frames;
    frameIndex = 0;
    initEmulation();
    runLines();
    releaseCartridge();
    installHost({});
    return 0;
}
