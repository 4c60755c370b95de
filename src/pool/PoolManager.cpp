/*
 * Finds, creates and deletes pools through two registries: a vector of named pool components and a
 * map of plain pools by item type. Lookups by name first run EnsureInitialized, which rebuilds the
 * vector when the flag is down, and Prune, which drops entries whose component is gone. Update
 * steps the plain pools through _pools, a flat list that SyncPools rebuilds when the map's version
 * counter has moved; named pools are not stepped here.
 */
#include "pool/PoolManager.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "pool/AssetPool.h"
#include "pool/TemplatePool.h"

// The reference is to live storage: later creations, deletions and prunes change what the caller
// sees.
const std::vector<PoolManager::PoolEntry>& PoolManager::PoolsMap() {
    EnsureInitialized();
    Prune();
    return _poolsMap;
}

int PoolManager::Count() {
    EnsureInitialized();
    Prune();
    return static_cast<int>(_poolsMap.size() + _typePoolsMap.size());
}

void PoolManager::Initialize() {
    // Set first: giving identifiers below asks for unique ones, which must not rebuild again.
    isInitialized = true;
    _poolsMap.clear();
    scratch.clear();
    if (GameObject* self = GetGameObject()) self->GetComponentsInChildren<Component>(scratch, false);
    // Pools are registered one at a time, so each name is checked against those already taken:
    // three pools called "fx" become fx, fx1 and fx2.
    for (Component* c : scratch) {
        IPool* pool = dynamic_cast<IPool*>(c);
        if (!pool) continue;
        std::string unique = UniqueIdentifier(pool->Identifier());
        pool->SetIdentifier(unique);
        // Registers the name the pool reports now, since SetIdentifier may settle on another than
        // the one passed in.
        Register(pool->Identifier(), pool, c);
    }
    scratch.clear();
}

std::string PoolManager::GetUniqueIdentifier(const std::string& ident) {
    EnsureInitialized();
    Prune();
    return UniqueIdentifier(ident);
}

// The number is appended without a separator, so a taken "fx1" yields "fx11", not "fx2".
std::string PoolManager::UniqueIdentifier(const std::string& ident) {
    if (!FindEntry(ident)) return ident;
    for (int n = 1;; ++n) {
        std::string candidate = ident + std::to_string(n);
        if (!FindEntry(candidate)) return candidate;
    }
}

bool PoolManager::TryGetPool(const std::string& identifier, IPool*& out) {
    EnsureInitialized();
    Prune();
    PoolEntry* e = FindEntry(identifier);
    // Written on a miss too, so `out` never keeps an old pointer.
    out = e ? e->pool : nullptr;
    return e != nullptr;
}

// An existing pool comes back as it is; `templates` matters only when the pool has to be created.
TemplatePool* PoolManager::GetTemplatePool(const std::string& identifier, const std::vector<TemplateRef>& templates) {
    IPool* found = nullptr;
    if (TryGetPool(identifier, found)) {
        if (auto* pool = dynamic_cast<TemplatePool*>(found)) return pool;
        LogWrongKind(identifier, "TemplatePool");
        return nullptr;
    }
    return autoCreatePools ? CreateTemplatePool(identifier, std::nullopt, templates) : nullptr;
}

// A name already registered wins, and the settings and templates given are then ignored.
TemplatePool* PoolManager::CreateTemplatePool(const std::string& name, const std::optional<PoolSettings>& settings,
                                              const std::vector<TemplateRef>& templates) {
    IPool* found = nullptr;
    if (TryGetPool(name, found)) {
        if (auto* pool = dynamic_cast<TemplatePool*>(found)) return pool;
        LogWrongKind(name, "TemplatePool");
        return nullptr;
    }
    TemplatePool* pool = GetGameObject()->AddComponent<TemplatePool>();
    pool->Initialize(name, settings ? *settings : defaultSettings, templates);
    // Registered last: an earlier entry would make the name look taken if the pool asked for a
    // unique one while initialising.
    Register(name, pool, pool);
    return pool;
}

// Template and asset pools share one set of names, so a name held by a template pool logs an error
// and gives null here.
AssetPool* PoolManager::GetAssetPool(const std::string& identifier, const std::vector<AssetReference>& references) {
    IPool* found = nullptr;
    if (TryGetPool(identifier, found)) {
        if (auto* pool = dynamic_cast<AssetPool*>(found)) return pool;
        LogWrongKind(identifier, "AssetPool");
        return nullptr;
    }
    return autoCreatePools ? CreateAssetPool(identifier, std::nullopt, references) : nullptr;
}

AssetPool* PoolManager::CreateAssetPool(const std::string& name, const std::optional<PoolSettings>& settings,
                                        const std::vector<AssetReference>& references) {
    IPool* found = nullptr;
    if (TryGetPool(name, found)) {
        if (auto* pool = dynamic_cast<AssetPool*>(found)) return pool;
        LogWrongKind(name, "AssetPool");
        return nullptr;
    }
    AssetPool* pool = GetGameObject()->AddComponent<AssetPool>();
    pool->Initialize(name, settings ? *settings : defaultSettings, references);
    Register(name, pool, pool);
    return pool;
}

std::vector<IPool*> PoolManager::FindPools(const std::string& identifierStartsWith) {
    EnsureInitialized();
    Prune();
    std::vector<IPool*> found;
    // An empty prefix matches each named pool, and one longer than the identifier does not match.
    // "fx" finds fx and fx1 but not bigfx.
    for (const PoolEntry& e : _poolsMap)
        if (e.identifier.compare(0, identifierStartsWith.size(), identifierStartsWith) == 0) found.push_back(e.pool);
    return found;
}

// Loops over the separate vector from FindPools, so the erasing in DeletePool cannot disturb it.
// The latest registered pools go first; plain pools are left alone.
void PoolManager::DeletePools(const std::string& startsWith) {
    std::vector<IPool*> found = FindPools(startsWith);
    for (size_t i = found.size(); i-- > 0;) DeletePool(found[i]);
}

void PoolManager::DeletePool(IPool* pool) {
    if (!pool) return;
    EnsureInitialized();
    for (auto it = _typePoolsMap.begin(); it != _typePoolsMap.end(); ++it)
        if (it->second.get() == pool) {
            // Erasing the entry frees the pool, so the caller's pointer dangles from here on.
            _typePoolsMap.erase(it);
            // _pools still holds the freed pointer; the new version makes SyncPools rebuild it
            // before Update steps again.
            ++typePoolsVersion;
            return;
        }
    for (size_t i = 0; i < _poolsMap.size(); ++i) {
        if (_poolsMap[i].pool != pool) continue;
        if (Component* c = _poolsMap[i].component.Get()) Destroy(c);
        _poolsMap.erase(_poolsMap.begin() + static_cast<long>(i));
        return;
    }
    // A pool component the map does not know (yet): destroy it all the same.
    if (auto* c = dynamic_cast<Component*>(pool)) Destroy(c);
}

void PoolManager::Update() {
    EnsureInitialized();
    SyncPools();
    for (size_t i = 0; i < _pools.size(); ++i) _pools[i]->Step();
}

// The next named lookup or Update then rebuilds the named pools from the scene. The plain pools
// are kept.
void PoolManager::OnDisable() { isInitialized = false; }

// The result points into _poolsMap and is valid only until an entry is added or removed. Entries
// with a destroyed component are passed over, which frees their names.
PoolManager::PoolEntry* PoolManager::FindEntry(const std::string& identifier) {
    for (PoolEntry& e : _poolsMap)
        if (e.identifier == identifier && e.component) return &e;
    return nullptr;
}

// Compacts in place and keeps registration order: with live, dead, live, the third entry moves to
// index 1 and the size becomes 2.
void PoolManager::Prune() {
    size_t out = 0;
    for (size_t i = 0; i < _poolsMap.size(); ++i) {
        if (!_poolsMap[i].component) continue;
        // Avoids moving an entry onto itself, which could lose its string.
        if (out != i) _poolsMap[out] = std::move(_poolsMap[i]);
        ++out;
    }
    _poolsMap.resize(out);
}

void PoolManager::Register(const std::string& identifier, IPool* pool, Component* component) {
    _poolsMap.push_back({identifier, pool, Ref<Component>(component)});
}

void PoolManager::SyncPools() {
    // Rebuilt whenever the registry changed, not only when its size did: a removal followed by
    // an addition must not leave a freed pool in the list.
    if (poolsVersion == typePoolsVersion) return;
    // poolsVersion starts at -1 and the registry's counter at 0, so the first call builds the
    // list.
    poolsVersion = typePoolsVersion;
    _pools.clear();
    for (auto& [type, pool] : _typePoolsMap) _pools.push_back(pool.get());
}

void PoolManager::LogWrongKind(const std::string& identifier, const char* wanted) {
    Log::Error("[PoolManager] Pool \"" + identifier + "\" is not a " + wanted);
}
