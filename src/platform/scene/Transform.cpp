#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

uint64_t Transform::uiLayoutChanges_ = 0;
uint64_t Transform::uiSizeChanges_ = 0;

void Transform::MarkDirty() {
    dirty_ = true;
    inverseDirty_ = true;
    rotationDirty_ = true;
    scaleDirty_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q) {
    localPosition_ = p;
    localRotation_ = glm::normalize(q);
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

namespace {
// translate(p) * rotate(q) * scale(s), built directly: the same numbers as the three products.
Matrix4 LocalMatrix(const Vector3& p, const Quaternion& q, const Vector3& s) {
    Matrix4 m = glm::mat4_cast(q);
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vector4(p, 1.0f);
    return m;
}

// parent * local for affine matrices (bottom row 0 0 0 1): the terms the full product adds as
// zeros are left out, so the result is the same.
Matrix4 AffineProduct(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int j = 0; j < 3; ++j) r[j] = a[0] * b[j][0] + a[1] * b[j][1] + a[2] * b[j][2];
    r[3] = a[0] * b[3][0] + a[1] * b[3][1] + a[2] * b[3][2] + a[3];
    for (int j = 0; j < 3; ++j) r[j][3] = 0.0f;
    r[3][3] = 1.0f;
    return r;
}
}  // namespace

const Matrix4& Transform::LocalToWorldMatrix() const {
    if (dirty_) {
        Matrix4 local = LocalMatrix(localPosition_, localRotation_, localScale_);
        world_ = parent_ ? AffineProduct(parent_->LocalToWorldMatrix(), local) : local;
        dirty_ = false;
    }
    return world_;
}

const Matrix4& Transform::WorldToLocal() const {
    if (inverseDirty_) {
        worldInverse_ = glm::inverse(LocalToWorldMatrix());
        inverseDirty_ = false;
    }
    return worldInverse_;
}

Matrix4 Transform::WorldToLocalMatrix() const { return WorldToLocal(); }

Vector3 Transform::Position() const { return Vector3(LocalToWorldMatrix()[3]); }

void Transform::SetPosition(const Vector3& p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::Rotation() const {
    if (!parent_) return localRotation_;
    // Kept until this transform or an ancestor changes (MarkDirty), like the matrix.
    if (rotationDirty_) {
        worldRotation_ = glm::normalize(parent_->Rotation() * localRotation_);
        rotationDirty_ = false;
    }
    return worldRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
    SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    // As SetPosition then SetRotation (neither reads what the other sets), marked dirty once.
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
    MarkDirty();
}

Vector3 Transform::LossyScale() const {
    if (!parent_) return localScale_;
    if (scaleDirty_) {
        lossyScale_ = parent_->LossyScale() * localScale_;
        scaleDirty_ = false;
    }
    return lossyScale_;
}

Vector3 Transform::TransformPoint(const Vector3& p) const { return Vector3(LocalToWorldMatrix() * Vector4(p, 1.0f)); }

Vector3 Transform::InverseTransformPoint(const Vector3& p) const { return Vector3(WorldToLocal() * Vector4(p, 1.0f)); }

Vector3 Transform::InverseTransformDirection(const Vector3& d) const { return glm::inverse(Rotation()) * d; }

Vector3 Transform::TransformVector(const Vector3& v) const { return Vector3(LocalToWorldMatrix() * Vector4(v, 0.0f)); }

void Transform::Rotate(const Vector3& e) { SetLocalRotation(localRotation_ * Quat::Euler(e)); }

void Transform::LookAt(const Vector3& target, const Vector3& up) {
    Vector3 d = target - Position();
    if (Vec::SqrMagnitude(d) < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, up));
}

void Transform::DetachFromParent() {
    if (!parent_) return;
    // A child is listed once; searched from the end, where the child added last (the one most
    // often taken away again, as the fragment pool does) is found at once.
    auto& siblings = parent_->children_;
    const auto at = std::find(siblings.rbegin(), siblings.rend(), this);
    if (at != siblings.rend()) siblings.erase(std::next(at).base());
    parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // The world pose is only needed to keep it.
    Vector3 p(0), s(1);
    Quaternion r(1, 0, 0, 0);
    if (worldPositionStays) {
        p = Position();
        r = Rotation();
        s = LossyScale();
    }
    bool wasActive = gameObject_->ActiveInHierarchy();
    if (uiRect_) MarkUiSizeChanged();
    DetachFromParent();
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        Vector3 ps = parent ? parent->LossyScale() : Vector3(1);
        localScale_ = Vector3(ps.x != 0 ? s.x / ps.x : s.x, ps.y != 0 ? s.y / ps.y : s.y, ps.z != 0 ? s.z / ps.z : s.z);
        localRotation_ = parent ? glm::normalize(glm::inverse(parent->Rotation()) * r) : r;
        MarkDirty();
        localPosition_ = parent ? parent->InverseTransformPoint(p) : p;
    }
    MarkDirty();
    // An object switched off itself was inactive and stays so, and so does all below it: only
    // an object that is on, or was active, can change.
    if (gameObject_->ActiveSelf() || wasActive) gameObject_->OnHierarchyActiveMaybeChanged(wasActive);
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? children_[index] : nullptr;
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    if (uiRect_) ++uiLayoutChanges_;
    auto& s = parent_->children_;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

Transform* Transform::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (Transform* c : children_) {
        if (c->gameObject_->Name() != head) continue;
        if (slash == std::string::npos) return c;
        if (Transform* found = c->Find(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}
