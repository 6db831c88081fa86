// trace.h: a CPU trace in the layout of public CPU test logs, one line per instruction.
#pragma once
#include <cstdio>

namespace kestrel::headless {

// Starts writing to `file` (kept open by the caller); null stops.
void startTrace(std::FILE* file);

}  // namespace kestrel::headless
