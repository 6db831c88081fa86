// dialogs.h: modal message boxes, the open-file dialog, and dialogs built from a template of
// numbered labels and buttons whose procedure gets their commands and key presses.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

namespace kestrel::platform {

enum class Icon { Warning, Error, Information };
constexpr int kOk = 1;      // message-box result and dialog command
constexpr int kCancel = 2;  // dialog command (also Escape and closing the dialog)

// Modal over `owner` (may be null); returns kOk. From another thread the box is shown later
// by the window thread and kOk is returned at once.
int messageBox(Window* owner, const std::string& text, const std::string& caption, Icon icon);

struct FileFilter {
    std::string name, pattern;
};
// The chosen file, or empty when cancelled.
std::string openFileName(Window* owner, const std::vector<FileFilter>& filters);

struct DialogControl {
    enum Kind { Label, Button } kind;
    int id;
    std::string text;
    int x, y, width, height;  // dialog units
};
struct DialogTemplate {
    std::string caption;       // empty: no title bar, a plain border
    std::string font;
    int pointSize;
    int width, height;         // dialog units
    bool okCancel;             // an OK and a Cancel button below the controls
    std::vector<DialogControl> controls;
};

struct Dialog;
enum class DialogMessage { Init, Command, KeyDown };
// Returns 1 when it handled the message.
using DialogProc = int (*)(Dialog* dialog, DialogMessage message, uint32_t param);

// Runs the dialog modally; returns the result given to endDialog.
int runDialog(Window* owner, const DialogTemplate& dialogTemplate, DialogProc proc);
void setItemText(Dialog* dialog, int id, const std::string& text);
void endDialog(Dialog* dialog, int result);
Window* asWindow(Dialog* dialog);

}  // namespace kestrel::platform
