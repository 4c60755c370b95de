#pragma once
// Observable values bound to one key of the store: made with (key, default) they read the
// key once (writing nothing); every accepted set stores the new value first, then writes it
// to the key with the key's encoding (CustomPlayerPrefs.h), then notifies the subscribers.
//
//   IntPrefsReactiveProperty coins("coins_count", 100);
//   coins.Set(240);                        // writes 240 under coins_count, then notifies
//   coins.Set(240);                        // unchanged: no write, no notification
//   coins.SetValueAndForceNotify(240);     // writes and notifies anyway
#include <string>
#include <utility>

#include "platform/reactive/ReactiveProperty.h"
#include "progress/CustomPlayerPrefs.h"

class IntPrefsReactiveProperty : public ReactiveProperty<int> {
public:
    IntPrefsReactiveProperty(std::string prefsKey, int defaultValue)
        : ReactiveProperty<int>(CustomPlayerPrefs::GetInt(prefsKey, defaultValue)),
          currentPrefsKey(std::move(prefsKey)) {}
    using ReactiveProperty<int>::operator=;
    const std::string& CurrentPrefsKey() const { return currentPrefsKey; }

protected:
    void SetValue(const int& value) override {
        StoreValue(value);
        CustomPlayerPrefs::SetInt(currentPrefsKey, value, false);
    }
    std::string currentPrefsKey;
};

class FloatPrefsReactiveProperty : public ReactiveProperty<float> {
public:
    FloatPrefsReactiveProperty(std::string prefsKey, float defaultValue)
        : ReactiveProperty<float>(CustomPlayerPrefs::GetFloat(prefsKey, defaultValue)),
          currentPrefsKey(std::move(prefsKey)) {}
    using ReactiveProperty<float>::operator=;
    const std::string& CurrentPrefsKey() const { return currentPrefsKey; }

protected:
    void SetValue(const float& value) override {
        StoreValue(value);
        CustomPlayerPrefs::SetFloat(currentPrefsKey, value, false);
    }
    std::string currentPrefsKey;
};

class BoolPrefsReactiveProperty : public ReactiveProperty<bool> {
public:
    BoolPrefsReactiveProperty(std::string prefsKey, bool defaultValue)
        : ReactiveProperty<bool>(CustomPlayerPrefs::GetBool(prefsKey, defaultValue)),
          currentPrefsKey(std::move(prefsKey)) {}
    using ReactiveProperty<bool>::operator=;
    const std::string& CurrentPrefsKey() const { return currentPrefsKey; }

protected:
    void SetValue(const bool& value) override {
        StoreValue(value);
        CustomPlayerPrefs::SetBool(currentPrefsKey, value, false);
    }
    std::string currentPrefsKey;
};

class StringPrefsReactiveProperty : public ReactiveProperty<std::string> {
public:
    StringPrefsReactiveProperty(std::string prefsKey, const std::string& defaultValue)
        : ReactiveProperty<std::string>(CustomPlayerPrefs::GetString(prefsKey, defaultValue)),
          currentPrefsKey(std::move(prefsKey)) {}
    using ReactiveProperty<std::string>::operator=;
    const std::string& CurrentPrefsKey() const { return currentPrefsKey; }

protected:
    void SetValue(const std::string& value) override {
        StoreValue(value);
        CustomPlayerPrefs::SetString(currentPrefsKey, value, false);
    }
    std::string currentPrefsKey;
};

class DateTimePrefsReactiveProperty : public ReactiveProperty<DateTime> {
public:
    DateTimePrefsReactiveProperty(std::string prefsKey, const DateTime& defaultValue)
        : ReactiveProperty<DateTime>(CustomPlayerPrefs::GetDate(prefsKey, defaultValue)),
          currentPrefsKey(std::move(prefsKey)) {}
    using ReactiveProperty<DateTime>::operator=;
    const std::string& CurrentPrefsKey() const { return currentPrefsKey; }

protected:
    void SetValue(const DateTime& value) override {
        StoreValue(value);
        CustomPlayerPrefs::SetDate(currentPrefsKey, value, false);
    }
    std::string currentPrefsKey;
};

// Stored as the enumeration's number in an integer entry.
template <class T>
class EnumPrefsReactiveProperty : public ReactiveProperty<T> {
public:
    EnumPrefsReactiveProperty(std::string prefsKey, T defaultValue)
        : ReactiveProperty<T>(CustomPlayerPrefs::GetEnumValue<T>(prefsKey, defaultValue)),
          currentPrefsKey(std::move(prefsKey)) {}
    using ReactiveProperty<T>::operator=;
    const std::string& CurrentPrefsKey() const { return currentPrefsKey; }

protected:
    void SetValue(const T& value) override {
        this->StoreValue(value);
        CustomPlayerPrefs::SetEnumValue<T>(currentPrefsKey, value, false);
    }
    std::string currentPrefsKey;
};

// A value of any type with a JsonCodec (JsonWriter.h), stored as its JSON text. A value
// changed in place through Edit() is stored and announced by setting it again with forced
// notification:  skipped.Edit().push_back(4); skipped.SetValueAndForceNotify(skipped.Value());
template <class T>
class JsonSerializePrefsReactiveProperty : public ReactiveProperty<T> {
public:
    JsonSerializePrefsReactiveProperty(std::string prefsKey, const T& defaultValue)
        : ReactiveProperty<T>(Deserialize(prefsKey, defaultValue)), currentPrefsKey(std::move(prefsKey)) {}
    using ReactiveProperty<T>::operator=;
    const std::string& CurrentPrefsKey() const { return currentPrefsKey; }

    std::string Serialize() const { return ToJsonText(this->Value()); }
    // The value under `prefsKey`; the default when the entry is absent or empty, or (with one
    // warning) when its text is not JSON of T's shape.
    static T Deserialize(const std::string& prefsKey, const T& defaultValue) {
        T value = defaultValue;
        CustomPlayerPrefs::TryGetJson(prefsKey, value);
        return value;
    }
    T& Edit() { return this->MutableValue(); }

protected:
    void SetValue(const T& value) override {
        if (&value != &this->Value()) this->StoreValue(value);
        CustomPlayerPrefs::SetString(currentPrefsKey, Serialize(), false);
    }
    std::string currentPrefsKey;
};
