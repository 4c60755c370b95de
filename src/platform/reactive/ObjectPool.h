#pragma once
// The base object pool: a store of reusable components. A derived pool says how to make a new
// instance; renting takes a stored one when there is one, returning stores it again.
//
//   class BallPool : public ObjectPool<Ball> {
//   protected:
//       Ball* CreateInstance() override { return Instantiate(...)->GetComponent<Ball>(); }
//   };
//
// Rent activates the instance's scene object (OnBeforeRent), Return deactivates it
// (OnBeforeReturn); an instance is stored at most once, so returning one that is already
// stored only deactivates it again. Clear destroys the stored instances (OnClear) and forgets
// them; rented instances are not touched. Stored instances destroyed from outside are skipped.
#include <algorithm>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

template <class T>
class ObjectPool {
public:
    virtual ~ObjectPool() = default;

    T* Rent() {
        while (!stored_.empty()) {
            Ref<T> ref = stored_.back();
            stored_.pop_back();
            if (T* instance = ref.Get()) {
                OnBeforeRent(instance);
                return instance;
            }
        }
        T* instance = CreateInstance();
        if (!instance) {
            Log::Error("ObjectPool: CreateInstance returned nothing");
            return nullptr;
        }
        OnBeforeRent(instance);
        return instance;
    }

    void Return(T* instance) {
        if (!instance) {
            Log::Error("ObjectPool: cannot return a null instance");
            return;
        }
        OnBeforeReturn(instance);
        for (const Ref<T>& r : stored_)
            if (r.Get() == instance) return;  // already stored
        stored_.push_back(Ref<T>(instance));
    }

    // Creates instances until `count` are stored.
    void Preload(int count) {
        while (Count() < count) {
            T* instance = CreateInstance();
            if (!instance) return;
            OnBeforeReturn(instance);
            stored_.push_back(Ref<T>(instance));
        }
    }

    void Clear() {
        std::vector<Ref<T>> stored;
        stored.swap(stored_);
        for (const Ref<T>& r : stored)
            if (T* instance = r.Get()) OnClear(instance);
    }

    // Stored instances that are still alive.
    int Count() const {
        int n = 0;
        for (const Ref<T>& r : stored_) n += r ? 1 : 0;
        return n;
    }

protected:
    virtual T* CreateInstance() = 0;
    virtual void OnBeforeRent(T* instance) {
        if (GameObject* go = instance->GetGameObject()) go->SetActive(true);
    }
    virtual void OnBeforeReturn(T* instance) {
        if (GameObject* go = instance->GetGameObject()) go->SetActive(false);
    }
    virtual void OnClear(T* instance) {
        if (GameObject* go = instance->GetGameObject()) Destroy(go);
    }

private:
    std::vector<Ref<T>> stored_;
};
