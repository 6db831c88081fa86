// buttons.cpp: the held keys and buttons, fed application-wide by Qt key events and by SDL
// game controllers polled on the window thread.
#include "platform/buttons.h"

#include <SDL.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <mutex>
#include <unordered_set>

#include "platform/qt_bridge.h"

namespace kestrel::platform {
namespace {

// Merges Qt key events and polled SDL controller buttons into one set of held codes that keyDown
// queries. Both sources go through record, which changes the set only between openButtons and
// closeButtons. watchKeys starts both sources and needs the QApplication to exist already.
// Controller presses also go to a replaceable listener, whether or not recording is on.
constexpr uint32_t kXKeysymShiftR = 0xFFE2;
constexpr int kControllerPollMs = 8;

// Guards `held` and `recording` together, so a press cannot slip in between closeButtons stopping
// the recording and clearing the set.
std::mutex heldMutex;
std::unordered_set<uint32_t> held;
bool recording = false;
PressListener controllerPressListener;

void record(uint32_t code, bool down) {
    std::lock_guard lock(heldMutex);
    // Code 0 is keyCodeOf's answer for an unknown key and is never stored.
    if (!recording || code == 0) return;
    if (down)
        held.insert(code);
    else
        held.erase(code);
}

class KeyWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeat arrives as release and press pairs, which would make a held key flicker.
            // Seeing one event at several receivers is harmless, because inserting or erasing
            // twice changes nothing.
            if (!key->isAutoRepeat()) record(keyCodeOf(*key), event->type() == QEvent::KeyPress);
        }
        return QObject::eventFilter(watched, event);
    }
};

void pollControllers() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added device `which` is a device index; for a removed one it is an instance
            // ID, hence the lookup below. A controller must be opened before it sends button
            // events.
            SDL_GameControllerOpen(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which))
                SDL_GameControllerClose(pad);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            uint32_t code = kControllerButtonBase + event.cbutton.button;
            bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            record(code, down);
            // Runs after record has released the mutex, so a listener may call keyDown without
            // deadlock.
            if (down && controllerPressListener) controllerPressListener(code);
            break;
        }
        default:
            break;
        }
    }
}

void startControllers() {
    static bool started = false;
    if (started) return;
    started = true;
    // The hints come before the subsystem starts so that they apply from its initialization.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // keyboard only
    // The application object owns the timer, whose ticks need a running Qt event loop.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, pollControllers);
    timer->start(kControllerPollMs);
}

}  // namespace

void watchKeys() {
    qApp->installEventFilter(new KeyWatcher);
    startControllers();
}

uint32_t keyCodeOf(const QKeyEvent& event) {
    int key = event.key();
    if (key == 0 || key == Qt::Key_unknown) return 0;
    // Qt gives both Shift keys the same key code; only the native keysym tells the right one
    // apart.
    if (key == Qt::Key_Shift && event.nativeVirtualKey() == kXKeysymShiftR) return kRightShiftKey;
    return static_cast<uint32_t>(key);
}

PressListener setControllerPressListener(PressListener listener) {
    // After the swap the parameter holds the old listener, which the caller can put back later.
    std::swap(listener, controllerPressListener);
    return listener;
}

int openButtons() {
    std::lock_guard lock(heldMutex);
    recording = true;
    return 1;
}

void closeButtons() {
    std::lock_guard lock(heldMutex);
    recording = false;
    // Releases are ignored while closed, so a key left in the set could seem held after reopening.
    held.clear();
}

DefaultKeys defaultKeys() {
    return {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right, Qt::Key_X, Qt::Key_Z, Qt::Key_Return, kRightShiftKey};
}

bool keyDown(uint32_t code) {
    std::lock_guard lock(heldMutex);
    return code != 0 && held.count(code) != 0;
}

}  // namespace kestrel::platform
