#pragma once
// A designer keyframe curve: keys of time, value and in/out tangents, evaluated with cubic
// Hermite interpolation. Before the first and after the last key the curve holds the end
// value (clamp) unless its wrap modes say to repeat (loop) or to go back and forth (ping-pong)
// over the keys' time range. An empty curve evaluates to 0; a single key is a constant.
//
// JSON form (what designers author in content/):
//   {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 1}, ...],
//    "preWrapMode": "Clamp", "postWrapMode": "Loop"}
// or just the list of keys. Absent fields of a key are 0; wrap modes default to "Clamp".
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

enum class CurveWrapMode { Clamp = 0, Loop = 1, PingPong = 2 };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    void AddKey(const Keyframe& key);  // keeps the keys sorted by time
    const std::vector<Keyframe>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }
    bool Empty() const { return keys_.empty(); }

    CurveWrapMode PreWrapMode() const { return preWrap_; }
    CurveWrapMode PostWrapMode() const { return postWrap_; }
    void SetPreWrapMode(CurveWrapMode mode) { preWrap_ = mode; }
    void SetPostWrapMode(CurveWrapMode mode) { postWrap_ = mode; }

    // Reads the JSON form; on failure returns false, leaves `out` untouched and describes the
    // fault in `error`.
    static bool FromJson(const nlohmann::json& json, AnimationCurve& out, std::string* error = nullptr);
    nlohmann::json ToJson() const;

    bool operator==(const AnimationCurve& other) const;

private:
    float EvaluateInside(float time) const;

    std::vector<Keyframe> keys_;
    CurveWrapMode preWrap_ = CurveWrapMode::Clamp;
    CurveWrapMode postWrap_ = CurveWrapMode::Clamp;
};

const char* CurveWrapModeName(CurveWrapMode mode);
bool CurveWrapModeFromName(const std::string& name, CurveWrapMode& out);
