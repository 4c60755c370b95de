/*
 * Builds, evaluates and compares keyframe curves, and converts them to and from JSON. The
 * constructor and AddKey keep keys_ sorted by time, which evaluation relies on for its range and
 * its binary search. Evaluate first folds a time outside the range back into it as the wrap mode
 * asks, then EvaluateInside interpolates between the two surrounding keys. FromJson gathers keys
 * and wrap modes in locals and validates them before it builds a curve.
 */
#include "platform/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/assets/Json.h"

// Keys may arrive in any order. The stable sort leaves keys of equal time in the order given, so
// two keys at one time can form a jump.
AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times would divide by zero, so the slope becomes 0; Evaluate then returns the first
    // key's value.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0;
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
    // upper_bound places the new key after those of equal time, matching the order the stable sort
    // gives.
    auto it =
        std::upper_bound(keys_.begin(), keys_.end(), key.time, [](float t, const Keyframe& k) { return t < k.time; });
    keys_.insert(it, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty() || std::isnan(time)) return 0;
    const float first = keys_.front().time, last = keys_.back().time;
    const float length = last - first;
    // The wrapping below divides by length, so it must be positive. Keys that all share one time
    // act as a constant.
    if (keys_.size() == 1 || !(length > 0)) return keys_.front().value;
    // Both ends count as inside the range, so a looping curve gives the last key's value at
    // exactly the last time, not the first key's.
    CurveWrapMode mode = time < first ? preWrap_ : time > last ? postWrap_ : CurveWrapMode::Clamp;
    if (mode == CurveWrapMode::Loop || mode == CurveWrapMode::PingPong) {
        // An infinite offset would turn the remainder into NaN, so the nearer end value is used.
        if (!std::isfinite(time)) return time < first ? keys_.front().value : keys_.back().value;
        double offset = static_cast<double>(time) - first;
        if (mode == CurveWrapMode::Loop) {
            // With keys from 1 to 3, time 6 has offset 5 and r = 5 - 2 * 2 = 1, so the curve is
            // read at 2. Using floor keeps r from going negative before the first key: time 0 has
            // offset -1 and also gives r = 1.
            double r = offset - std::floor(offset / length) * length;
            time = first + static_cast<float>(r);
        } else {
            double period = 2.0 * length;
            double r = offset - std::floor(offset / period) * period;
            // The second half of each period runs backwards. With keys from 1 to 3, time 4.5 gives
            // r = 3.5 and 2 - |3.5 - 2| = 0.5, so the curve is read at 1.5.
            time = first + static_cast<float>(length - std::fabs(r - length));
        }
    }
    return EvaluateInside(time);
}

float AnimationCurve::EvaluateInside(float time) const {
    // After these two tests the time lies strictly between the end keys, so the search finds a key
    // that has one before it and is not end().
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    auto it = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *it;
    const Keyframe& a = *(it - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float t = (time - a.time) / dt;
    // Infinite tangents make a step.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    float t2 = t * t, t3 = t2 * t;
    // Hermite weights: h00 and h01 blend the two values and sum to 1, while h10 and h11 weigh the
    // tangents. Tangents are slopes per unit of time, so they are scaled by dt to fit t in 0..1.
    float h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// Compares exactly, with no tolerance, so a NaN in a key makes even a curve and its copy unequal.
bool AnimationCurve::operator==(const AnimationCurve& other) const {
    if (preWrap_ != other.preWrap_ || postWrap_ != other.postWrap_ || keys_.size() != other.keys_.size()) return false;
    for (size_t i = 0; i < keys_.size(); ++i) {
        const Keyframe &a = keys_[i], &b = other.keys_[i];
        if (a.time != b.time || a.value != b.value || a.inTangent != b.inTangent || a.outTangent != b.outTangent)
            return false;
    }
    return true;
}

namespace {
// Indexed by the enum's value, so the order must follow CurveWrapMode, and the 0..2 limits in this
// file must change with it.
const char* const kWrapNames[] = {"Clamp", "Loop", "PingPong"};

// An absent field is a success that leaves `out` at its default; false means the field is present
// but unusable.
bool ReadNumber(const Json& obj, const char* key, float& out, std::string* error) {
    if (!obj.contains(key)) return true;
    const Json& v = obj[key];
    if (JsonReader::IsFloat(v)) {
        out = v.get<float>();
        return true;
    }
    // Steps are authored as "Infinity" / "-Infinity" tangents.
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s == "Infinity" || s == "-Infinity") {
            out = s[0] == '-' ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
            return true;
        }
    }
    if (error) *error = std::string("curve key field '") + key + "' must be a number";
    return false;
}

// Takes a mode by name or by its number, 0 to 2.
bool ReadWrap(const Json& obj, const char* key, CurveWrapMode& out, std::string* error) {
    if (!obj.contains(key)) return true;
    const Json& v = obj[key];
    if (v.is_string() && CurveWrapModeFromName(v.get_ref<const std::string&>(), out)) return true;
    if (v.is_number_integer()) {
        int i = v.get<int>();
        if (i >= 0 && i <= 2) {
            out = static_cast<CurveWrapMode>(i);
            return true;
        }
    }
    if (error) *error = std::string("curve field '") + key + "' must be \"Clamp\", \"Loop\" or \"PingPong\"";
    return false;
}

// JSON has no literal for infinity or NaN. Infinity is written as the string ReadNumber accepts,
// and NaN becomes 0.
Json NumberJson(float v) {
    if (std::isinf(v)) return v > 0 ? Json("Infinity") : Json("-Infinity");
    if (std::isnan(v)) return Json(0);
    return Json(v);
}
}  // namespace

const char* CurveWrapModeName(CurveWrapMode mode) {
    int i = static_cast<int>(mode);
    return i >= 0 && i <= 2 ? kWrapNames[i] : "Clamp";
}

bool CurveWrapModeFromName(const std::string& name, CurveWrapMode& out) {
    for (int i = 0; i <= 2; ++i)
        if (name == kWrapNames[i]) {
            out = static_cast<CurveWrapMode>(i);
            return true;
        }
    return false;
}

bool AnimationCurve::FromJson(const Json& json, AnimationCurve& out, std::string* error) {
    const Json* keys = &json;
    CurveWrapMode pre = CurveWrapMode::Clamp, post = CurveWrapMode::Clamp;
    if (json.is_object()) {
        if (!json.contains("keys")) {
            if (error) *error = "curve needs a 'keys' list";
            return false;
        }
        keys = &json["keys"];
        if (!ReadWrap(json, "preWrapMode", pre, error) || !ReadWrap(json, "postWrapMode", post, error)) return false;
    }
    if (!keys->is_array()) {
        if (error) *error = "curve keys must be a list";
        return false;
    }
    std::vector<Keyframe> frames;
    frames.reserve(keys->size());
    for (const Json& k : *keys) {
        Keyframe f;
        if (k.is_array()) {  // [time, value, inTangent, outTangent], the tangents optional
            if (k.size() < 2 || k.size() > 4) {
                if (error) *error = "a curve key list must hold 2 to 4 numbers";
                return false;
            }
            // In list order. A short list leaves the rest at 0: [0, 1, 2] sets inTangent to 2 and
            // outTangent to 0.
            float* fields[] = {&f.time, &f.value, &f.inTangent, &f.outTangent};
            for (size_t i = 0; i < k.size(); ++i) {
                if (!JsonReader::IsFloat(k[i])) {
                    if (error) *error = "a curve key list must hold finite numbers";
                    return false;
                }
                *fields[i] = k[i].get<float>();
            }
        } else if (k.is_object()) {
            if (!ReadNumber(k, "time", f.time, error) || !ReadNumber(k, "value", f.value, error) ||
                !ReadNumber(k, "inTangent", f.inTangent, error) || !ReadNumber(k, "outTangent", f.outTangent, error))
                return false;
        } else {
            if (error) *error = "a curve key must be an object or a list of numbers";
            return false;
        }
        // ReadNumber lets "Infinity" through for every field, but an infinite time would break the
        // range arithmetic in Evaluate.
        if (!std::isfinite(f.time)) {
            if (error) *error = "a curve key's time must be finite";
            return false;
        }
        frames.push_back(f);
    }
    // The constructor sorts the keys, so they can be authored in any order.
    AnimationCurve curve(std::move(frames));
    curve.preWrap_ = pre;
    curve.postWrap_ = post;
    out = std::move(curve);
    return true;
}

Json AnimationCurve::ToJson() const {
    Json keys = Json::array();
    for (const Keyframe& k : keys_)
        keys.push_back({{"time", NumberJson(k.time)},
                        {"value", NumberJson(k.value)},
                        {"inTangent", NumberJson(k.inTangent)},
                        {"outTangent", NumberJson(k.outTangent)}});
    Json j = Json::object();
    j["keys"] = std::move(keys);
    j["preWrapMode"] = CurveWrapModeName(preWrap_);
    j["postWrapMode"] = CurveWrapModeName(postWrap_);
    return j;
}
