// shell.h: the program's entry, its window and menu commands, and the control of the
// emulation thread (Stopped, Running, Paused).
#pragma once
#include <atomic>

#include "platform/window.h"

namespace kestrel::frontend {

constexpr char kWindowClass[] = "Kestrel Pocket PC 2003 Application";
constexpr char kWindowTitle[] = "Kestrel";

enum Command {
    kCommandExit = 40007,
    kCommandReset = 40008,
    kCommandResume = 40009,
    kCommandFrameSkip0 = 40013,  // 40013-40020: the items "0" to "10"
    kCommandFrameSkipLast = 40020,
    kCommandSound = 40022,
    kCommandKeySettings = 40023,
    kCommandClip = 40028,
    kCommandVersion = 40029,
    kCommandProperties = 40030,
};

extern platform::Window* mainWindow;
extern bool menuBarCreated;
extern int emulationRunning;    // 1 while the thread is meant to run, 0 while paused
extern std::atomic<int> quitFlag;  // set by stopEmulation, read by the emulation thread

// The whole program: returns its exit code.
int runKestrel(int argc, char** argv);

int createMainWindow();  // 1 on success, 0 on failure, as are the next two
int startUp();
int startEmulation();
void pauseEmulation();
void resumeEmulation();
void stopEmulation();
int mainWindowProc(platform::Message message, int param);
int quitRequested();  // -1 once a quit is asked for

}  // namespace kestrel::frontend
