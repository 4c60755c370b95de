#pragma once
// Keeps the named pools (the template and asset pools on its own scene object and its active
// children) and the plain-object pools by item type, which it steps each frame. Created on
// first use when the scene has none.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "core/SingletonComponent.h"
#include "platform/assets/AssetReference.h"
#include "platform/scene/Template.h"
#include "pool/IPool.h"
#include "pool/Pool.h"
#include "pool/PoolSettings.h"

class TemplatePool;
class AssetPool;

class PoolManager : public SingletonComponent<PoolManager> {
public:
    struct PoolEntry {
        std::string identifier;
        IPool* pool;
        Ref<Component> component;  // the pool component, so a destroyed pool is never used
    };

    bool AutoCreatePools() const { return autoCreatePools; }
    void SetAutoCreatePools(bool value) { autoCreatePools = value; }
    PoolSettings& DefaultSettings() { return defaultSettings; }
    void SetDefaultSettings(const PoolSettings& value) { defaultSettings = value; }
    bool IsInitialized() const { return isInitialized; }
    // The named pools in registration order.
    const std::vector<PoolEntry>& PoolsMap();
    const std::map<std::type_index, std::unique_ptr<IPool>>& TypePoolsMap() const { return _typePoolsMap; }
    // Entries of both registries together.
    int Count();

    // Rebuilds the named pools from the pool components found on this object and its active
    // children, giving each a unique identifier.
    void Initialize();
    // `ident` when no named pool uses it, else the first free of ident1, ident2, ...
    std::string GetUniqueIdentifier(const std::string& ident);
    bool TryGetPool(const std::string& identifier, IPool*& out);

    // The template pool under `identifier`, created (with the default settings) when missing
    // and autoCreatePools is set. A pool of another kind under it is an error: null.
    TemplatePool* GetTemplatePool(const std::string& identifier, const std::vector<TemplateRef>& templates = {});
    // The pool registered under `name`, or a new one on this object with the settings (a copy
    // of the default settings when none are given) and templates.
    TemplatePool* CreateTemplatePool(const std::string& name, const std::optional<PoolSettings>& settings,
                                     const std::vector<TemplateRef>& templates);
    AssetPool* GetAssetPool(const std::string& identifier, const std::vector<AssetReference>& references = {});
    AssetPool* CreateAssetPool(const std::string& name, const std::optional<PoolSettings>& settings,
                               const std::vector<AssetReference>& references);

    // The named pools whose identifier begins with the text, in registration order.
    std::vector<IPool*> FindPools(const std::string& identifierStartsWith);
    void DeletePools(const std::string& startsWith);
    // Destroys the pool (a component, or a plain pool of the type registry) and unregisters it.
    void DeletePool(IPool* pool);

    // The plain-object pool of T, created with the default settings when missing and
    // autoCreatePools is set; null otherwise.
    template <class T>
    Pool<T>* GetPool() {
        auto it = _typePoolsMap.find(std::type_index(typeid(T)));
        if (it != _typePoolsMap.end()) return static_cast<Pool<T>*>(it->second.get());
        return autoCreatePools ? CreatePool<T>(std::nullopt) : nullptr;
    }
    // The plain-object pool of T, or a new one with the settings (default settings when none).
    template <class T>
    Pool<T>* CreatePool(const std::optional<PoolSettings>& settings) {
        std::type_index type(typeid(T));
        auto it = _typePoolsMap.find(type);
        if (it != _typePoolsMap.end()) return static_cast<Pool<T>*>(it->second.get());
        auto pool = std::make_unique<Pool<T>>(settings ? *settings : defaultSettings);
        Pool<T>* raw = pool.get();
        _typePoolsMap.emplace(type, std::move(pool));
        ++typePoolsVersion;
        return raw;
    }

    void Update() override;
    void OnDisable() override;

private:
    PoolEntry* FindEntry(const std::string& identifier);
    void EnsureInitialized() {
        if (!isInitialized) Initialize();
    }
    void Prune();
    std::string UniqueIdentifier(const std::string& ident);
    void Register(const std::string& identifier, IPool* pool, Component* component);
    void SyncPools();
    static void LogWrongKind(const std::string& identifier, const char* wanted);

    bool autoCreatePools = true;
    PoolSettings defaultSettings;
    std::vector<PoolEntry> _poolsMap;
    std::map<std::type_index, std::unique_ptr<IPool>> _typePoolsMap;
    std::vector<IPool*> _pools;
    bool isInitialized = false;
    int typePoolsVersion = 0;
    int poolsVersion = -1;
    std::vector<Component*> scratch;
};
