// window.h: the application, its one main window with a menu bar built from a description,
// and the messages the window reports to the procedure it was created with.
#pragma once
#include <string>
#include <vector>

namespace kestrel::platform {

struct Window;  // a window of the program (the main window or a dialog)

enum class Message { Create, Destroy, Close, Command, MenuPopup, KillFocus, Tap, Pause };
// Runs on the window thread; `param` is the command number for Message::Command.
using WindowProc = int (*)(Message message, int param);

struct MenuItem {
    int command = 0;              // 0 for a separator or a sub-menu
    std::string text;             // empty for a separator
    std::vector<MenuItem> items;  // a sub-menu's items
};
struct MenuBarButton {
    int command = 0;
    std::string text;
    int popup = -1;               // index of its pop-up, -1 for a plain button
};
struct MenuBarDescription {
    std::vector<std::vector<MenuItem>> popups;
    std::vector<MenuBarButton> buttons;
};

// Creates the application and takes Qt's own options out of argv. Call once, first.
void initApplication(int& argc, char** argv);
// The arguments left after Qt's own, joined by single spaces.
std::string commandLine(int argc, char** argv);

// The main window with `title`; `proc` gets Message::Create before this returns.
Window* createWindow(const std::string& title, WindowProc proc);
Window* mainWindow();  // null before createWindow and after destroyWindow
bool createMenuBar(const MenuBarDescription& menu);
void destroyMenuBar();
void checkMenuItem(int command, bool checked);
// Delivers the message to the main window's procedure on the window thread; any thread may post.
void postMessage(Message message, int param = 0);
void raiseWindow();
// Sends Message::Destroy, then lets the window go.
void destroyWindow();
int runMessageLoop();  // until quitMessageLoop; returns its code
void quitMessageLoop(int code);

}  // namespace kestrel::platform
