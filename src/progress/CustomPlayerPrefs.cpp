/*
 * Encodes typed values into the current key/value store and reads them back, falling back to the
 * caller's default. Flags and dates pass through the integer and string functions, so mistyped
 * entries are handled in GetInt, GetFloat and GetString alone. Each of these asks for its own type
 * first, then whether there is an entry at all, and only then reports the mismatch through
 * WarnMistyped. Reading never rewrites the entry itself; at most it adds a copy under a second
 * key.
 */
#include "progress/CustomPlayerPrefs.h"

#include <cmath>
#include <cstdint>
#include <set>

#include "platform/core/StaticState.h"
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

// A missing entry and one that GetInt cannot convert both arrive as BOOL_UNDEF_INT_VALUE, so
// DecodeFlag can tell them from a stored 0 and apply defaultValue.
bool CustomPlayerPrefs::GetBool(const std::string& key, bool defaultValue) {
    return PrefsEncoding::DecodeFlag(GetInt(key, BOOL_UNDEF_INT_VALUE), defaultValue);
}

namespace {
const char* TypeName(StoreEntryType type) {
    switch (type) {
        case StoreEntryType::Int:
            return "an integer";
        case StoreEntryType::Float:
            return "a float";
        case StoreEntryType::String:
            return "a string";
    }
    return "an unknown entry";
}

// Whole decimal text ("750", "-3") within the 32-bit range.
bool ParseInt(const std::string& text, int32_t& out) {
    // Eleven characters hold the longest 32-bit number, "-2147483648", and keep the 64-bit sum
    // below from overflowing.
    if (text.empty() || text.size() > 11) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits.
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    // The sign is applied in 64 bits, before the range check: "-2147483648" passes, though
    // 2147483648 without the sign is refused.
    if (text[0] == '-') v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// An entry of another type than the key's encoding: not what this layer wrote. Converted
// when that loses nothing (a float 6.0 as the integer 6, the text "750" as 750), with a
// warning; otherwise the default is used and the entry is kept under "<key>.unreadable", so
// that the next write to the key does not destroy it unseen.
void WarnMistyped(const std::string& key, StoreEntryType type, const char* wanted, bool converted) {
    // The initialiser runs once, so the reset handler is registered once; it empties the set, and
    // keys can warn again after a reset.
    static std::set<std::string>* warned = [] {
        static std::set<std::string> keys;
        StaticState::OnReset([] { keys.clear(); });
        return &keys;
    }();
    if (!warned->insert(key).second) return;  // once per key and run
    if (converted) {
        Log::Warning("The stored value under '" + key + "' is " + TypeName(type) + ", not " + wanted +
                     "; it is read as its " + wanted + " value");
        return;
    }
    KeyValueStore& store = Storage::Current();
    std::string aside = key + ".unreadable";
    // An earlier copy is kept, so the first unreadable value under a key is the one that survives.
    // The copy has the entry's own type, so that nothing is lost in it.
    if (!store.HasKey(aside)) {
        StoreEntryType t = type;
        int32_t i;
        float f;
        std::string text;
        if (t == StoreEntryType::Int && store.TryGetInt(key, i))
            store.SetInt(aside, i);
        else if (t == StoreEntryType::Float && store.TryGetFloat(key, f))
            store.SetFloat(aside, f);
        else if (store.TryGetString(key, text))
            store.SetString(aside, text);
    }
    Log::Warning("The stored value under '" + key + "' is " + TypeName(type) + ", not " + wanted +
                 "; using the default, the stored value is kept under '" + aside + "'");
}
}  // namespace

int CustomPlayerPrefs::GetInt(const std::string& key, int defaultValue) {
    KeyValueStore& store = Store();
    int32_t value;
    if (store.TryGetInt(key, value)) return value;
    StoreEntryType type;
    // No entry of any type is the normal first-run case and gives the default without a warning.
    if (!store.TryGetType(key, type)) return defaultValue;
    float f;
    std::string text;
    bool converted = false;
    // The upper bound is exclusive because 2147483648.0f is exactly 2^31, one past the largest
    // int32_t, and casting it would be undefined. 6.0 becomes 6, while 6.5 fails the floor test.
    if (store.TryGetFloat(key, f) && std::isfinite(f) && f == std::floor(f) && f >= -2147483648.0f &&
        f < 2147483648.0f) {
        value = static_cast<int32_t>(f);
        converted = true;
    } else if (store.TryGetString(key, text) && ParseInt(text, value)) {
        converted = true;
    }
    WarnMistyped(key, type, "an integer", converted);
    return converted ? value : defaultValue;
}

float CustomPlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
    KeyValueStore& store = Store();
    float value;
    if (store.TryGetFloat(key, value)) return value;
    StoreEntryType type;
    if (!store.TryGetType(key, type)) return defaultValue;
    int32_t i;
    // Up to 2^24 a float holds every integer exactly; 16777217 would silently become 16777216, so
    // larger values count as unreadable. Widening to double first keeps the absolute value of
    // INT32_MIN representable.
    bool converted = store.TryGetInt(key, i) && std::fabs(static_cast<double>(i)) <= 16777216.0;
    if (converted) value = static_cast<float>(i);
    WarnMistyped(key, type, "a float", converted);
    return converted ? value : defaultValue;
}

std::string CustomPlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    KeyValueStore& store = Store();
    std::string value;
    if (store.TryGetString(key, value)) return value;
    StoreEntryType type;
    if (!store.TryGetType(key, type)) return defaultValue;
    // Numbers are not turned into text: the entry is set aside and the default returned.
    WarnMistyped(key, type, "a string", false);
    return defaultValue;
}

DateTime CustomPlayerPrefs::GetDate(const std::string& key, const DateTime& defaultValue) {
    std::string text = GetString(key, DefaultStringValue);
    // Empty text gives the default without a warning; only text that fails to decode is logged.
    if (text.empty()) return defaultValue;
    DateTime date;
    if (!PrefsEncoding::TryDecodeDate(text, date)) {
        WarnUnreadable(key, "date");
        return defaultValue;
    }
    return date;
}

bool CustomPlayerPrefs::HasKey(const std::string& key) { return Store().HasKey(key); }

// Deletions flush at once, while the setters flush only on request. A copy under
// "<key>.unreadable" is not removed with its key.
void CustomPlayerPrefs::DeleteKey(const std::string& key) {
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
