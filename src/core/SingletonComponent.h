/*
 * Gives a component class a global instance, found through static calls. Awake and OnDestroy
 * report to AutoSingleton<T>, which counts live instances and remembers the first. Instance()
 * returns that one or creates it on demand, while InstanceIfExist() only looks. Once the last
 * instance is destroyed, creation on demand stays off until the static state is reset.
 */
#pragma once
// Scene components of which one instance is the global instance of their class. The
// bookkeeping (registration, counting, creation on demand under "AutoSingletons") is kept per
// concrete class by AutoSingleton<T>.
#include <string>

#include "core/TypeName.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

// Free of the template parameter, so code can question a singleton component without knowing its
// class.
class ISingletonComponent {
public:
    virtual ~ISingletonComponent() = default;
    virtual bool IsSingletonObject() const = 0;
};

template <class T>
class SingletonComponent;

template <class T>
class AutoSingleton {
public:
    // The first awake wins. Later ones are counted but not registered, so that their destroys
    // balance: two awakes and one destroy leave the count at 1 and the reference uncleared.
    static void InternalAwake(T* instance) {
        State& s = Get();
        ++s.globalInstanceCount;
        if (s.globalInstanceCount > 1) {
            Log::Warning("More than one awake of " + std::string("SingletonComponent") + " " + TypeNameOf<T>());
            return;
        }
        s.instanceT = Ref<T>(instance);
    }

    static void InternalDestroy() {
        State& s = Get();
        if (s.globalInstanceCount <= 0) {
            Log::Warning("More than one destroy of " + std::string("SingletonComponent") + " " + TypeNameOf<T>());
            return;
        }
        --s.globalInstanceCount;
        if (s.globalInstanceCount > 0) return;
        // Keeps a late Instance() call during teardown from bringing the object back. An instance
        // that awakes later is still registered as usual.
        s.destroySingletonCalled = true;
        s.instanceT.Reset();
    }

    // Returns null when nothing is registered and creation is not asked for, is blocked after the
    // last destroy, or has no current scene. Callers of Instance() must therefore expect null too.
    static T* GetSingleton(bool autoCreate) {
        State& s = Get();
        if (T* existing = s.instanceT.Get()) return existing;
        T* candidate = nullptr;
        if (autoCreate && !s.destroySingletonCalled && Scene::Current()) {
            std::string name = TypeNameOf<T>();
            GameObject* obj = GameObject::Create(name, AutocreateRoot());
            obj->AddComponent<T>();  // its Awake registers it
            Log::Warning("Create singleton : " + name);
            candidate = obj->GetComponent<T>();
            if (!candidate) Log::Error("Auto created object does not have component " + name);
        }
        // Usually repeats what Awake stored; it matters for a class whose IsSingletonObject is
        // false, as its Awake registers nothing.
        s.instanceT = Ref<T>(candidate);
        return candidate;
    }

    // The cached root is per class, but the search by name lets all classes share one object: the
    // first creates it, the others find it.
    static Transform* AutocreateRoot() {
        State& s = Get();
        if (Transform* t = s.autoCreateRoot.Get()) return t;
        GameObject* root = GameObject::Find(s.autocreateRooName);
        if (!root) {
            root = GameObject::Create(s.autocreateRooName);
            root->SetDontDestroyOnLoad(true);
        }
        s.autoCreateRoot = Ref<Transform>(root->GetTransform());
        return root->GetTransform();
    }

    static int GlobalInstanceCount() { return Get().globalInstanceCount; }
    static bool DestroySingletonCalled() { return Get().destroySingletonCalled; }

private:
    struct State {
        Ref<T> instanceT;
        int globalInstanceCount = 0;
        bool destroySingletonCalled = false;
        std::string autocreateRooName = "AutoSingletons";
        Ref<Transform> autoCreateRoot;
    };
    // The initialiser runs once per class, so the reset hook is added once. A reset assigns a
    // fresh State in place, which keeps the pointer valid and allows creation again.
    static State& Get() {
        static State* state = [] {
            static State s;
            StaticState::OnReset([] { s = State(); });
            return &s;
        }();
        return *state;
    }
};

template <class T>
class SingletonComponent : public Component, public ISingletonComponent {
public:
    static T* Instance() { return AutoSingleton<T>::GetSingleton(true); }
    static T* InstanceIfExist() { return AutoSingleton<T>::GetSingleton(false); }

    // A class overriding Awake or OnDestroy must call these, as GameManager::Awake does, or the
    // count goes wrong.
    void Awake() override {
        if (IsSingletonObject()) AutoSingleton<T>::InternalAwake(static_cast<T*>(this));
    }
    void OnDestroy() override {
        if (IsSingletonObject()) AutoSingleton<T>::InternalDestroy();
    }
    // An override must give the same answer in Awake and OnDestroy to keep the count balanced.
    bool IsSingletonObject() const override { return true; }
};
