/*
 * Keeps pooled scene objects in a queue and parents pushed ones under the pool's own object. Push
 * adds at the back, TakeFront removes the oldest live item and HandOut readies it for the caller,
 * while Step trims or fills at the pace of the clock. Queued objects can be destroyed from
 * outside, so TakeFront and ItemAt check that an item is live before returning it.
 */
#include "pool/ScenePool.h"

#include <algorithm>

#include "platform/scene/Messages.h"
#include "platform/scene/Scene.h"
#include "pool/IPoolable.h"
#include "pool/PoolManager.h"

namespace {
bool IsLive(GameObject* item) { return item && !item->IsDestroying(); }
}  // namespace

void ScenePool::SetIdentifier(const std::string& value) {
    if (value == identifier) return;
    // Only the first naming asks for a unique name; later values are stored as given, so the
    // caller must see that they are free.
    if (identifier.empty()) {
        PoolManager* manager = Manager();
        identifier = manager ? manager->GetUniqueIdentifier(value) : value;
    } else {
        identifier = value;
    }
}

// A failed lookup is repeated on the next call.
PoolManager* ScenePool::Manager() {
    if (PoolManager* m = _cachedManager.Get()) return m;
    if (!GetGameObject()) return nullptr;
    _cachedManager = Ref<PoolManager>(GetGameObject()->GetComponent<PoolManager>());
    return _cachedManager.Get();
}

void ScenePool::Push(GameObject* item) {
    if (settings.Debug()) Write("Push ", item ? std::string_view(item->Name()) : std::string_view());
    if (!IsLive(item)) return;
    // A second entry would hand the same object to two callers. The check scans the queue, so its
    // cost grows with the number of items.
    if (Contains(item)) {
        Write("Already pooled: ignored");
        return;
    }
    // Sent before the parent and active state change, so receivers see the item as it was in use.
    PoolMessages::Send(item, PoolMessages::BeforePush);
    if (!IsLive(item)) return;  // a receiver destroyed it
    _objects.PushBack(Ref<GameObject>(item));
    item->GetTransform()->SetParent(GetTransform(), true);
    // There is no scene saving, so "never saved" needs no flag of its own.
    item->SetHideInHierarchy(!settings.Debug());
    if (settings.AutoEnableDisable()) item->SetActive(false);
}

void ScenePool::Clear() {
    Write("Clear");
    while (!_objects.Empty()) DestroyFront();
}

void ScenePool::Step() {
    int periods = _pacing.Advance(settings);
    if (periods <= 0) return;
    if (Count() > settings.Threshold()) {
        // With 10 items, a threshold of 7 and 5 periods due, 3 items go: trimming stops at the
        // threshold.
        for (int n = std::min(periods, Count() - settings.Threshold()); n > 0; --n) {
            Write("Threshold exceeded: Deleting item");
            DestroyFront();
        }
    } else if (Count() < settings.MinItems()) {
        Fill(periods);
    }
}

bool ScenePool::Contains(const GameObject* item) const {
    if (!item) return false;
    for (int i = 0; i < _objects.Count(); ++i)
        if (_objects[i].Get() == item) return true;
    return false;
}

GameObject* ScenePool::ItemAt(int index) const {
    if (index < 0 || index >= _objects.Count()) return nullptr;
    GameObject* item = _objects[index].Get();
    return IsLive(item) ? item : nullptr;
}

void ScenePool::Awake() { StartPacing(); }

void ScenePool::Start() {
    // A second prewarm refills what was taken between initialisation and the first frame.
    if (settings.Prewarm()) Reset();
}

void ScenePool::Update() { Step(); }

void ScenePool::OnDestroy() {
    // Pooled items are children of the pool's object. When only the pool goes (DeletePool),
    // they would stay behind hidden and inactive for ever: take them along.
    if (GetGameObject() && !GetGameObject()->IsDestroying()) {
        while (!_objects.Empty()) DestroyFront();
    }
    _objects.Clear();
}

// Clears only the front; dead entries behind a live one stay until they reach it.
void ScenePool::DropDeadFront() {
    while (!_objects.Empty() && !IsLive(_objects[0].Get())) {
        Write("Dropping destroyed item");
        _objects.PopFront();
    }
}

GameObject* ScenePool::TakeFront() {
    DropDeadFront();
    if (_objects.Empty()) return nullptr;
    return _objects.PopFront().Get();
}

// The queue must not be empty, as PopFront does not check.
void ScenePool::DestroyFront() {
    Ref<GameObject> item = _objects.PopFront();
    // A dead entry is destroyed again harmlessly.
    if (GameObject* obj = item.Get()) Destroy(obj);
}

// Unlike Push, this sends no message, does not look for duplicates and leaves parent and active
// state alone.
void ScenePool::Append(GameObject* item) {
    if (!IsLive(item)) return;
    item->SetHideInHierarchy(!settings.Debug());
    _objects.PushBack(Ref<GameObject>(item));
}

// Needs a live item. AfterPop goes out once the parent and active state are set, so receivers can
// rely on both.
void ScenePool::HandOut(GameObject* item, Transform* parent) {
    item->SetHideInHierarchy(false);
    item->GetTransform()->SetParent(parent, true);
    if (settings.AutoEnableDisable()) item->SetActive(true);
    PoolMessages::Send(item, PoolMessages::AfterPop);
    if (settings.Debug()) Write("Pop ", item->Name());
}
