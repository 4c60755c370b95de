#pragma once
// A scene object: name, layer, active flag, a transform and an ordered list of components.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

class Scene;

class GameObject : public Object {
public:
    // Creates an object in the current scene, under `parent` when given.
    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // The first active object with that name, or null.
    static GameObject* Find(const std::string& name);

    ~GameObject() override;

    const std::string& Name() const { return name_; }
    // Copied into the name's own storage: a renamed pooled object allocates nothing once its
    // name has had room for the longest name given.
    void SetName(const std::string& name) { name_ = name; }
    void ReserveName(size_t length) { name_.reserve(length); }
    Transform* GetTransform() { return &transform_; }
    const Transform* GetTransform() const { return &transform_; }
    // Slash-separated names from the root, e.g. "Canvas/GameScreen/ShopButton".
    std::string Path() const;

    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    // Sets the layer by its name in the layer table; false (layer unchanged) when unknown.
    bool SetLayer(const std::string& layerName);
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool IsDestroying() const { return destroying_; }

    bool DontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    void SetDontDestroyOnLoad(bool keep) { dontDestroyOnLoad_ = keep; }
    bool HideInHierarchy() const { return hideInHierarchy_; }
    void SetHideInHierarchy(bool hide) { hideInHierarchy_ = hide; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // The first live component of an engine kind (Component::Kind), as T.
    template <class T>
    T* ComponentOfKind(Component::Kind kind) const {
        for (const auto& c : components_)
            if (!c->destroying_ && c->kind_ == kind) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (!c->destroying_)
                if (T* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (!c->destroying_)
                if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.Children())
            if (T* t = child->GetGameObject()->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (Transform* child : transform_.Children())
            child->GetGameObject()->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->GetGameObject()->GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
    // The first component that is not one of the engine's own.
    Component* FirstScriptedComponent() const;

    Scene* GetScene() const { return scene_; }

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene* scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    bool ComputeActive() const;
    // Re-evaluates activeInHierarchy for this subtree and runs enable/disable callbacks.
    void RefreshActive();
    void OnHierarchyActiveMaybeChanged(bool wasActive);

    Scene* scene_;
    std::string name_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    uint8_t skipSteps_ = 0;         // steps none of its components take (Component::skipSteps_ of them all)
    size_t sceneIndex_ = 0;         // in the scene's objects, or past it (objects before it were removed)
    size_t queueIndex_ = SIZE_MAX;  // in the scene's destroy queue, once queued
    bool destroying_ = false;
    bool dontDestroyOnLoad_ = false;
    bool hideInHierarchy_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
