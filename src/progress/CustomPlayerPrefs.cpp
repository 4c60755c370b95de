/*
 * Reads and writes typed values in the current key/value store, reducing flags and dates to its
 * integer and string entries. Setters end in one of three basic writes, which alone handle
 * saveImmediately, so derived setters just pass the flag on. Getters turn a missing or unreadable
 * entry into the caller's default.
 */
#include "progress/CustomPlayerPrefs.h"

#include "progress/PrefsEncoding.h"

void CustomPlayerPrefs::SetBool(const std::string& key, bool value, bool saveImmediately) {
    SetInt(key, value ? TRUE_INT_VALUE : FALSE_INT_VALUE, saveImmediately);
}

void CustomPlayerPrefs::SetInt(const std::string& key, int value, bool saveImmediately) {
    Store().SetInt(key, value);
    if (saveImmediately) Save();
}

void CustomPlayerPrefs::SetFloat(const std::string& key, float value, bool saveImmediately) {
    Store().SetFloat(key, value);
    if (saveImmediately) Save();
}

void CustomPlayerPrefs::SetString(const std::string& key, const std::string& value, bool saveImmediately) {
    Store().SetString(key, value);
    if (saveImmediately) Save();
}

void CustomPlayerPrefs::SetDate(const std::string& key, const DateTime& value, bool saveImmediately) {
    SetString(key, PrefsEncoding::EncodeDate(value), saveImmediately);
}

bool CustomPlayerPrefs::GetBool(const std::string& key, bool defaultValue) {
    // The marker 1010 stands in for a missing key, so an absent flag gives defaultValue while a
    // stored 0 stays false even when the default is true.
    return PrefsEncoding::DecodeFlag(GetInt(key, BOOL_UNDEF_INT_VALUE), defaultValue);
}

int CustomPlayerPrefs::GetInt(const std::string& key, int defaultValue) { return Store().GetInt(key, defaultValue); }

float CustomPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}

std::string CustomPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}

DateTime CustomPlayerPrefs::GetDate(const std::string& key, const DateTime& defaultValue) {
    std::string text = GetString(key, DefaultStringValue);
    // An empty string counts as no entry, so it gives the default without a warning.
    if (text.empty()) return defaultValue;
    DateTime date;
    if (!PrefsEncoding::TryDecodeDate(text, date)) {
        WarnUnreadable(key, "date");
        return defaultValue;
    }
    return date;
}

bool CustomPlayerPrefs::HasKey(const std::string& key) { return Store().HasKey(key); }

void CustomPlayerPrefs::DeleteKey(const std::string& key) {
    // Deletions flush at once, unlike the setters, which wait for saveImmediately or a later Save.
    Store().DeleteKey(key);
    Save();
}

void CustomPlayerPrefs::DeleteAll() {
    Store().DeleteAll();
    Save();
}

void CustomPlayerPrefs::Save() { Store().Save(); }

void CustomPlayerPrefs::WarnUnreadable(const std::string& key, const char* what) {
    Log::Warning("The stored " + std::string(what) + " under '" + key +
                 "' cannot be read; using the default until it next changes");
}
