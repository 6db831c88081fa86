// input.cpp: readPads and the key-setting dialogs 105 and 107.
#include "frontend/input.h"

#include <cstdio>
#include <string>

#include "frontend/shell.h"
#include "frontend/sound_output.h"
#include "platform/threads.h"

namespace kestrel::frontend {

// Turns key codes into controller bits once a frame and lets the user choose which codes count.
// The live codes share one index order with KeyNames: readPads tests them, while the settings
// dialog edits pendingBindings and copies it over on OK. Capturing a key runs a second dialog on
// top of the first, which hands its code back through capturedKey.
const char* const KeyNames[kBindingCount] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right", "Exit"};
uint32_t keyBindings[kBindingCount];
uint32_t pendingBindings[kBindingCount];
uint32_t capturedKey;

namespace {

// Each row's control id is a base plus the binding index, so the capture buttons are 1021-1029 and
// the delete buttons 1031-1039. The last two bases are ten apart; more than ten bindings would
// make their ranges overlap.
constexpr int kLabelBase = 1001;
constexpr int kCaptureBase = 1021;
constexpr int kDeleteBase = 1031;
constexpr char kDialogFont[] = "ＭＳ Ｐゴシック";

// Rows are 18 units apart: the last, i = 8, has its label at 11 + 144 = 155 and its buttons at
// 151. The label text is a placeholder that Init replaces through showBinding.
platform::DialogTemplate keySettingsTemplate() {
    platform::DialogTemplate dialog{"ｷｰ設定", kDialogFont, 9, 138, 179, true, {}};
    for (int i = 0; i < kBindingCount; ++i) {
        dialog.controls.push_back({platform::DialogControl::Label, kLabelBase + i, "A :\t0x99", 6, 11 + 18 * i, 43, 8});
        dialog.controls.push_back({platform::DialogControl::Button, kCaptureBase + i, "...", 52, 7 + 18 * i, 25, 14});
        dialog.controls.push_back({platform::DialogControl::Button, kDeleteBase + i, "削除", 83, 7 + 18 * i, 25, 14});
    }
    return dialog;
}

const platform::DialogTemplate kKeyCaptureTemplate{
    "", kDialogFont, 9, 111, 52, false,
    {{platform::DialogControl::Label, -1, "設定するｷｰを押してください", 13, 23, 83, 8}}};

// Changes the label only; the caller stores the code in pendingBindings itself.
void showBinding(platform::Dialog* dialog, int i, uint32_t code) {
    char text[96];
    std::snprintf(text, sizeof text, "%s :\t0x%X", KeyNames[i], code);
    platform::setItemText(dialog, kLabelBase + i, text);
}

bool inRange(uint32_t value, int first) { return value >= static_cast<uint32_t>(first) && value < static_cast<uint32_t>(first + kBindingCount); }

}  // namespace

void setDefaultBindings(const platform::DefaultKeys& keys) {
    const uint32_t defaults[kBindingCount] = {keys.a, keys.b, keys.start, keys.c, keys.up, keys.down, keys.left, keys.right, 0};
    for (int i = 0; i < kBindingCount; ++i) keyBindings[i] = defaults[i];
}

void readPads(uint32_t& pad1, uint32_t& pad2, uint32_t& system) {
    platform::parkPoint();
    // Parking comes first, so the keys below are read after a pause ends, not before it.
    paceFrame();
    pad1 = 0;
    // The binding index is the bit number: A (0) and Right (7) held together give 0x81. Exit,
    // index 8, stays out of the pad bits.
    for (int i = 0; i < 8; ++i)
        if (platform::keyDown(keyBindings[i])) pad1 |= 1u << i;
    // Posted rather than called, because pausing belongs to the window's message handling and this
    // runs on the emulation thread.
    if (platform::keyDown(keyBindings[kExitBinding])) platform::postMessage(platform::Message::Pause);
    pad2 = 0;
    system = quitFlag ? 1 : 0;
}

int runKeySettingsDialog() { return platform::runDialog(mainWindow, keySettingsTemplate(), keySettingsProc); }

int keySettingsProc(platform::Dialog* dialog, platform::DialogMessage message, uint32_t param) {
    if (message == platform::DialogMessage::Init) {
        for (int i = 0; i < kBindingCount; ++i) {
            showBinding(dialog, i, keyBindings[i]);
            pendingBindings[i] = keyBindings[i];
        }
        return 0;
    }
    if (message != platform::DialogMessage::Command) return 0;
    if (param == platform::kOk) {
        for (int i = 0; i < kBindingCount; ++i) keyBindings[i] = pendingBindings[i];
        platform::endDialog(dialog, platform::kOk);
    } else if (param == platform::kCancel) {
        // Nothing needs undoing here, since the next Init refills pendingBindings from the live
        // codes.
        platform::endDialog(dialog, platform::kCancel);
    } else if (inRange(param, kCaptureBase)) {
        int i = static_cast<int>(param) - kCaptureBase;
        // A cancelled capture gives 0 and leaves the row as it was; unbinding is done by the
        // delete button alone.
        if (uint32_t code = captureKey(platform::asWindow(dialog))) {
            showBinding(dialog, i, code);
            pendingBindings[i] = code;
        }
    } else if (inRange(param, kDeleteBase)) {
        int i = static_cast<int>(param) - kDeleteBase;
        showBinding(dialog, i, 0);
        pendingBindings[i] = 0;
    } else {
        return 0;
    }
    return 1;
}

uint32_t captureKey(platform::Window* owner) {
    // The buttons are open just for the capture. Pausing leaves them closed, and resumeEmulation
    // reopens them once the settings dialog has ended.
    platform::openButtons();
    platform::runDialog(owner, kKeyCaptureTemplate, keyCaptureProc);
    platform::closeButtons();
    return capturedKey;
}

// Every key and controller button here is a hardware button, so whichever is pressed is taken
// (Escape cancels, as closing the dialog does).
int keyCaptureProc(platform::Dialog* dialog, platform::DialogMessage message, uint32_t param) {
    if (message == platform::DialogMessage::KeyDown) {
        // Code 0 is ignored because captureKey's result uses it for a cancelled capture.
        if (param == 0) return 0;
        capturedKey = param;
        platform::endDialog(dialog, platform::kOk);
        return 1;
    }
    if (message == platform::DialogMessage::Command) {
        if (param == platform::kCancel) {
            capturedKey = 0;
            platform::endDialog(dialog, platform::kCancel);
        }
        return 1;
    }
    return 0;
}

}  // namespace kestrel::frontend
