// sound_device.cpp: the SDL2 device and its queue of buffers. The device's callback copies
// from the front buffer, reports each buffer it finishes, and holds the last level when the
// queue runs dry so that a late frame does not click.
#include "platform/sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace kestrel::platform {
namespace {

constexpr int kDeviceChunk = 512;  // samples per device callback, about 12 ms at 44100 Hz

struct Queued {
    const uint8_t* data;
    int length;
};

SDL_AudioDeviceID device = 0;
BufferDone doneReport = nullptr;
void* doneUser = nullptr;

std::mutex queueMutex;
std::deque<Queued> queue;
int playedOfFront = 0;
uint8_t lastLevel = 0;

void SDLCALL fill(void*, Uint8* stream, int length) {
    std::lock_guard lock(queueMutex);
    int written = 0;
    while (written < length && !queue.empty()) {
        Queued& front = queue.front();
        int count = std::min(length - written, front.length - playedOfFront);
        std::memcpy(stream + written, front.data + playedOfFront, static_cast<size_t>(count));
        written += count;
        playedOfFront += count;
        lastLevel = front.data[playedOfFront - 1];
        if (playedOfFront == front.length) {
            queue.pop_front();
            playedOfFront = 0;
            doneReport(doneUser);
        }
    }
    std::memset(stream + written, lastLevel, static_cast<size_t>(length - written));
}

}  // namespace

bool openWaveOut(int sampleRate, BufferDone done, void* user) {
    closeWaveOut();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!done || sampleRate <= 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    doneReport = done;
    doneUser = user;
    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_U8;
    wanted.channels = 1;
    wanted.samples = kDeviceChunk;
    wanted.callback = fill;
    SDL_AudioSpec obtained{};
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);  // SDL converts if it must
    if (device == 0) return false;
    lastLevel = 0;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void writeWaveOut(const uint8_t* data, int length) {
    if (device == 0 || !data || length <= 0) return;
    std::lock_guard lock(queueMutex);
    queue.push_back({data, length});
}

void closeWaveOut() {
    if (device != 0) SDL_CloseAudioDevice(device);  // returns once the callback has stopped
    device = 0;
    std::lock_guard lock(queueMutex);
    queue.clear();
    playedOfFront = 0;
}

}  // namespace kestrel::platform
