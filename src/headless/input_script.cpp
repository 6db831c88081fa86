// input_script.cpp: parsing and lookup of per-frame input scripts.
#include "headless/input_script.h"

#include <array>
#include <charconv>
#include <sstream>
#include <string_view>

namespace kestrel::headless {
namespace {

// Turns the text of an input script into a list of frame and button-mask pairs, and answers which
// buttons are held at a given frame. parseInputScript takes the text line by line, has
// parseButtons turn the second word into a mask, and appends in strictly ascending frame order,
// which buttonsAt relies on. A name's index in this table is its bit number in the mask.
constexpr std::array<std::string_view, 8> kButtonNames = {"A", "B", "Select", "Start",
                                                          "Up", "Down", "Left", "Right"};

// Names must match exactly, case included. "A+Right" sets bits 0 and 7, giving 0x81; a repeated
// name sets the same bit again. "+A" fails because the empty name before the plus matches nothing.
bool parseButtons(std::string_view text, uint32_t& buttons) {
    buttons = 0;
    if (text == "-") return true;
    while (!text.empty()) {
        size_t plus = text.find('+');
        std::string_view name = text.substr(0, plus);
        size_t bit = 0;
        while (bit < kButtonNames.size() && kButtonNames[bit] != name) ++bit;
        if (bit == kButtonNames.size()) return false;
        buttons |= 1u << bit;
        if (plus == std::string_view::npos) return true;
        text.remove_prefix(plus + 1);
        if (text.empty()) return false;  // a trailing "+"
    }
    // Reached only when the text was empty from the start.
    return false;
}

}  // namespace

uint32_t InputScript::buttonsAt(int frame) const {
    uint32_t buttons = 0;
    for (const InputChange& change : changes) {
        // With changes at frames 0, 120 and 180, frame 150 stops at the 180 entry and keeps the
        // buttons of 120. A frame before the first change gets 0.
        if (change.frame > frame) break;
        buttons = change.buttons;
    }
    return buttons;
}

// On failure the changes read before the bad line stay in script, so use it only after true.
bool parseInputScript(const std::string& text, InputScript& script, std::string& error) {
    script.changes.clear();
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string frameText, buttonsText, extra;
        if (!(words >> frameText)) continue;  // blank or comment only
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        int frame = 0;
        auto [end, ec] = std::from_chars(frameText.data(), frameText.data() + frameText.size(), frame);
        // Comparing end with the end of the word rejects "12x"; ec catches words that are no
        // number or overflow an int.
        if (ec != std::errc() || end != frameText.data() + frameText.size() || frame < 0)
            return fail("\"" + frameText + "\" is not a frame number");
        if (!script.changes.empty() && frame <= script.changes.back().frame)
            return fail("frame numbers must ascend");
        uint32_t buttons = 0;
        if (!(words >> buttonsText) || !parseButtons(buttonsText, buttons))
            return fail("expected \"-\" or buttons joined by \"+\" (A B Select Start Up Down Left Right)");
        if (words >> extra) return fail("unexpected \"" + extra + "\"");
        script.changes.push_back({frame, buttons});
    }
    return true;
}

}  // namespace kestrel::headless
