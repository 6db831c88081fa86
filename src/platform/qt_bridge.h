// qt_bridge.h: what the platform's files share among themselves (never used outside
// src/platform): Qt widgets behind the opaque handles, the screen widget, key codes.
#pragma once
#include <cstdint>
#include <functional>

class QKeyEvent;
class QWidget;

namespace kestrel::platform {

struct Window;
QWidget* toWidget(Window* window);
Window* toWindow(QWidget* widget);

// The widget that shows the display's frames.
QWidget* createScreenView(QWidget* parent);

// Records keys application-wide (while the buttons are open) and polls game controllers.
void watchKeys();
// The code of a key event; 0 for a key Qt cannot name.
uint32_t keyCodeOf(const QKeyEvent& event);
// Called on the window thread for every game-controller button pressed; returns the previous one.
using PressListener = std::function<void(uint32_t code)>;
PressListener setControllerPressListener(PressListener listener);

}  // namespace kestrel::platform
