#pragma once
// Writes plain records as compact JSON text: an object per record, fields in the order they
// are written, enumerations as their numbers, strings quoted, no spaces.
//
//   JsonWriter w;
//   w.BeginObject().Key("itemType").Enum(ItemType::PlayerSkin).Key("itemKey").String("7").EndObject();
//   w.Text()  ->  {"itemType":11,"itemKey":"7"}
//
// JsonCodec<T> joins a type to the writer and to a quiet reader (no log lines, no exceptions):
// ToJsonText / FromJsonText turn values of int, float, bool, string, vectors of those and any
// record with its own JsonCodec into text and back. Reading reports failure (text that does not
// parse, or JSON of another shape) and leaves the value untouched; the caller uses its default.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/Json.h"

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& Int(int64_t value);
    // The shortest text that reads back as the same float; NaN and infinities become null.
    JsonWriter& Float(float value);
    JsonWriter& Double(double value);
    JsonWriter& Bool(bool value);
    // Invalid UTF-8 bytes are written as U+FFFD so that the text always parses again.
    JsonWriter& String(std::string_view value);
    JsonWriter& Null();
    template <class E>
    JsonWriter& Enum(E value) {
        return Int(static_cast<int64_t>(value));
    }

    const std::string& Text() const { return out_; }
    void Clear();

private:
    void BeforeValue();
    void AppendString(std::string_view value);
    std::string out_;
    std::vector<bool> hasItems_;  // one per open object or array
    bool afterKey_ = false;
};

// Quiet typed reads of one field of a JSON object: false (out untouched) when `obj` is not an
// object, the field is absent or of another type, or an integer does not fit.
namespace JsonFields {
bool Get(const Json& obj, const char* key, int32_t& out);
bool Get(const Json& obj, const char* key, float& out);
bool Get(const Json& obj, const char* key, bool& out);
bool Get(const Json& obj, const char* key, std::string& out);
// The field when it is present and an array.
const Json* Array(const Json& obj, const char* key);
}  // namespace JsonFields

template <class T>
struct JsonCodec;

template <>
struct JsonCodec<int32_t> {
    static void Write(JsonWriter& w, int32_t v) { w.Int(v); }
    static bool Read(const Json& j, int32_t& out);
};
template <>
struct JsonCodec<float> {
    static void Write(JsonWriter& w, float v) { w.Float(v); }
    static bool Read(const Json& j, float& out);
};
template <>
struct JsonCodec<bool> {
    static void Write(JsonWriter& w, bool v) { w.Bool(v); }
    static bool Read(const Json& j, bool& out);
};
template <>
struct JsonCodec<std::string> {
    static void Write(JsonWriter& w, const std::string& v) { w.String(v); }
    static bool Read(const Json& j, std::string& out);
};
template <class T>
struct JsonCodec<std::vector<T>> {
    static void Write(JsonWriter& w, const std::vector<T>& v) {
        w.BeginArray();
        for (const T& item : v) JsonCodec<T>::Write(w, item);
        w.EndArray();
    }
    static bool Read(const Json& j, std::vector<T>& out) {
        if (!j.is_array()) return false;
        std::vector<T> items;
        items.reserve(j.size());
        for (const Json& e : j) {
            T item{};
            if (!JsonCodec<T>::Read(e, item)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
};

template <class T>
std::string ToJsonText(const T& value) {
    JsonWriter w;
    JsonCodec<T>::Write(w, value);
    return w.Text();
}

template <class T>
bool FromJsonText(std::string_view text, T& out) {
    Json json;
    if (!ParseJson(text, json)) return false;
    return JsonCodec<T>::Read(json, out);
}
