// shell.cpp: the entry, the main window's messages and commands, and the emulation thread.
#include "frontend/shell.h"

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/host.h"
#include "core/machine.h"
#include "frontend/display_output.h"
#include "frontend/input.h"
#include "frontend/settings.h"
#include "frontend/sound_output.h"
#include "platform/buttons.h"
#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/instance.h"
#include "platform/threads.h"

namespace kestrel::frontend {

// Runs the program's life from start to exit: one window, one emulation thread, and the pausing
// and resuming between them. runKestrel creates the window, prepares the display, buttons and
// settings, starts the thread and then serves messages. Opening a menu pauses the emulation, and
// most commands end by resuming it. Stopping raises quitFlag, wakes the thread so that it can see
// the flag, and joins it before anything is saved.
platform::Window* mainWindow = nullptr;
bool menuBarCreated = false;
// 1 from a start or resume until the next pause; pauseEmulation tests it so that a second pause
// does nothing.
int emulationRunning = 0;
// Atomic because the window's side sets it while the emulation thread reads it, through readPads
// and quitRequested.
std::atomic<int> quitFlag{0};

namespace {

using platform::Message;

// The last number of each bar entry picks one of the two menus above by index; -1 marks a plain
// command with no menu. The frame skip ids must stay consecutive and in order, because runCommand
// and markMenuChecks subtract the first id from them.
const platform::MenuBarDescription kMenuBar = {
    {
        {
            {kCommandVersion, "ﾊﾞｰｼﾞｮﾝ", {}},
            {kCommandProperties, "ﾌﾟﾛﾊﾟﾃｨ", {}},
            {},
            {kCommandReset, "ﾘｾｯﾄ", {}},
            {kCommandExit, "終了", {}},
        },
        {
            {0, "ﾌﾚｰﾑｽｷｯﾌﾟ",
             {{40013, "0", {}}, {40014, "1", {}}, {40015, "2", {}}, {40016, "3", {}},
              {40017, "4", {}}, {40018, "5", {}}, {40019, "8", {}}, {40020, "10", {}}}},
            {kCommandKeySettings, "ｷｰ設定", {}},
            {},
            {kCommandSound, "ｻｳﾝﾄﾞ", {}},
            {kCommandClip, "画面ｸﾘｯﾌﾟ", {}},
        },
    },
    {
        {40021, "ﾌｧｲﾙ", 0},    // string 40006
        {40025, "ｵﾌﾟｼｮﾝ", 1},  // string 40027
        {kCommandResume, "ﾚｼﾞｭｰﾑ", -1},  // string 40032
    },
};

void emulationThreadProc() { emulationLoop(); }

void installFrontendHost() {
    Host host;
    host.displayFrame = displayFrame;
    host.readPads = readPads;
    host.configureSoundOutput = configureSoundOutput;
    host.openSoundOutput = openSoundOutput;
    host.closeSoundOutput = closeSoundOutput;
    host.outputAudioFrame = outputAudioFrame;
    host.quitRequested = quitRequested;
    host.showError = showErrorText;
    installHost(host);
}

void markMenuChecks() {
    // Compares positions, as runCommand stores them: the entry labelled 8 is seventh, so it is
    // ticked when frameSkip is 6.
    for (int command = kCommandFrameSkip0; command <= kCommandFrameSkipLast; ++command)
        platform::checkMenuItem(command, command - kCommandFrameSkip0 == frameSkip);
    platform::checkMenuItem(kCommandSound, soundEnabled != 0);
    platform::checkMenuItem(kCommandClip, clipEnabled != 0);
}

// The menu's opening has already paused the emulation, so a command that keeps the current game
// must end in resumeEmulation, or the game stays parked.
void runCommand(int command) {
    if (command >= kCommandFrameSkip0 && command <= kCommandFrameSkipLast) {
        frameSkipCounter = 0;
        frameSkip = static_cast<uint16_t>(command - kCommandFrameSkip0);  // the position, not the label
        resumeEmulation();
        return;
    }
    switch (command) {
    case kCommandExit:
        stopEmulation();
        // Close calls stopEmulation again; with the thread already joined, that second call has
        // only the saving left to do.
        platform::postMessage(Message::Close);
        break;
    case kCommandReset:
        stopEmulation();
        startEmulation();  // a failure leaves the window open with no emulation
        break;
    case kCommandResume:
        resumeEmulation();
        break;
    case kCommandSound:
        if (soundEnabled) {
            soundEnabled = 0;
            closeSoundOutput();
        } else {
            soundEnabled = 1;
            openSoundOutput();
        }
        resumeEmulation();
        break;
    case kCommandKeySettings:
        runKeySettingsDialog();
        resumeEmulation();
        break;
    case kCommandClip:
        clipEnabled = clipEnabled ? 0 : 1;
        resumeEmulation();
        break;
    case kCommandVersion:
        showVersion();
        resumeEmulation();
        break;
    case kCommandProperties:
        // The properties describe a loaded cartridge, so without an emulation thread there is
        // nothing to show or resume.
        if (platform::threadExists()) {
            showProperties();
            resumeEmulation();
        }
        break;
    default:
        break;
    }
}

}  // namespace

int runKestrel(int argc, char** argv) {
    platform::initApplication(argc, argv);
    // Asked before any window or file dialog appears, so a second launch just raises the first and
    // leaves with 0.
    if (platform::askRunningInstanceToRaise(kWindowClass)) return 0;
    romPath = platform::commandLine(argc, argv);
    if (!createMainWindow()) return 1;
    // Either step may fail with the display or buttons already open, so both are closed here
    // rather than at each failing return.
    if (!startUp() || !startEmulation()) {
        platform::closeDisplay();
        platform::closeButtons();
        return romPath.empty() ? 0 : 1;  // a cancelled file dialog is no failure
    }
    return platform::runMessageLoop();
}

int createMainWindow() {
    // The host goes in before any cartridge is loaded, since loading can already call on the sound
    // output.
    installFrontendHost();
    mainWindow = platform::createWindow(kWindowTitle, mainWindowProc);
    if (!mainWindow) return 0;
    platform::listenForLaterInstances(kWindowClass, platform::raiseWindow);
    return 1;
}

int startUp() {
    if (romPath.empty()) {
        romPath = platform::openFileName(mainWindow, {{"NES files (*.nes)", "*.nes"}, {"All files (*.*)", "*.*"}});
        if (romPath.empty()) return 0;
    }
    if (!platform::openDisplay(mainWindow)) {
        showWarning("GXOpenDisplayエラー");
        return 0;
    }
    DisplayProperties = platform::screenFormat();
    const platform::ScreenFormat& screen = DisplayProperties;
    // displayFrame writes 240 columns of 5-6-5 pixels down to row 265 without checking bounds, so
    // other screen shapes and formats are refused here.
    if (screen.width != 240 || screen.height != 320 || screen.bitsPerPixel != 16 ||
        !(screen.formatFlags & platform::kDirect565)) {
        showWarning("使用できない画面モードです");
        return 0;
    }
    if (!platform::openButtons()) {
        showWarning("GXOpenInputエラー");
        return 0;
    }
    // Defaults go first because loadSettings leaves a binding alone when the store has no value
    // for it.
    setDefaultBindings(platform::defaultKeys());
    loadSettings();
    return 1;
}

int startEmulation() {
    if (loadCartridge(romPath) != 0) {
        closeSoundOutput();  // the reset may have opened it before it failed
        showWarning("未対応のファイルです");
        return 0;
    }
    loadBatteryRam();
    loadSettings();  // brings back what the reset cleared
    // Set before the thread starts, so a pause arriving right afterwards is not ignored.
    emulationRunning = 1;
    return platform::startThread(emulationThreadProc) ? 1 : 0;
}

// The thread is told to park before the display and buttons are given up; resumeEmulation takes
// them back before waking it.
void pauseEmulation() {
    if (emulationRunning != 1) return;
    emulationRunning = 0;
    platform::suspendThread();
    platform::suspendDisplay();
    platform::closeButtons();
}

void resumeEmulation() {
    platform::openButtons();
    platform::resumeDisplay();
    emulationRunning = 1;
    platform::resumeThread();
}

// Also the first half of a reset: saving here is what lets startEmulation's loadSettings restore
// the user's current choices after the core has cleared them.
void stopEmulation() {
    if (platform::threadExists()) {
        // A paused thread must be woken to notice the flag, and it may still draw or read keys on
        // its way out, so the display and buttons come back first.
        platform::openButtons();
        platform::resumeDisplay();
        quitFlag = 1;
        platform::resumeThread();
        platform::joinThread();
        // Lowered only after the join: any earlier and the thread could miss it, any later and the
        // next thread would quit at once.
        quitFlag = 0;
    }
    saveBatteryRam();
    saveSettings();
}

int mainWindowProc(Message message, int param) {
    switch (message) {
    case Message::Create:
        menuBarCreated = platform::createMenuBar(kMenuBar);
        break;
    case Message::Destroy:
        platform::closeDisplay();
        platform::closeButtons();
        saveSettings();
        platform::quitMessageLoop(0);
        break;
    case Message::Close:
        stopEmulation();
        platform::destroyMenuBar();
        menuBarCreated = false;
        platform::destroyWindow();
        mainWindow = nullptr;
        break;
    case Message::Command:
        // The command id is in the low 16 bits of the parameter.
        runCommand(param & 0xFFFF);
        break;
    case Message::MenuPopup:
        // Ticks are refreshed at each opening, so the handlers that change a setting need not
        // touch the menu.
        markMenuChecks();
        pauseEmulation();
        break;
    // These can arrive while a menu has already paused the emulation; the repeat is harmless
    // because of the check in pauseEmulation.
    case Message::KillFocus:
    case Message::Tap:
    case Message::Pause:
        pauseEmulation();
        break;
    }
    return 0;
}

// The core sees the same flag in two forms: -1 from here and 1 in the system word from readPads.
int quitRequested() { return quitFlag ? -1 : 0; }

}  // namespace kestrel::frontend
