/*
 * Parses JSON text into a document and reads typed fields out of it with error lines that name the
 * source and the field. ParseJson feeds the library's DOM builder through CapturingSax, which
 * keeps the parser's message. The Read overloads of JsonReader share one pattern: Field looks the
 * key up, a missing key gives false in silence, and a value of the wrong kind goes through Error,
 * which logs and counts it. A caller can thus preset defaults, read over them and look at the
 * error count afterwards.
 */
#include "platform/assets/Json.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/core/Log.h"

namespace {
// Builds the document like nlohmann's own DOM parser and keeps the error text.
class CapturingSax {
public:
    // The false turns exceptions off in the DOM builder; failures come back as return values
    // instead.
    explicit CapturingSax(Json& root) : dom_(root, false) {}
    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const std::string& s) { return dom_.number_float(v, s); }
    bool string(std::string& v) { return dom_.string(v); }
    bool binary(Json::binary_t& v) { return dom_.binary(v); }
    bool start_object(std::size_t n) { return dom_.start_object(n); }
    bool key(std::string& v) { return dom_.key(v); }
    bool end_object() { return dom_.end_object(); }
    bool start_array(std::size_t n) { return dom_.start_array(n); }
    bool end_array() { return dom_.end_array(); }
    // A template because the parser hands over more than one exception class, such as syntax
    // errors and numbers out of range. Returning false stops the parse.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        error = ex.what();
        return false;
    }
    std::string error;

private:
    // This type lives in the library's internal `detail` namespace, so an upgrade of nlohmann/json
    // may change its constructor or callbacks.
    nlohmann::detail::json_sax_dom_parser<Json> dom_;
};
}  // namespace

// Builds into a local document, so `out` keeps its old value on failure. The final true asks for
// strict parsing: text after the document, as in "{} x", is an error.
bool ParseJson(std::string_view text, Json& out, std::string* error) {
    Json root;
    CapturingSax sax(root);
    bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::json::input_format_t::json, true);
    if (!ok || root.is_discarded()) {
        if (error) *error = sax.error.empty() ? "not valid JSON" : sax.error;
        return false;
    }
    out = std::move(root);
    return true;
}

// The pointer leads into `obj` and holds only while that is neither changed nor destroyed. Null
// stands for both a missing key and an `obj` that is not an object, and neither is logged.
const Json* JsonReader::Field(const Json& obj, const char* key) const {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    return &*it;
}

void JsonReader::Error(const std::string& field, const std::string& what) {
    ++errors_;
    Log::Error(source_ + ": field '" + field + "' " + what);
}

bool JsonReader::Read(const Json& obj, const char* key, double& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (!v->is_number()) {
        Error(key, "must be a number");
        return false;
    }
    double d = v->get<double>();
    if (!std::isfinite(d)) {
        Error(key, "must be a finite number");
        return false;
    }
    out = d;
    return true;
}

// The test is made in double, where a value such as 1e39 is still finite although it exceeds the
// largest float, about 3.4e38. Vectors, colours and float lists use it on their elements before
// converting them.
bool JsonReader::IsFloat(const Json& v) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Nine significant digits are enough to tell any two floats apart, and %g drops trailing zeros:
// bounds 0 and 1.5 give "between 0 and 1.5".
std::string JsonReader::Range(double min, double max) {
    auto text = [](double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", v);
        return std::string(buf);
    };
    return "between " + text(min) + " and " + text(max);
}

// Reads through the double overload, so the size can be checked before the cast; casting a double
// beyond the float range is undefined. That overload has already logged its own failures, hence
// the plain return.
bool JsonReader::Read(const Json& obj, const char* key, float& out) {
    double d = out;
    if (!Read(obj, key, d)) return false;
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        Error(key, "is too large for a float");
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

// Both bounds are included. The value goes into a local first, so `out` is unchanged when the
// range check fails.
bool JsonReader::Read(const Json& obj, const char* key, float& out, float min, float max) {
    float v = out;
    if (!Read(obj, key, v)) return false;
    // The negated form also refuses when a bound is NaN, which `v < min || v > max` would let
    // through.
    if (!(v >= min && v <= max)) {
        Error(key, "must be " + Range(min, max));
        return false;
    }
    out = v;
    return true;
}

// The unranged overload checks the type and the 32-bit range first, so a failure gives one error
// line, not two.
bool JsonReader::Read(const Json& obj, const char* key, int& out, int min, int max) {
    int v = out;
    if (!Read(obj, key, v)) return false;
    if (v < min || v > max) {
        Error(key, "must be " + Range(min, max));
        return false;
    }
    out = v;
    return true;
}

bool JsonReader::Read(const Json& obj, const char* key, int& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    // Goes by how the number is written: 3 is accepted, 3.0 is stored as a floating-point value
    // and refused.
    if (!v->is_number_integer()) {
        Error(key, "must be a whole number");
        return false;
    }
    // Compared as 64 bits before narrowing, so 3000000000 is reported as out of range and does not
    // wrap to a negative int.
    int64_t i = v->get<int64_t>();
    if (i < INT32_MIN || i > INT32_MAX) {
        Error(key, "is out of the 32-bit range");
        return false;
    }
    out = static_cast<int>(i);
    return true;
}

// The numbers 0 and 1 are not taken for false and true.
bool JsonReader::Read(const Json& obj, const char* key, bool& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (!v->is_boolean()) {
        Error(key, "must be true or false");
        return false;
    }
    out = v->get<bool>();
    return true;
}

bool JsonReader::Read(const Json& obj, const char* key, std::string& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (!v->is_string()) {
        Error(key, "must be a string");
        return false;
    }
    out = v->get<std::string>();
    return true;
}

// Logs nothing, so the caller has to report a false result. All three elements are checked before
// `out` is written; a bad third one leaves it whole.
bool JsonReader::ToVector3(const Json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (int i = 0; i < 3; ++i)
        if (!IsFloat(v[i])) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

bool JsonReader::Read(const Json& obj, const char* key, Vector3& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (!ToVector3(*v, out)) {
        Error(key, "must be a list of three numbers");
        return false;
    }
    return true;
}

bool JsonReader::Read(const Json& obj, const char* key, Vector2& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    // The order matters: the kind and size tests guard the indexing, because reading past the end
    // of a const Json array is undefined.
    if (!v->is_array() || v->size() != 2 || !IsFloat((*v)[0]) || !IsFloat((*v)[1])) {
        Error(key, "must be a list of two numbers");
        return false;
    }
    out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    return true;
}

// Takes a hex string or a list of three or four numbers. With three the alpha becomes 1, so [1,
// 0.5, 0] gives (1, 0.5, 0, 1). Components are not limited to 0..1. A bad string, a wrong length
// and a bad element all fall through to the one error at the end.
bool JsonReader::Read(const Json& obj, const char* key, Color& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (v->is_string()) {
        if (Color::FromHex(v->get_ref<const std::string&>().c_str(), out)) return true;
    } else if (v->is_array() && (v->size() == 3 || v->size() == 4)) {
        bool ok = true;
        for (const auto& c : *v) ok = ok && IsFloat(c);
        if (ok) {
            out = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>(),
                   v->size() == 4 ? (*v)[3].get<float>() : 1.0f};
            return true;
        }
    }
    Error(key, "must be a colour (\"#rrggbb\" or [r, g, b, a])");
    return false;
}

// null is a valid value here and clears the reference, unlike a missing key, which leaves `out`
// alone. Whether the template exists is not checked.
bool JsonReader::Read(const Json& obj, const char* key, TemplateRef& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (v->is_null()) {
        out = TemplateRef();
        return true;
    }
    if (!v->is_string()) {
        Error(key, "must be a template name");
        return false;
    }
    out = TemplateRef(v->get<std::string>());
    return true;
}

bool JsonReader::Read(const Json& obj, const char* key, std::vector<TemplateRef>& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (!v->is_array()) {
        Error(key, "must be a list of template names");
        return false;
    }
    // Filled apart from `out`, so a bad entry halfway does not leave a partial list. A null entry
    // becomes an empty reference and keeps its place: ["A", null, "B"] gives three elements.
    std::vector<TemplateRef> list;
    for (const auto& e : *v) {
        if (e.is_null())
            list.emplace_back();
        else if (e.is_string())
            list.emplace_back(e.get<std::string>());
        else {
            Error(key, "must be a list of template names");
            return false;
        }
    }
    out = std::move(list);
    return true;
}

// Checks all elements before clearing `out`, so one bad element keeps the old list. An empty array
// is valid and empties it.
bool JsonReader::Read(const Json& obj, const char* key, std::vector<std::string>& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    bool ok = v->is_array();
    if (ok)
        for (const auto& e : *v) ok = ok && e.is_string();
    if (!ok) {
        Error(key, "must be a list of strings");
        return false;
    }
    out.clear();
    for (const auto& e : *v) out.push_back(e.get<std::string>());
    return true;
}

bool JsonReader::Read(const Json& obj, const char* key, std::vector<int>& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    // In the loop the type test must come before get<int64_t>, which throws on a value such as a
    // string.
    bool ok = v->is_array();
    if (ok)
        for (const auto& e : *v)
            ok = ok && e.is_number_integer() && e.get<int64_t>() >= INT32_MIN && e.get<int64_t>() <= INT32_MAX;
    if (!ok) {
        Error(key, "must be a list of whole numbers");
        return false;
    }
    out.clear();
    for (const auto& e : *v) out.push_back(e.get<int>());
    return true;
}

// Whole numbers are accepted as well; IsFloat turns away elements too large for a float.
bool JsonReader::Read(const Json& obj, const char* key, std::vector<float>& out) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    bool ok = v->is_array();
    if (ok)
        for (const auto& e : *v) ok = ok && IsFloat(e);
    if (!ok) {
        Error(key, "must be a list of numbers");
        return false;
    }
    out.clear();
    for (const auto& e : *v) out.push_back(e.get<float>());
    return true;
}

// A name yields its index in `names`, matched exactly: with {"Low", "High"}, "High" gives 1. A
// number is passed on without comparing it with the size of `names`, so 7 gives 7 and the caller
// must cope with values outside the list.
bool JsonReader::ReadEnumValue(const Json& obj, const char* key, int& out, const std::vector<std::string>& names) {
    const Json* v = Field(obj, key);
    if (!v) return false;
    if (v->is_number_integer() && v->get<int64_t>() >= INT32_MIN && v->get<int64_t>() <= INT32_MAX) {
        out = v->get<int>();
        return true;
    }
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == s) {
                out = static_cast<int>(i);
                return true;
            }
    }
    Error(key, "must be one of the enumeration's names or numbers");
    return false;
}
