// main.cpp: kestrel-run IMAGE [options]: runs an image with no window and no pacing, then
// reports. Every failure is one line on stderr and a non-zero exit.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "apu/apu.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/machine.h"
#include "cpu/cpu.h"
#include "headless/screenshot.h"
#include "headless/session.h"
#include "headless/trace.h"
#include "headless/wav.h"

namespace {

using namespace kestrel;

// Runs one image from the command line and reports on it. main fills this struct through CLI11 and
// hands it to run, which checks the small inputs first, installs a Session as the core's host,
// loads the cartridge and calls emulationLoop once. The callbacks collect counts, samples and
// errors in the session while the loop runs, and run then writes the requested files and prints
// the summary. The core keeps its state in globals, so settings and registers are assigned
// directly before the loop starts.
struct Options {
    std::string image;
    int frames = 60;
    std::string entry;
    std::string trace;
    std::string input;
    bool hash = false;
    int frameSkip = 0;
    bool clip = false;
    std::string screenshot;
    bool screenshotFull = false;
    std::string wav;
};

// Returns 1 so that a caller can report and leave in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "kestrel-run: %s\n", message.c_str());
    return 1;
}

// Takes one to four hexadecimal digits after an optional "0x", "0X" or "$": "$C000" gives 0xC000,
// while a bare "$" or "12345" is refused. On false, address is left as it was.
bool parseAddress(const std::string& text, uint16_t& address) {
    std::string digits = text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? text.substr(2)
                         : text.rfind('$', 0) == 0                             ? text.substr(1)
                                                                               : text;
    if (digits.empty() || digits.size() > 4 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    // The check above leaves only hexadecimal digits, at most four, so stoul cannot throw and the
    // value fits 16 bits.
    address = static_cast<uint16_t>(std::stoul(digits, nullptr, 16));
    return true;
}

bool readWholeFile(const std::string& path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream buffer;
    buffer << file.rdbuf();
    text = buffer.str();
    // Inserting an empty file sets the fail bit of buffer, not of file, so an empty script still
    // reads as success with empty text.
    return !file.bad();
}

int run(const Options& options) {
    headless::Session session;
    session.framesToRun = options.frames;
    session.keepSamples = !options.wav.empty();
    session.hashSamples = options.hash;

    uint16_t entry = 0;
    if (!options.entry.empty() && !parseAddress(options.entry, entry))
        return fail("--entry: \"" + options.entry + "\" is not a hexadecimal address");
    if (!options.input.empty()) {
        std::string text, error;
        if (!readWholeFile(options.input, text)) return fail("cannot read input script " + options.input);
        if (!parseInputScript(text, session.input, error)) return fail(options.input + ": " + error);
    }

    // Opened only to learn whether it can be, so that a missing file is reported with the system's
    // reason instead of as a bad image.
    if (std::FILE* probe = std::fopen(options.image.c_str(), "rb")) {
        std::fclose(probe);
    } else {
        return fail("cannot open " + options.image + ": " + std::strerror(errno));
    }

    // Installed before the load, so that a message the core shows while loading lands in
    // errorShown, which is preferred over the general text below.
    installSessionHost(session);
    romPath = options.image;
    if (loadCartridge(romPath) != 0) {
        if (!session.errorShown.empty()) return fail(session.errorShown);
        return fail(options.image + " is not an iNES image");
    }
    std::FILE* traceFile = nullptr;
    if (!options.trace.empty()) {
        traceFile = std::fopen(options.trace.c_str(), "w");
        if (!traceFile) return fail("cannot write trace " + options.trace + ": " + std::strerror(errno));
    }
    loadBatteryRam();
    frameSkip = static_cast<uint16_t>(options.frameSkip);
    clipEnabled = options.clip ? 1 : 0;
    // Done after the load, so nothing the load puts in these registers can override the requested
    // start.
    if (!options.entry.empty()) {
        PC = entry;
        S = 0xFD;
        P = 0x24;
    }

    // Copied before the run, so the summary describes the image as loaded. Two PRG units, for
    // example, print as 32 KB.
    int mapper = mapperNumber, prgKb = prgUnits * 16, chrKb = chrUnits * 8;
    headless::startTrace(traceFile);
    // The clock covers the loop alone, without loading or writing files.
    auto start = std::chrono::steady_clock::now();
    emulationLoop();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The hook is removed before the file is closed, so no instruction can be traced into a closed
    // file.
    headless::startTrace(nullptr);
    // Closing writes out what is still buffered, so a full disk may show up only here.
    if (traceFile && std::fclose(traceFile) != 0) return fail("cannot write trace " + options.trace);
    saveBatteryRam();
    std::vector<uint16_t> lastFrame;
    // Stays empty when no frame was shown. writeScreenshot then refuses it, and the frame hash is
    // just kHashStart.
    if (session.framesShown > 0) lastFrame.assign(&FrameBuffer[0][0], &FrameBuffer[0][0] + 256 * 240);
    if (!options.screenshot.empty()) {
        std::string error;
        if (!headless::writeScreenshot(options.screenshot, lastFrame, options.screenshotFull, error))
            return fail(error);
    }
    if (!options.wav.empty()) {
        std::string error;
        if (!headless::writeWav(options.wav, session.samples, soundRate.sampleRate, error)) return fail(error);
    }

    if (options.hash) {
        // Two bytes per pixel: a full frame hashes 122880 bytes.
        uint64_t frameHash = headless::stableHash(lastFrame.data(), lastFrame.size() * 2);
        std::printf("frame %016" PRIx64 " sound %016" PRIx64 "\n", frameHash, session.soundHash);
    }
    // A CHR size of 0 is printed with " (RAM)", and a measured time of 0 gives a rate of 0 instead
    // of a division by zero.
    std::printf("mapper %d, PRG %d KB, CHR %d KB%s, %d frames in %.3f s, %.0f frames per second\n", mapper,
                prgKb, chrKb, chrKb ? "" : " (RAM)", session.framesRun, seconds,
                seconds > 0 ? session.framesRun / seconds : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app{"Runs an iNES image without a window and reports."};
    app.add_option("image", options.image, "the iNES image (.nes) to run")->required();
    app.add_option("--frames", options.frames, "frames to run (default 60)")->check(CLI::Range(1, 100000000));
    app.add_option("--entry", options.entry, "start the CPU at this hexadecimal address (S=$FD, P=$24)");
    app.add_option("--trace", options.trace, "write a CPU trace, one line per instruction");
    app.add_option("--input", options.input, "controller input script (see the README)");
    app.add_flag("--hash", options.hash, "print stable hashes of the last frame and of the sound");
    // 65535 is the largest value that survives the cast to uint16_t in run.
    app.add_option("--frame-skip", options.frameSkip, "frames skipped after each drawn frame")
        ->check(CLI::Range(0, 65535));
    app.add_flag("--clip", options.clip, "blank the background of the top and bottom 8 lines");
    app.add_option("--screenshot", options.screenshot, "write the last shown frame as a PNG picture");
    app.add_flag("--screenshot-full", options.screenshotFull, "the screenshot holds all 256 columns, not the 240 shown");
    app.add_option("--wav", options.wav, "write every sound sample of the run as a WAV file");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // CallForHelp derives from ParseError, so it has to be caught first. exit prints the help
        // and returns 0.
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        std::fprintf(stderr, "kestrel-run: %s (see --help)\n", message.c_str());
        // Exit code 2 marks a bad command line; failures inside run give 1.
        return 2;
    }
    return run(options);
}
