// settings_store.h: 32-bit numbers under key paths ("Software\Kestrel2003"), kept with
// QSettings in the user's configuration folder (the key path's parts become groups).
#pragma once
#include <cstdint>
#include <string>

namespace kestrel::platform {

struct SettingsKey;

// Null when the store cannot be read (or, with `create`, cannot be written).
SettingsKey* openSettingsKey(const std::string& path, bool create);
void closeSettingsKey(SettingsKey* key);
// False when the value is missing or is not a number that fits in 32 bits.
bool readNumber(SettingsKey* key, const std::string& name, uint32_t& value);
void writeNumber(SettingsKey* key, const std::string& name, uint32_t value);
std::string settingsFile();

}  // namespace kestrel::platform
