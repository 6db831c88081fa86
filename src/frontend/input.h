// input.h: the nine key bindings, the controller read at each vertical blank, and the two
// key-setting dialogs.
#pragma once
#include <cstdint>

#include "platform/buttons.h"
#include "platform/dialogs.h"

namespace kestrel::frontend {

constexpr int kBindingCount = 9;
constexpr int kExitBinding = 8;
extern const char* const KeyNames[kBindingCount];  // "A" ... "Right", "Exit"
extern uint32_t keyBindings[kBindingCount];        // key codes, 0 for unbound
extern uint32_t pendingBindings[kBindingCount];    // the key dialog's working copy
extern uint32_t capturedKey;                       // 0 when the capture was cancelled

// A, B, Select, Start from the display's A, B, Start and C keys, then the directions; Exit unbound.
void setDefaultBindings(const platform::DefaultKeys& keys);

// The emulation thread's frame boundary: parks here while paused, keeps time when the sound
// does not, then reads the bound keys.
void readPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system);

// Dialog 105, modal over the main window; OK keeps its changes, cancel drops them.
int runKeySettingsDialog();
int keySettingsProc(platform::Dialog* dialog, platform::DialogMessage message, uint32_t param);
// Dialog 107: the code of the next key or button pressed, or 0 when cancelled.
uint32_t captureKey(platform::Window* owner);
int keyCaptureProc(platform::Dialog* dialog, platform::DialogMessage message, uint32_t param);

}  // namespace kestrel::frontend
