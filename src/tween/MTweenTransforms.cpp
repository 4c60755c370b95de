/*
 * Writes blended positions and rotations to a transform, and computes the two rotation blends. The
 * Euler path blends the angle triples as plain vectors and converts the result to a quaternion
 * last, while the default path converts first and blends quaternions.
 */
#include "tween/MTweenTransforms.h"

#include <cmath>

void TweenTransform::WritePosition(Transform* t, int space, const Vector3& p) {
    if (!t) return;
    // A space value that is neither Local nor World writes nothing.
    if (space == TweenSpace::Local)
        t->SetLocalPosition(p);
    else if (space == TweenSpace::World)
        t->SetPosition(p);
}

void TweenTransform::WriteRotation(Transform* t, int space, const Quaternion& q) {
    if (!t) return;
    if (space == TweenSpace::Local)
        t->SetLocalRotation(q);
    else if (space == TweenSpace::World)
        t->SetRotation(q);
}

Vector3 TweenRotation::EulerBlend(const Vector3& a, const Vector3& b, float t) {
    t = Mathf::Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return Vec::LerpUnclamped(a, b, t);
    Vector3 ua = a / la, ub = b / lb;
    float theta = std::acos(Mathf::Clamp(glm::dot(ua, ub), -1.0f, 1.0f));
    float s = std::sin(theta);
    // Parallel or opposite triples have no common plane to turn in.
    if (s < 1e-5f) return Vec::LerpUnclamped(a, b, t);
    // Sine weights turn the direction evenly while the length blends separately. From (90,0,0) to
    // (0,90,0) at t = 0.5, the direction is (0.707,0.707,0) and the length 90, giving about
    // (63.6,63.6,0), not the linear (45,45,0).
    Vector3 dir = (std::sin((1 - t) * theta) * ua + std::sin(t * theta) * ub) / s;
    return Vec::Normalized(dir) * Mathf::LerpUnclamped(la, lb, t);
}

Quaternion TweenRotation::EulerRotation(const Vector3& a, const Vector3& b, float t) {
    return Quat::Euler(EulerBlend(a, b, t));
}

Quaternion TweenRotation::DefaultRotation(const Vector3& a, const Vector3& b, float t) {
    Quaternion qa = Quat::Euler(a), qb = Quat::Euler(b);
    if (glm::dot(qa, qb) < 0) qb = -qb;  // the shorter of the two paths
    Quaternion q(qa.w + (qb.w - qa.w) * t, qa.x + (qb.x - qa.x) * t, qa.y + (qb.y - qa.y) * t,
                 qa.z + (qb.z - qa.z) * t);
    float len = glm::length(q);
    return len > 1e-8f ? q / len : qa;
}
