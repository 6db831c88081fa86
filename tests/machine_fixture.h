// machine_fixture.h: small iNES images built in memory, loaded through the real loader, and
// runs of whole frames under a test host.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::testing {

struct Image {
    uint8_t header[16] = {'N', 'E', 'S', 0x1A, 2, 1};
    std::vector<uint8_t> trainer;  // 512 bytes when header byte 6 bit 2 is set
    std::vector<uint8_t> prg = std::vector<uint8_t>(0x8000, 0xEA);
    std::vector<uint8_t> chr = std::vector<uint8_t>(0x2000, 0);

    // A mapper-0 image whose 32 KB PRG holds `code` at $8000 (the reset vector), an RTI at
    // $9000 (NMI) and at $9100 (IRQ).
    static Image withProgram(const std::vector<uint8_t>& code);
    // Puts bytes at a CPU address of the 32 KB PRG.
    void place(uint16_t address, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> fileBytes() const;
};

// A fresh temporary folder for this test, removed when the process ends.
std::string scratchPath(const std::string& name);
std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);

// Writes the image and loads it with loadCartridge; returns its result.
int loadImage(const Image& image, const std::string& name = "test.nes");
// Path of a test cartridge assembled at build time.
std::string cartPath(const std::string& name);

// Runs kestrel-run with `arguments` (a shell word list) and collects what it said.
struct RunOutcome {
    int exitCode;
    std::string out, err;
};
RunOutcome runKestrel(const std::string& arguments);

// Starts the emulation thread's work (tables, line types) and runs `frames` frames up to
// their vertical blank, with `pad1` held. Counts shown frames and NMIs seen by the host.
struct RunCounts {
    int framesShown = 0;
    int padReads = 0;
};
RunCounts runFrames(int frames, uint32_t pad1 = 0);

// Executes one instruction at PC (after any interrupt entry the lines ask for) and returns
// the cycles used.
int stepInstruction();

}  // namespace kestrel::testing
