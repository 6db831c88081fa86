// renderer.cpp: the line renderer (drawing lands with the picture work).
#include "ppu/ppu.h"

namespace kestrel {

void renderLine() {}

}  // namespace kestrel
