#pragma once
// What the two scene-object pools (TemplatePool, AssetPool) share: a component holding pooled
// scene objects as its hidden children, stepping itself each frame, under a PoolManager found
// on its own scene object.
#include <string>
#include <string_view>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "pool/IPool.h"
#include "pool/PoolPacing.h"
#include "pool/PoolQueue.h"
#include "pool/PoolSettings.h"

class PoolManager;

class ScenePool : public Component, public IPool {
public:
    const std::string& Identifier() const override { return identifier; }
    // An equal value changes nothing; the first identifier is made unique through the manager.
    void SetIdentifier(const std::string& value) override;
    PoolSettings& Settings() override { return settings; }
    const PoolSettings& Settings() const override { return settings; }
    // Stores a copy with the limits applied.
    void SetSettings(const PoolSettings& value) { settings = value; }
    PoolManager* Manager();
    int Count() const override { return _objects.Count(); }

    // Takes the item back: it is told "OnBeforePush", becomes a hidden child of the pool and is
    // deactivated (with autoEnableDisable). Absent, destroyed or already pooled items are
    // ignored, so one object is never handed to two users.
    void Push(GameObject* item);
    void Clear() override;
    void Step() override;

    bool Contains(const GameObject* item) const;
    // The pooled item at `index` (0 = the next to be popped); null for a destroyed entry.
    GameObject* ItemAt(int index) const;
    const PoolPacing& Pacing() const { return _pacing; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

protected:
    // Adds up to `periods` items toward minItems (one per elapsed period).
    virtual void Fill(int periods) = 0;
    void StartPacing() { _pacing.Start(settings); }
    // Drops destroyed entries at the front, so a pop never hands out a dead object.
    void DropDeadFront();
    GameObject* TakeFront();
    void DestroyFront();
    // Puts a new item into the list: hidden (unless debugging) and already parented.
    void Append(GameObject* item);
    // Hands a pooled or new item out under `parent`.
    void HandOut(GameObject* item, Transform* parent);
    void Write(std::string_view message, std::string_view item = {}) const {
        PoolLog::Write(settings, identifier, Count(), message, item);
    }

    std::string identifier;
    PoolSettings settings;
    PoolQueue<Ref<GameObject>> _objects;
    PoolPacing _pacing;
    Ref<PoolManager> _cachedManager;
};
