/*
 * Implements scalar, colour, vector, quaternion, plane and box helpers. The vector and quaternion
 * code builds on Mathf for clamping and wrapping, and the Quat functions on Vec::Normalized, whose
 * exact zero result they test to detect an unusable direction. Several functions answer degenerate
 * input with a fixed fallback instead of dividing by zero, and clamp cosines or sines that
 * rounding may have pushed past 1 before taking the inverse.
 */
#include "platform/math/Math.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::FromHex(const char* text, Color& out) {
    if (!text || text[0] != '#') return false;
    size_t n = std::strlen(text + 1);
    if (n != 6 && n != 8) return false;
    // Alpha starts at 255, so a six-digit colour is opaque.
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < n / 2; ++i) {
        char part[3] = {text[1 + i * 2], text[2 + i * 2], 0};
        char* end = nullptr;
        v[i] = static_cast<unsigned>(std::strtoul(part, &end, 16));
        // strtoul leaves `end` at the first character it cannot use, so a pair such as "0g" is
        // refused before `out` is touched.
        if (*end != 0) return false;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

namespace Mathf {
float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
int Clamp(int value, int min, int max) { return value < min ? min : (value > max ? max : value); }
float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a falling range: from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75. An empty
// range gives 0.
float InverseLerp(float a, float b, float value) { return a != b ? Clamp01((value - a) / (b - a)) : 0.0f; }
float Repeat(float t, float length) {
    if (length <= 0) return 0;
    // floor makes negative input wrap upwards: -30 over 360 gives -30 + 360 = 330. The clamp
    // catches rounding, and a tiny negative t can come back as `length` itself.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
float PingPong(float t, float length) {
    if (length <= 0) return 0;
    t = Repeat(t, length * 2.0f);
    // With length 2, t = 3 stays 3 within the period of 4 and gives 2 - |3 - 2| = 1.
    return length - std::fabs(t - length);
}
bool Approximately(float a, float b) {
    // The tolerance is relative, a millionth of the larger magnitude, so 1000 and 1000.0005 match
    // but 0 and 1e-7 do not. The Epsilon term lets two zeros pass the strict comparison.
    return std::fabs(b - a) < std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), Epsilon * 8);
}
float MoveTowards(float current, float target, float maxDelta) {
    // Landing on the target prevents overshoot: from 2 to 10 in steps of 3 gives 5, 8, then 10.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}
float Sign(float f) { return f >= 0 ? 1.0f : -1.0f; }
// The shortest signed turn, above -180 and up to 180: from 350 to 10 it is 20, from 10 to 350 it
// is -20.
float DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
}  // namespace Mathf

namespace Vec {
Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
float Magnitude(const Vector3& v) { return std::sqrt(glm::dot(v, v)); }
float SqrMagnitude(const Vector3& v) { return glm::dot(v, v); }
Vector3 Normalized(const Vector3& v) {
    float m = Magnitude(v);
    return m > 1e-5f ? v / m : Vector3(0);
}
float Distance(const Vector3& a, const Vector3& b) { return Magnitude(a - b); }
// Needs a unit normal, since nothing here divides by its length.
Vector3 Reflect(const Vector3& d, const Vector3& n) { return d - 2.0f * glm::dot(d, n) * n; }
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& n) {
    float sqr = glm::dot(n, n);
    if (sqr < 1e-12f) return v;
    // Dividing by the squared length lets the normal have any length.
    return v - n * (glm::dot(v, n) / sqr);
}
float Angle(const Vector3& from, const Vector3& to) {
    float denom = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN.
    float c = Mathf::Clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    float angle = Angle(from, to);
    // Positive when turning `from` to `to` is a positive rotation about `axis`, so
    // SignedAngle(forward, right, up) is +90, matching AngleAxis.
    float s = Mathf::Sign(glm::dot(axis, glm::cross(from, to)));
    // Sign(0) is 1, so when the cross product is exactly zero, opposite vectors give +180.
    return angle * s;
}
bool Approximately(const Vector3& a, const Vector3& b, float eps) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}
}  // namespace Vec

namespace Quat {
Quaternion AngleAxis(float degrees, const Vector3& axis) {
    Vector3 n = Vec::Normalized(axis);
    if (n == Vector3(0)) return Identity;
    return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}
Quaternion Euler(float x, float y, float z) {
    return AngleAxis(y, Vec3::Up) * AngleAxis(x, Vec3::Right) * AngleAxis(z, Vec3::Forward);
}
Vector3 EulerAngles(const Quaternion& q) {
    // Decompose R = Ry * Rx * Rz.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Column-major: m[col][row]. Row 1 of R is (.., .., ..) with R[1][2] = -sin(x).
    float sx = -m[2][1];
    sx = Mathf::Clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Near x = 90 or -90 degrees, cos(x) approaches 0 and y and z turn about the same axis. The
    // other branch therefore fixes z at 0 and gives the whole turn to y.
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) { return Mathf::Repeat(deg, 360.0f); };
    return {wrap(x * Mathf::Rad2Deg), wrap(y * Mathf::Rad2Deg), wrap(z * Mathf::Rad2Deg)};
}
Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
    Vector3 f = Vec::Normalized(forward);
    if (f == Vector3(0)) return Identity;
    Vector3 r = glm::cross(up, f);
    // With `up` parallel to `forward`, or zero, the cross product vanishes, so +x stands in for
    // up, then +z if forward lies along x.
    if (Vec::SqrMagnitude(r) < 1e-10f) r = glm::cross(Vector3(1, 0, 0), f);
    if (Vec::SqrMagnitude(r) < 1e-10f) r = glm::cross(Vector3(0, 0, 1), f);
    r = Vec::Normalized(r);
    // The order matters: f x r makes r, u, f a proper rotation, while r x f would mirror it.
    Vector3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: images of +x, +y, +z
    return glm::normalize(glm::quat_cast(m));
}
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) { return glm::slerp(a, b, Mathf::Clamp01(t)); }
Quaternion Inverse(const Quaternion& q) { return glm::inverse(q); }
float Angle(const Quaternion& a, const Quaternion& b) {
    // q and -q are the same rotation, so the sign of the dot product is ignored.
    float d = std::fabs(glm::dot(a, b));
    return d > 1.0f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
}
}  // namespace Quat

Plane::Plane(const Vector3& inNormal, const Vector3& inPoint) {
    normal = Vec::Normalized(inNormal);
    distance = -glm::dot(normal, inPoint);
}

bool Plane::Set3Points(const Vector3& a, const Vector3& b, const Vector3& c) {
    Vector3 n = glm::cross(b - a, c - a);
    if (Vec::SqrMagnitude(n) < 1e-14f) return false;
    normal = Vec::Normalized(n);
    distance = -glm::dot(normal, a);
    return true;
}

bool Plane::Raycast(const Vector3& origin, const Vector3& direction, float& enter) const {
    float vdot = glm::dot(direction, normal);
    // Solves n·(origin + enter * direction) + distance = 0. From height 5 straight down to the
    // plane y = 0, vdot is -1 and ndot is -5, so enter = 5. It is a true distance only for a unit
    // direction; an origin on the plane gives 0 and false.
    float ndot = -glm::dot(origin, normal) - distance;
    if (std::fabs(vdot) < 1e-12f) {
        enter = 0;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0;
}

void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
    extents = (max - min) * 0.5f;
    center = min + extents;
}
// Grows the current box, so a default Bounds always keeps the origin inside. Start from a first
// point to avoid that.
void Bounds::Encapsulate(const Vector3& p) { SetMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
void Bounds::Encapsulate(const Bounds& b) {
    // Two opposite corners are enough for an axis-aligned box.
    Encapsulate(b.center - b.extents);
    Encapsulate(b.center + b.extents);
}
bool Bounds::Contains(const Vector3& p) const {
    Vector3 mn = Min(), mx = Max();
    return p.x >= mn.x && p.y >= mn.y && p.z >= mn.z && p.x <= mx.x && p.y <= mx.y && p.z <= mx.z;
}
bool Bounds::Intersects(const Bounds& b) const {
    Vector3 a0 = Min(), a1 = Max(), b0 = b.Min(), b1 = b.Max();
    // Boxes that merely touch count as intersecting.
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}
Vector3 Bounds::ClosestPoint(const Vector3& p) const { return glm::clamp(p, Min(), Max()); }
