// settings.cpp: loading and saving the settings, and the program's boxes.
#include "frontend/settings.h"

#include <cstdarg>
#include <cstdio>

#include "core/machine.h"
#include "frontend/input.h"
#include "frontend/shell.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"

namespace kestrel::frontend {

// Keeps the user's choices between runs and shows the program's message boxes. Three numbers live
// under one settings key and the nine bindings under another, and loading overwrites just the
// values it finds, so whatever was set beforehand acts as the default. The boxes share one helper,
// which gives them the same owner and caption.
uint32_t soundEnabled = 1;

namespace {

constexpr char kCaption[] = "Kestrel";
constexpr char kSettingsKey[] = "Software\\Kestrel2003";
constexpr char kKeysKey[] = "Software\\Kestrel2003\\Key";

int box(const char* text, platform::Icon icon) { return platform::messageBox(mainWindow, text, kCaption, icon); }

}  // namespace

void loadSettings() {
    uint32_t value;
    // The two keys are handled independently: if this one cannot be opened, the bindings below are
    // still tried.
    if (platform::SettingsKey* key = platform::openSettingsKey(kSettingsKey, false)) {
        // The cast keeps the low 16 bits, which loses nothing for values written by saveSettings,
        // as frameSkip is itself that narrow.
        if (platform::readNumber(key, "FrameSkip", value)) frameSkip = static_cast<uint16_t>(value);
        if (platform::readNumber(key, "Sound", value)) soundEnabled = value;
        if (platform::readNumber(key, "Clip", value)) clipEnabled = static_cast<uint8_t>(value);
        platform::closeSettingsKey(key);
    }
    if (platform::SettingsKey* key = platform::openSettingsKey(kKeysKey, false)) {
        // The KeyNames texts double as value names in the store, so renaming one would orphan the
        // binding saved under the old name.
        for (int i = 0; i < kBindingCount; ++i)
            if (platform::readNumber(key, KeyNames[i], value)) keyBindings[i] = value;
        platform::closeSettingsKey(key);
    }
}

void saveSettings() {
    if (platform::SettingsKey* key = platform::openSettingsKey(kSettingsKey, true)) {
        platform::writeNumber(key, "FrameSkip", frameSkip);
        platform::writeNumber(key, "Sound", soundEnabled);
        platform::writeNumber(key, "Clip", clipEnabled);
        platform::closeSettingsKey(key);
    }
    if (platform::SettingsKey* key = platform::openSettingsKey(kKeysKey, true)) {
        for (int i = 0; i < kBindingCount; ++i) platform::writeNumber(key, KeyNames[i], keyBindings[i]);
        platform::closeSettingsKey(key);
    }
}

// The text is shown as it stands, not used as a format, so a percent sign needs no doubling.
int showWarning(const char* text) { return box(text, platform::Icon::Warning); }

// The core's texts arrive formatted and cut already.
void showErrorText(const char* text) { box(text, platform::Icon::Error); }

int showInfo(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return box(text, platform::Icon::Information);
}

void showVersion() { showInfo("Kestrel v%s\nA portable NES emulator", KESTREL_VERSION); }

// Sizes are held in units of 16KB for PRG and 8KB for CHR: prgUnits 2 and chrUnits 1 show as 32KB
// and 8KB.
void showProperties() {
    auto yesNo = [](uint8_t flag) { return flag ? "Yes" : "No"; };
    showInfo("Mapper\t%d\nPRG ROM\t%dKB\nCHR ROM\t%dKB\nMirroring\t%s\nSRAM\t\t%s\n4 Screen\t%s\nTrainer\t\t%s",
             mapperNumber, prgUnits * 16, chrUnits * 8, verticalMirroring ? "V" : "H", yesNo(batteryFlag),
             yesNo(fourScreenFlag), yesNo(trainerFlag));
}

}  // namespace kestrel::frontend
