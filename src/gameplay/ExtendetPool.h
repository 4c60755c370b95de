#pragma once
// A pool of template instances that carry a component T (or of their transforms, T = Transform).
// Rent takes a stored instance or creates one under the pool's parent and activates it; Return
// deactivates and stores it (at most once); Clear destroys what is stored. DestroyAll also
// destroys what is rented out, so nothing a pool made outlives its owner.
#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "core/TypeName.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"

template <class T>
class ExtendetPool {
public:
    ExtendetPool(TemplateRef templateRef, Transform* parent)
        : template_(std::move(templateRef)), hierarchyParent(parent) {}
    virtual ~ExtendetPool() = default;
    ExtendetPool(const ExtendetPool&) = delete;
    ExtendetPool& operator=(const ExtendetPool&) = delete;

    // Null when the template is empty or does not make a T (reported once per pool).
    T* Rent() {
        T* item = nullptr;
        while (!stored_.empty() && !item) {
            item = stored_.back().Get();
            stored_.pop_back();
        }
        if (!item) item = Create();
        if (!item) return nullptr;
        ObjectOf(item)->SetActive(true);
        return item;
    }

    void Return(T* item) {
        if (!item) return;
        GameObject* obj = ObjectOf(item);
        if (obj->IsDestroying()) return;
        obj->SetActive(false);
        for (const Ref<T>& s : stored_)
            if (s.Get() == item) return;
        stored_.push_back(Ref<T>(item));
    }

    void Clear() {
        for (const Ref<T>& s : stored_)
            if (T* item = s.Get()) ::Destroy(ObjectOf(item));
        stored_.clear();
    }

    void DestroyAll() {
        for (const Ref<T>& c : created_)
            if (T* item = c.Get()) ::Destroy(ObjectOf(item));
        created_.clear();
        stored_.clear();
    }

    // Makes instances ahead of use so that renting later creates nothing.
    void Prewarm(int count) {
        if (count <= 0) return;
        // Instances destroyed elsewhere (with their level) are forgotten first: reserving ahead
        // keeps Create from ever finding the list full, and a dead handle keeps its target's
        // life token, so the list grew by a level's worth of dead handles at every level.
        ForgetDestroyed(created_);
        ForgetDestroyed(stored_);
        stored_.reserve(stored_.size() + count);
        created_.reserve(created_.size() + count);
        std::vector<T*> made;
        made.reserve(count);
        for (int i = 0; i < count; ++i)
            if (T* item = Rent()) made.push_back(item);
        for (T* item : made) Return(item);
    }

    int CreatedCount() const { return static_cast<int>(created_.size()); }
    int StoredCount() const { return static_cast<int>(stored_.size()); }
    const TemplateRef& Template() const { return template_; }
    Transform* HierarchyParent() const { return hierarchyParent.Get(); }

protected:
    static GameObject* ObjectOf(T* item) { return item->GetGameObject(); }

    // Instantiates the template and attaches it to the parent, keeping its world placement.
    virtual GameObject* InstantiateNew() {
        GameObject* obj = Instantiate(template_, nullptr);
        if (obj && hierarchyParent) obj->GetTransform()->SetParent(hierarchyParent.Get(), true);
        return obj;
    }
    // Called once for every new instance.
    virtual void OnCreated(T*) {}

private:
    T* Create() {
        if (failed_) return nullptr;
        GameObject* obj = InstantiateNew();
        if (!obj) {
            failed_ = true;  // Instantiate has said why; do not repeat it on every rent
            return nullptr;
        }
        T* item = nullptr;
        if constexpr (std::is_same_v<T, Transform>)
            item = obj->GetTransform();
        else
            item = obj->GetComponent<T>();
        if (!item) {
            Log::Error("Pool template \"" + template_.name + "\" has no " + TypeLabel());
            ::Destroy(obj);
            failed_ = true;
            return nullptr;
        }
        if (created_.size() == created_.capacity()) ForgetDestroyed(created_);
        created_.push_back(Ref<T>(item));
        // Every instance may come back at once: storing returns must never grow the list.
        if (stored_.capacity() < created_.capacity()) stored_.reserve(created_.capacity());
        OnCreated(item);
        return item;
    }
    static std::string TypeLabel() { return TypeNameOf<T>(); }
    static void ForgetDestroyed(std::vector<Ref<T>>& list) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return !r; }), list.end());
    }

protected:
    TemplateRef template_;
    Ref<Transform> hierarchyParent;

private:
    std::vector<Ref<T>> stored_;
    std::vector<Ref<T>> created_;
    bool failed_ = false;
};
