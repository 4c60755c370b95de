#pragma once
// Math on glm with the world's conventions: left-handed, +x right, +y up, +z forward; angles in
// degrees at the API; Euler(x, y, z) applies z, then x, then y (q = qy * qx * qz).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

namespace Vec3 {
inline constexpr Vector3 Zero{0, 0, 0};
inline constexpr Vector3 One{1, 1, 1};
inline constexpr Vector3 Right{1, 0, 0};
inline constexpr Vector3 Up{0, 1, 0};
inline constexpr Vector3 Forward{0, 0, 1};
}  // namespace Vec3

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;
    static Color Lerp(const Color& a, const Color& b, float t);
    // From "#rrggbb" or "#rrggbbaa"; false (and `out` untouched) when the text is not a colour.
    static bool FromHex(const char* text, Color& out);
};

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
inline constexpr float Epsilon = 1.17549435e-38f;

float Clamp(float value, float min, float max);
int Clamp(int value, int min, int max);
float Clamp01(float value);
float Lerp(float a, float b, float t);  // t clamped to 0..1
float LerpUnclamped(float a, float b, float t);
float InverseLerp(float a, float b, float value);
float Repeat(float t, float length);
float PingPong(float t, float length);
bool Approximately(float a, float b);
float MoveTowards(float current, float target, float maxDelta);
float Sign(float f);  // 1 for zero and positive, -1 for negative
float DeltaAngle(float current, float target);
float SmoothStep(float from, float to, float t);
}  // namespace Mathf

namespace Vec {
Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped
Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);
// Unit vector, or zero for a (nearly) zero vector: never NaN.
Vector3 Normalized(const Vector3& v);
float Magnitude(const Vector3& v);
float SqrMagnitude(const Vector3& v);
float Distance(const Vector3& a, const Vector3& b);
Vector3 Reflect(const Vector3& direction, const Vector3& normal);
Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
// Signed angle in degrees from `from` to `to` about `axis` (left-handed: clockwise seen from the axis tip).
float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);
float Angle(const Vector3& from, const Vector3& to);
bool Approximately(const Vector3& a, const Vector3& b, float eps = 1e-5f);
}  // namespace Vec

namespace Quat {
inline const Quaternion Identity{1, 0, 0, 0};
// Rotation of `degrees` about `axis` (clockwise when the axis points at the viewer).
Quaternion AngleAxis(float degrees, const Vector3& axis);
Quaternion Euler(float x, float y, float z);
inline Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }
// Euler angles in degrees (0..360) that Euler() maps back to the same rotation.
Vector3 EulerAngles(const Quaternion& q);
// Rotation that turns +z to `forward` with +y as close to `up` as possible.
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vec3::Up);
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
Quaternion Inverse(const Quaternion& q);
float Angle(const Quaternion& a, const Quaternion& b);
}  // namespace Quat

// A plane n·p + d = 0 with a unit normal.
struct Plane {
    Vector3 normal{0, 1, 0};
    float distance = 0;
    Plane() = default;
    Plane(const Vector3& inNormal, const Vector3& inPoint);
    Plane(const Vector3& inNormal, float d) : normal(Vec::Normalized(inNormal)), distance(d) {}
    // The plane through three points (clockwise seen from the normal's side); false when they
    // are collinear, and the plane is left as it was.
    bool Set3Points(const Vector3& a, const Vector3& b, const Vector3& c);
    float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
    bool GetSide(const Vector3& p) const { return GetDistanceToPoint(p) > 0; }
    // Distance along the ray to the plane; false when parallel or behind.
    bool Raycast(const Vector3& origin, const Vector3& direction, float& enter) const;
    Vector3 ClosestPointOnPlane(const Vector3& p) const { return p - normal * GetDistanceToPoint(p); }
};

// Axis-aligned box by centre and half extents.
struct Bounds {
    Vector3 center{0, 0, 0};
    Vector3 extents{0, 0, 0};
    Bounds() = default;
    Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
    Vector3 Size() const { return extents * 2.0f; }
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    void SetMinMax(const Vector3& min, const Vector3& max);
    void Encapsulate(const Vector3& p);
    void Encapsulate(const Bounds& b);
    bool Contains(const Vector3& p) const;
    bool Intersects(const Bounds& b) const;
    Vector3 ClosestPoint(const Vector3& p) const;
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    Rect() = default;
    Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 Size() const { return {width, height}; }
    bool Contains(const Vector2& p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};
