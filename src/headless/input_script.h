// input_script.h: controller input for a headless run, as a small per-frame text script.
//
//   # comment
//   0    -            nothing held from frame 0 on
//   120  Right        from frame 120: Right
//   180  A+Right      from frame 180: A and Right together
//
// Each line gives a frame number (counted from 0, ascending) and the buttons held from that
// frame until the next line: "-" or names joined by "+" (A B Select Start Up Down Left Right).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::headless {

struct InputChange {
    int frame;
    uint32_t buttons;  // bits as in padState1
};

struct InputScript {
    std::vector<InputChange> changes;
    uint32_t buttonsAt(int frame) const;
};

// Parses the text; on a bad line returns false with `error` naming the line and the fault.
bool parseInputScript(const std::string& text, InputScript& script, std::string& error);

}  // namespace kestrel::headless
