// settings.h: the settings and key bindings in the settings store, the message boxes, and
// the version and properties boxes.
#pragma once
#include <cstdint>

namespace kestrel::frontend {

extern uint32_t soundEnabled;  // frameSkip and clipEnabled are the core's (core/machine.h)

// Missing or unreadable values leave the current ones.
void loadSettings();
void saveSettings();

// Warning, error and information boxes owned by the main window, caption "Kestrel"; the
// formatted text is cut at 1023 characters.
int showWarning(const char* text);
void showErrorText(const char* text);
int showInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

void showVersion();
void showProperties();

}  // namespace kestrel::frontend
