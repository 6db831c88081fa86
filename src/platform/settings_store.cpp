// settings_store.cpp: key paths on QSettings groups in Kestrel/Kestrel.conf of the user's
// configuration folder.
#include "platform/settings_store.h"

#include <QSettings>
#include <QString>
#include <cstdint>

namespace kestrel::platform {

// Keeps 32-bit numbers in an INI file, with one QSettings object per open key and the key path as
// its current group. openSettingsKey hands out a heap object that closeSettingsKey must end, since
// that call syncs the changes and frees it. Reads and writes accept a null key.
struct SettingsKey {
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, "Kestrel", "Kestrel"};
};

SettingsKey* openSettingsKey(const std::string& path, bool create) {
    auto* key = new SettingsKey;
    if (key->settings.status() != QSettings::NoError || (create && !key->settings.isWritable())) {
        delete key;
        return nullptr;
    }
    // QSettings separates groups with '/', so Software\Kestrel2003 becomes group Kestrel2003
    // inside Software.
    key->settings.beginGroup(QString::fromStdString(path).replace('\\', '/'));
    return key;
}

void closeSettingsKey(SettingsKey* key) {
    if (!key) return;
    key->settings.endGroup();
    key->settings.sync();
    delete key;
}

bool readNumber(SettingsKey* key, const std::string& name, uint32_t& value) {
    if (!key) return false;
    QVariant stored = key->settings.value(QString::fromStdString(name));
    if (!stored.isValid()) return false;
    bool ok = false;
    // Parsing in 64 bits leaves room for the range check: "-1" is stored as 4294967295, while
    // "4294967296" is refused and `value` stays untouched.
    qlonglong number = stored.toString().trimmed().toLongLong(&ok);
    // A number is 32 bits: negative values are taken as their two's complement.
    if (!ok || number < INT32_MIN || number > UINT32_MAX) return false;
    value = static_cast<uint32_t>(number);
    return true;
}

void writeNumber(SettingsKey* key, const std::string& name, uint32_t value) {
    if (key) key->settings.setValue(QString::fromStdString(name), static_cast<qulonglong>(value));
}

std::string settingsFile() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, "Kestrel", "Kestrel").fileName().toStdString();
}

}  // namespace kestrel::platform
