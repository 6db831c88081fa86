// sound_registers.cpp: register writes (the channels land with the sound work).
#include "apu/apu.h"

namespace kestrel {
namespace {
void ignoreWrite(uint16_t, uint8_t) {}
}  // namespace

const ApuWriteHandler ApuWriteHandlers[20] = {
    ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite,
    ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite,
    ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite, ignoreWrite,
};
void writeApuEnable(uint16_t, uint8_t) {}
uint8_t readApuStatus() { return 0; }
void resetApu() {}
void renderAudioFrame() {}

}  // namespace kestrel
