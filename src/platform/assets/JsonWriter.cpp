/*
 * Builds JSON text in one growing string, and reads parsed values back into typed variables
 * without logging. Keys and values pass through BeforeValue, which uses one flag per open
 * container and one for a key just written to decide whether a comma is due. The caller must pair
 * each Begin with its End and follow each key with a value, since nesting is not checked. For
 * reading, the JsonFields functions look up a field and hand it to the codec of its type, which
 * tests kind and range before it assigns.
 */
#include "platform/assets/JsonWriter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/core/Trace.h"

// For {"a":1,"b":2} the first key finds its container's flag false and sets it, the 1 follows a
// key and adds nothing, and the second key finds the flag true and writes the comma. At the top
// level the stack is empty, so nothing is written.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasItems_.empty()) {
        if (hasItems_.back()) out_.push_back(',');
        hasItems_.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_.push_back('{');
    // Pushed after BeforeValue, so that the comma before the brace is decided by the enclosing
    // container and not by this new one.
    hasItems_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    out_.push_back('}');
    // Popping an empty vector is undefined, so an End without a Begin leaves the stack alone.
    if (!hasItems_.empty()) hasItems_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_.push_back('[');
    hasItems_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    out_.push_back(']');
    if (!hasItems_.empty()) hasItems_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    AppendString(key);
    out_.push_back(':');
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
    BeforeValue();
    // The longest value, -9223372036854775808, takes 20 characters and the terminator.
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
    out_ += buf;
    return *this;
}

JsonWriter& JsonWriter::Float(float value) {
    // Tested before BeforeValue, because Null calls it too and a second call would add a stray
    // comma.
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    char buf[32];
    // Nine significant digits are enough to tell any two floats apart, so the last try reads back
    // exactly. 1.5 prints as "2" with one digit, fails the comparison, and stops at two digits
    // with "1.5".
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    out_ += buf;
    return *this;
}

JsonWriter& JsonWriter::Double(double value) {
    if (!std::isfinite(value)) return Null();
    BeforeValue();
    AppendJsonNumber(out_, value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

namespace {
// Length of the valid UTF-8 sequence at s[i], or 0.
size_t Utf8Length(std::string_view s, size_t i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and F5 and above would exceed U+10FFFF, so none
    // of them is taken as a lead byte.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4, cp = c & 0x07;
    else
        return 0;
    // A sequence cut off by the end of the string is invalid; this also keeps the loop below
    // inside the view.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Well-formed bits can still hold a forbidden value: E0 80 80 decodes to 0, an overlong form,
    // and ED A0 80 to the surrogate D800.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}
}  // namespace

void JsonWriter::AppendString(std::string_view value) {
    out_.push_back('"');
    for (size_t i = 0; i < value.size();) {
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 0x80) {
            size_t n = Utf8Length(value, i);
            // Only one byte is passed over, so valid text right after a bad byte is kept. A lone
            // E2 82 at the end gives two replacements, one for each byte.
            if (n == 0) {
                out_ += "\\ufffd";
                ++i;
            } else {
                out_.append(value.data() + i, n);
                i += n;
            }
            continue;
        }
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            case '\b':
                out_ += "\\b";
                break;
            case '\f':
                out_ += "\\f";
                break;
            default:
                if (c < 0x20) {
                    char tmp[8];
                    std::snprintf(tmp, sizeof tmp, "\\u%04x", c);
                    out_ += tmp;
                } else {
                    out_.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out_.push_back('"');
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    AppendString(value);
    return *this;
}

void JsonWriter::Clear() {
    out_.clear();
    hasItems_.clear();
    afterKey_ = false;
}

namespace JsonFields {
namespace {
// The result points into `obj`, so it must not outlive it or a change to it.
const Json* Field(const Json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
}  // namespace

bool Get(const Json& obj, const char* key, int32_t& out) {
    const Json* f = Field(obj, key);
    return f && JsonCodec<int32_t>::Read(*f, out);
}
bool Get(const Json& obj, const char* key, float& out) {
    const Json* f = Field(obj, key);
    return f && JsonCodec<float>::Read(*f, out);
}
bool Get(const Json& obj, const char* key, bool& out) {
    const Json* f = Field(obj, key);
    return f && JsonCodec<bool>::Read(*f, out);
}
bool Get(const Json& obj, const char* key, std::string& out) {
    const Json* f = Field(obj, key);
    return f && JsonCodec<std::string>::Read(*f, out);
}
const Json* Array(const Json& obj, const char* key) {
    const Json* f = Field(obj, key);
    return f && f->is_array() ? f : nullptr;
}
}  // namespace JsonFields

bool JsonCodec<int32_t>::Read(const Json& j, int32_t& out) {
    // Unsigned values are tested first because is_number_integer also accepts them:
    // 18446744073709551615 read as int64_t would become -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        uint64_t v = j.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    // Floating-point numbers are refused even when whole, so 3.0 does not read as 3.
    if (!j.is_number_integer()) return false;
    int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// An infinity does not survive a round trip: it is written as null and comes back as NaN.
bool JsonCodec<float>::Read(const Json& j, float& out) {
    if (j.is_null()) {  // how the writer stores NaN and infinities
        out = std::numeric_limits<float>::quiet_NaN();
        return true;
    }
    if (!JsonReader::IsFloat(j)) return false;
    out = static_cast<float>(j.get<double>());
    return true;
}

bool JsonCodec<bool>::Read(const Json& j, bool& out) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

bool JsonCodec<std::string>::Read(const Json& j, std::string& out) {
    // The library's get throws on another kind of value, so the test comes first.
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}
