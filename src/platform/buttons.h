// buttons.h: the state of every key and game-controller button, fed by the window's key events
// and by SDL game controllers. Codes are Qt key codes; the right Shift key and controller
// buttons get codes of their own above Qt's range.
#pragma once
#include <cstdint>

namespace kestrel::platform {

constexpr uint32_t kRightShiftKey = 0x02000000;
constexpr uint32_t kControllerButtonBase = 0x02000100;  // + SDL game-controller button number

struct DefaultKeys {
    uint32_t up, down, left, right, a, b, c, start;
};

// While open, presses and releases are recorded; closing forgets every key held.
int openButtons();  // non-zero on success
void closeButtons();
DefaultKeys defaultKeys();
// Whether the key or button with this code is held now; any code may be asked.
bool keyDown(uint32_t code);

}  // namespace kestrel::platform
