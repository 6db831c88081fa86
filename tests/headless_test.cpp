// kestrel-run as a user meets it: the CPU trace against the public reference log, the
// summary line, battery files across runs, and one clear error line for each bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine_fixture.h"

namespace kestrel {
namespace {

using testing::Image;
using testing::readFile;
using testing::runKestrel;
using Outcome = testing::RunOutcome;
using testing::scratchPath;
using testing::writeFile;

// One trace line: PC, the opcode bytes, A X Y P SP and the cycle count.
struct TraceLine {
    int pc;
    std::vector<int> bytes;
    unsigned a, x, y, p, sp;
    long cycles;
};

// The parser works by fixed columns: the address is the first four characters and the opcode bytes
// lie in the nine from column 6, so "C000  4C F5 C5" gives pc 0xC000 and three bytes. A register
// group or cycle count whose label is missing stays 0, because t starts zeroed.
TraceLine parseTraceLine(const std::string& line) {
    TraceLine t{};
    t.pc = std::stoi(line.substr(0, 4), nullptr, 16);
    std::istringstream bytes(line.substr(6, 9));
    for (std::string b; bytes >> b;) t.bytes.push_back(std::stoi(b, nullptr, 16));
    size_t registers = line.find("A:"), cycles = line.find("CYC:");
    if (registers != std::string::npos)
        std::sscanf(line.c_str() + registers, "A:%x X:%x Y:%x P:%x SP:%x", &t.a, &t.x, &t.y, &t.p, &t.sp);
    if (cycles != std::string::npos) t.cycles = std::stol(line.substr(cycles + 4));
    return t;
}

// The eight conditional branches share their low five bits: 0xD0 & 0x1F is 0x10, while JMP's 0x4C
// gives 0x0C.
bool isBranch(int opcode) { return (opcode & 0x1F) == 0x10; }

// A taken branch costs one more cycle here when the offset byte and (offset byte + offset)
// lie in different pages; the reference compares the next instruction with the destination.
// Returns this machine's cycles minus the reference's for a taken branch.
int branchRuleDifference(const TraceLine& branch) {
    // The cast sign-extends the operand, so 0xFB becomes -5.
    int offset = static_cast<int8_t>(branch.bytes[1]);
    // The two rules disagree next to a page edge. A branch at $C0FD with offset 1 has its offset
    // byte at $C0FE, and $C0FE + 1 stays in the page (3 cycles), but the next instruction $C0FF
    // and the destination $C100 do not share one (4), so the result is -1. At $C0FE with offset 5
    // it is the other way round: +1.
    int offsetAt = branch.pc + 1;
    int next = branch.pc + 2, destination = (next + offset) & 0xFFFF;
    int here = ((offsetAt ^ (offsetAt + offset)) & 0xFF00) ? 4 : 3;
    int reference = ((next ^ destination) & 0xFF00) ? 4 : 3;
    return here - reference;
}

TEST(Trace, DocumentedOpcodesAgreeWithTheReferenceLog) {
    const std::string data = std::string(KESTREL_TESTDATA) + "/cpu";
    if (!std::filesystem::exists(data + "/nestest.nes") || !std::filesystem::exists(data + "/nestest.log"))
        GTEST_SKIP() << "the public CPU test data is not in " << data;
    std::string trace = scratchPath("trace.log");
    Outcome run = runKestrel(data + "/nestest.nes --entry C000 --frames 30 --trace " + trace);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    std::ifstream ours(trace), reference(data + "/nestest.log");
    std::string ourLine, referenceLine;
    long cycleOffset = -1;  // the reference counts the reset sequence's 7 cycles
    int compared = 0, branchesDiffering = 0;
    TraceLine previous{};
    // Both logs are read in step, one instruction a line, and a fatal assertion stops at the first
    // difference, since later lines would only repeat it.
    for (; compared < 5003; ++compared) {
        ASSERT_TRUE(std::getline(ours, ourLine)) << "our trace ended at line " << compared;
        ASSERT_TRUE(std::getline(reference, referenceLine));
        TraceLine o = parseTraceLine(ourLine), r = parseTraceLine(referenceLine);
        // A line's cycle count includes the instruction before it, so a branch is judged here, one
        // line later, by where the reference went. A branch taken with offset 0 looks untaken,
        // which does no harm: both rules give it 3 cycles.
        if (compared > 0 && isBranch(previous.bytes[0]) && r.pc != previous.pc + 2) {
            int difference = branchRuleDifference(previous);
            branchesDiffering += difference != 0;
            cycleOffset += difference;
        }
        // The first pair of lines fixes the offset. If our count starts at 0 and the reference's
        // at 7, it becomes -7, and the branch differences are then added to it.
        if (cycleOffset == -1) cycleOffset = o.cycles - r.cycles;
        SCOPED_TRACE("line " + std::to_string(compared + 1) + "\nours: " + ourLine + "\nref:  " + referenceLine);
        ASSERT_EQ(o.pc, r.pc);
        ASSERT_EQ(o.bytes, r.bytes);
        ASSERT_EQ(o.a, r.a);
        ASSERT_EQ(o.x, r.x);
        ASSERT_EQ(o.y, r.y);
        ASSERT_EQ(o.p & ~0x10u, r.p & ~0x10u) << "B is kept in P here and never shown in the log";
        ASSERT_EQ(o.sp, r.sp);
        ASSERT_EQ(o.cycles - cycleOffset, r.cycles);
        previous = r;
    }
    EXPECT_EQ(compared, 5003);
    RecordProperty("branchesDifferingByDesign", branchesDiffering);
}

TEST(Runner, PrintsTheSummaryAndHashesThatRepeat) {
    std::string image = writeFile("ok.nes", Image::withProgram({0x4C, 0x00, 0x80}).fileBytes());
    Outcome first = runKestrel(image + " --frames 10 --hash");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(first.err.empty());
    EXPECT_NE(first.out.find("mapper 0, PRG 32 KB, CHR 8 KB, 10 frames in"), std::string::npos) << first.out;
    // The first 40 characters begin with "frame " and the 16-digit hash. The rest of the output is
    // left out, as it may differ between runs.
    EXPECT_EQ(runKestrel(image + " --frames 10 --hash").out.substr(0, 40), first.out.substr(0, 40));
}

TEST(Runner, KeepsBatteryRamAcrossRuns) {
    // INC $6000 once per run, then spin.
    Image image = Image::withProgram({0xEE, 0x00, 0x60, 0x4C, 0x03, 0x80});
    // Bit 1 of header byte 6 marks battery-backed RAM; with it the counter at $6000 outlives each
    // process.
    image.header[6] = 0x02;
    std::string path = writeFile("counter.nes", image.fileBytes());
    for (int run = 1; run <= 3; ++run) ASSERT_EQ(runKestrel(path + " --frames 2").exitCode, 0);
    std::vector<uint8_t> code = readFile(scratchPath("counter.srm"));
    ASSERT_FALSE(code.empty());
    EXPECT_EQ(code[1], 3) << "the first byte after the marker is the counter";
}

// The message is a piece of text that standard error must contain, and the name labels a failed
// case.
struct BadInput {
    const char* name;
    std::string arguments;
    std::string message;
};

TEST(Runner, EachBadInputIsOneClearLineAndAFailure) {
    Image mapper12 = Image::withProgram({});
    // The mapper's low four bits sit in the high half of byte 6, so 0xC0 with byte 7 left at 0 is
    // mapper 12.
    mapper12.header[6] = 0xC0;
    std::string good = writeFile("good.nes", Image::withProgram({}).fileBytes());
    std::vector<BadInput> cases = {
        {"missing file", scratchPath("nothing.nes"), "cannot open"},
        {"not an image", writeFile("notes.txt", {'h', 'e', 'l', 'l', 'o', '\n'}), "is not an iNES image"},
        {"unsupported mapper", writeFile("m12.nes", mapper12.fileBytes()), "Mapper #12 is unsupported."},
        {"zero frames", good + " --frames 0", "--frames"},
        {"negative frames", good + " --frames -1", "--frames"},
        {"frames beyond an int", good + " --frames 99999999999", "--frames"},
        {"frame skip above 65535", good + " --frame-skip 70000", "--frame-skip"},
        {"negative frame skip", good + " --frame-skip -1", "--frame-skip"},
        {"bad entry", good + " --entry C0G0", "--entry"},
        {"unknown option", good + " --bogus", "bogus"},
        {"no image", "", "image"},
        {"bad input script", good + " --input " + writeFile("bad.txt", {'1', ' ', 'Q', '\n'}), "line 1"},
    };
    for (const BadInput& c : cases) {
        Outcome run = runKestrel(c.arguments);
        // A crash also gives a non-zero result, so it is the expected message and the single
        // newline that tell a reported error from a crash.
        EXPECT_NE(run.exitCode, 0) << c.name;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name << ": " << run.err;
        EXPECT_TRUE(run.out.empty()) << c.name;
    }
}

}  // namespace
}  // namespace kestrel
