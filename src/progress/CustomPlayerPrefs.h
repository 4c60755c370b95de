#pragma once
// The game's layer over the key/value store: how each kind of value is encoded in the
// store's three entry types. This is the save format:
//
//   flag        integer 1 (true) or 0 (false); read with the default 1010, which means "no
//               entry"; any integer other than 1 reads as false
//   integer     integer;  float  float;  string  string
//   date        string: the date's 64-bit binary form (DateTime.h) in signed decimal text
//   structured  string: the value's JSON text (JsonWriter.h)
//   enumeration integer: the enumeration's number
//
// A stored date or JSON text that does not parse (or JSON of another shape) reads as the
// caller's default with one warning, and is left as it is until the value next changes.
// The store commits every write at once; `saveImmediately` additionally asks it to flush.
#include <string>

#include "platform/assets/JsonWriter.h"
#include "platform/core/Log.h"
#include "platform/storage/KeyValueStore.h"
#include "progress/DateTime.h"

class CustomPlayerPrefs {
public:
    CustomPlayerPrefs() = delete;

    static inline const std::string DefaultStringValue;
    static constexpr bool DEFAULT_BOOL = false;
    static constexpr int BOOL_TRUE_INT_VALUE = 1;
    static constexpr int BOOL_UNDEF_INT_VALUE = 1010;
    static constexpr int DEFAULT_INT_VALUE = 0;
    static constexpr float DEFAULT_FLOAT_VALUE = 0.0f;
    static constexpr int TRUE_INT_VALUE = 1;
    static constexpr int FALSE_INT_VALUE = 0;

    static void SetBool(const std::string& key, bool value, bool saveImmediately = false);
    static void SetInt(const std::string& key, int value, bool saveImmediately = false);
    static void SetFloat(const std::string& key, float value, bool saveImmediately = false);
    static void SetString(const std::string& key, const std::string& value, bool saveImmediately = false);
    static void SetDate(const std::string& key, const DateTime& value, bool saveImmediately = false);

    static bool GetBool(const std::string& key) { return GetBool(key, DEFAULT_BOOL); }
    static bool GetBool(const std::string& key, bool defaultValue);
    static int GetInt(const std::string& key) { return GetInt(key, DEFAULT_INT_VALUE); }
    static int GetInt(const std::string& key, int defaultValue);
    static float GetFloat(const std::string& key) { return GetFloat(key, DEFAULT_FLOAT_VALUE); }
    static float GetFloat(const std::string& key, float defaultValue);
    static std::string GetString(const std::string& key) { return GetString(key, DefaultStringValue); }
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static DateTime GetDate(const std::string& key, const DateTime& defaultValue);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    static void Save();

    template <class T>
    static void SetEnumValue(const std::string& key, T value, bool saveImmediately = false) {
        SetInt(key, static_cast<int>(value), saveImmediately);
    }
    template <class T>
    static T GetEnumValue(const std::string& key, T defaultValue) {
        return static_cast<T>(GetInt(key, static_cast<int>(defaultValue)));
    }

    // The structured value under `key`: false when there is no entry or it is empty; false
    // with one warning when its text is not JSON of T's shape. `out` is untouched then.
    template <class T>
    static bool TryGetJson(const std::string& key, T& out) {
        std::string text = GetString(key, DefaultStringValue);
        if (text.empty()) return false;
        T value{};
        if (!FromJsonText(text, value)) {
            WarnUnreadable(key, "JSON value");
            return false;
        }
        out = std::move(value);
        return true;
    }

    // Several writes saved as one: everything the game writes while a Transaction is alive
    // reaches the save file together when the outermost one ends, or not at all (a kill in
    // between keeps none of it). A decided result (a win's level, coins and skin prize; a skip;
    // a purchase's payment and item) is written inside one.
    //
    //   {
    //       CustomPlayerPrefs::Transaction tx;
    //       stats->AddCoins(reward, "");
    //       stats->CurrentLevelNumber().Set(next);
    //   }
    using Transaction = StoreTransaction;

    // One warning about a stored text that does not decode.
    static void WarnUnreadable(const std::string& key, const char* what);

private:
    static KeyValueStore& Store() { return Storage::Current(); }
};
