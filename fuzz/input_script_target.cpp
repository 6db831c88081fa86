// input_script_target.cpp: any text either parses into ascending changes of the eight
// buttons or fails with an error naming its line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using kestrel::headless::InputScript;
    std::string text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    if (!kestrel::headless::parseInputScript(text, script, error)) {
        if (error.rfind("line ", 0) != 0) std::abort();
        return 0;
    }
    int previous = -1;
    for (const auto& change : script.changes) {
        if (change.frame <= previous || change.buttons > 0xFF) std::abort();
        if (script.buttonsAt(change.frame) != change.buttons) std::abort();
        previous = change.frame;
    }
    return 0;
}
