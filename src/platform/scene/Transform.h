#pragma once
// Position, rotation and scale of a scene object relative to its parent; the object tree.
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Object.h"

class GameObject;
class RectTransform;

class Transform : public Object {
public:
    explicit Transform(GameObject* owner) : gameObject_(owner) {}

    GameObject* GetGameObject() const { return gameObject_; }

    // Local space.
    const Vector3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vector3& p);
    const Quaternion& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quaternion& q);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);  // one change, not two
    Vector3 LocalEulerAngles() const { return Quat::EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quat::Euler(e)); }
    const Vector3& LocalScale() const { return localScale_; }
    void SetLocalScale(const Vector3& s);
    void SetLocalScale(float s) { SetLocalScale(Vector3(s)); }

    // World space.
    Vector3 Position() const;
    void SetPosition(const Vector3& p);
    Quaternion Rotation() const;
    void SetRotation(const Quaternion& q);
    Vector3 EulerAngles() const { return Quat::EulerAngles(Rotation()); }
    void SetEulerAngles(const Vector3& e) { SetRotation(Quat::Euler(e)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
    // World scale as a vector (exact without rotated, non-uniformly scaled parents).
    Vector3 LossyScale() const;

    Vector3 Right() const { return Rotation() * Vec3::Right; }
    Vector3 Up() const { return Rotation() * Vec3::Up; }
    Vector3 Forward() const { return Rotation() * Vec3::Forward; }

    const Matrix4& LocalToWorldMatrix() const;
    Matrix4 WorldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return Rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const;
    Vector3 TransformVector(const Vector3& v) const;

    void Translate(const Vector3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const Vector3& eulerDegrees);  // about the local axes
    void LookAt(const Vector3& worldTarget, const Vector3& up = Vec3::Up);

    // Hierarchy.
    Transform* Parent() const { return parent_; }
    // Keeps the world placement when `worldPositionStays`, else the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return children_; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(ChildCount() > 0 ? 1 << 30 : 0); }
    // Finds a descendant by a path of names separated by '/'.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* Root();

    // Bumped whenever this transform's world placement may have changed.
    uint32_t Version() const { return version_; }

    // The object's RectTransform, or null (cached: the UI's per-frame passes read it per node).
    RectTransform* UiRect() const { return uiRect_; }
    // Raised by every change the UI layout depends on: a UI object's activity, parent or
    // sibling order, a rectangle's anchors, pivot, size or anchored position, a layout group.
    // The UI lays out again only after it moved on (UiSystem::LayoutNow). Moving, turning or
    // scaling a UI object through its Transform (an animation, a tween) changes no layout: a
    // rectangle adopts where its transform was put, and its children are placed in its rectangle,
    // not by its pose.
    static uint64_t UiLayoutChanges() { return uiLayoutChanges_; }
    static void MarkUiLayoutChanged() { ++uiLayoutChanges_; }
    // Of those, the changes a rectangle's size depends on (anchors, size, parent, a canvas's
    // size): RectTransform keeps its size until they move on.
    static uint64_t UiSizeChanges() { return uiSizeChanges_; }
    static void MarkUiSizeChanged() {
        ++uiSizeChanges_;
        ++uiLayoutChanges_;
    }

private:
    friend class GameObject;
    friend class Scene;
    friend class RectTransform;
    void MarkDirty();
    void DetachFromParent();
    const Matrix4& WorldToLocal() const;  // kept until this transform or an ancestor changes

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4 world_{1.0f};
    mutable Quaternion worldRotation_{1, 0, 0, 0};  // with a parent: the world rotation when clean
    mutable bool dirty_ = true;
    mutable Matrix4 worldInverse_{1.0f};
    mutable bool inverseDirty_ = true;
    mutable Vector3 lossyScale_{1, 1, 1};  // likewise the world scale
    mutable bool rotationDirty_ = true;
    mutable bool scaleDirty_ = true;
    uint32_t version_ = 0;
    RectTransform* uiRect_ = nullptr;
    static uint64_t uiLayoutChanges_;
    static uint64_t uiSizeChanges_;
};
