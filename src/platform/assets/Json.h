#pragma once
// JSON without exceptions: parsing reports failure with a message, and JsonReader reads typed
// fields, reporting a field of the wrong type with the file and the field's name.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/math/Math.h"
#include "platform/scene/Template.h"

using Json = nlohmann::json;

// Parses `text`; on failure returns false and describes the fault in `error`.
bool ParseJson(std::string_view text, Json& out, std::string* error = nullptr);

class JsonReader {
public:
    explicit JsonReader(std::string source) : source_(std::move(source)) {}

    // Each Read leaves `out` untouched when the field is absent (returns false, no message)
    // or of the wrong type (returns false and logs one error naming the file and field).
    // Numbers read into floats must be finite as floats (1e300 is refused, not infinity).
    bool Read(const Json& obj, const char* key, float& out);
    // The same, and the value must lie in [min, max] ("must be between min and max").
    bool Read(const Json& obj, const char* key, float& out, float min, float max);
    bool Read(const Json& obj, const char* key, int& out, int min, int max);
    bool Read(const Json& obj, const char* key, double& out);
    bool Read(const Json& obj, const char* key, int& out);
    bool Read(const Json& obj, const char* key, bool& out);
    bool Read(const Json& obj, const char* key, std::string& out);
    bool Read(const Json& obj, const char* key, Vector3& out);
    bool Read(const Json& obj, const char* key, Vector2& out);
    bool Read(const Json& obj, const char* key, Color& out);        // "#rrggbb[aa]" or [r, g, b(, a)]
    bool Read(const Json& obj, const char* key, TemplateRef& out);  // a name, "" or null = empty
    bool Read(const Json& obj, const char* key, std::vector<TemplateRef>& out);
    bool Read(const Json& obj, const char* key, std::vector<std::string>& out);
    bool Read(const Json& obj, const char* key, std::vector<int>& out);
    bool Read(const Json& obj, const char* key, std::vector<float>& out);
    // The value of an enumeration: its number, or one of `names` (index = value).
    template <class E>
    bool ReadEnum(const Json& obj, const char* key, E& out, const std::vector<std::string>& names = {}) {
        int v = static_cast<int>(out);
        if (!ReadEnumValue(obj, key, v, names)) return false;
        out = static_cast<E>(v);
        return true;
    }
    bool ReadEnumValue(const Json& obj, const char* key, int& out, const std::vector<std::string>& names);
    // Reads a JSON value at obj[key] as a vector3 from [x, y, z], each finite as a float.
    static bool ToVector3(const Json& v, Vector3& out);
    // A JSON number that is finite once it is a float.
    static bool IsFloat(const Json& v);
    // "between 0 and 10" for messages, in the shortest form that reads back.
    static std::string Range(double min, double max);

    // Logs "<source>: field '<field>' <what>" as an error and counts it.
    void Error(const std::string& field, const std::string& what);
    int Errors() const { return errors_; }
    const std::string& Source() const { return source_; }

private:
    const Json* Field(const Json& obj, const char* key) const;
    std::string source_;
    int errors_ = 0;
};
