// Contacts: touching pairs gathered from the manifolds, compared with the last step's, delivered.
#include "platform/physics/bullet/BulletInternal.h"

namespace {
void CallCollision(GameObject* go, const Collision& collision, bool enter) {
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (enter)
            c->OnCollisionEnter(collision);
        else
            c->OnCollisionExit(collision);
    }
}

void CallTrigger(GameObject* go, Collider* other, bool enter) {
    const auto& comps = go->Components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->IsActiveAndEnabled()) continue;
        if (enter)
            c->OnTriggerEnter(other);
        else
            c->OnTriggerExit(other);
    }
}

}  // namespace

Collider* BulletBackend::ResolveCollider(const btCollisionObject* object, int childIndex) {
    PhysicsObjectInfo* info = InfoOf(object);
    if (!info) return nullptr;
    if (info->kind == PhysicsObjectInfo::Shape) return static_cast<PhysicsShapeState*>(info)->collider;
    auto* body = static_cast<PhysicsBodyState*>(info);
    if (body->children.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(body->children.size())) return body->children[0];
    return body->children[childIndex];
}

void BulletBackend::GatherFrom(btCollisionDispatcher& dispatcher, std::vector<Pair>& out) {
    int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        PhysicsObjectInfo* i0 = InfoOf(o0);
        PhysicsObjectInfo* i1 = InfoOf(o1);
        if (!i0 || !i1) continue;
        bool trigger = i0->trigger || i1->trigger;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() >= kTouchDistance) continue;
            Collider* c0 = ResolveCollider(o0, pt.m_index0);
            Collider* c1 = ResolveCollider(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            Pair p;
            p.trigger = trigger || c0->IsTrigger() || c1->IsTrigger();
            p.distance = pt.getDistance();
            Vector3 n = Vec::Normalized(G(pt.m_normalWorldOnB));  // out of object 1, toward object 0
            if (c0->Serial() < c1->Serial()) {
                p.a = c0, p.b = c1;
                p.normalTowardA = n;
                p.pointOnA = G(pt.getPositionWorldOnA());
                p.pointOnB = G(pt.getPositionWorldOnB());
            } else {
                p.a = c1, p.b = c0;
                p.normalTowardA = -n;
                p.pointOnA = G(pt.getPositionWorldOnB());
                p.pointOnB = G(pt.getPositionWorldOnA());
            }
            p.serialA = p.a->Serial();
            p.serialB = p.b->Serial();
            out.push_back(p);
        }
        // Teleported kinematic bodies and triggers keep stale points otherwise.
        bool kinematic = (i0->body && i0->body->kinematic) || (i1->body && i1->body->kinematic);
        if (trigger || kinematic) m->clearManifold();
    }
}

// By serials, changes of one pair in the order they came (std::stable_sort would take a buffer
// from the heap each time).
void BulletBackend::SortChanges(std::vector<PairChange>& changes) {
    for (size_t i = 0; i < changes.size(); ++i) changes[i].order = static_cast<uint32_t>(i);
    std::sort(changes.begin(), changes.end(), [](const PairChange& x, const PairChange& y) {
        if (x.pair.serialA != y.pair.serialA) return x.pair.serialA < y.pair.serialA;
        if (x.pair.serialB != y.pair.serialB) return x.pair.serialB < y.pair.serialB;
        return x.order < y.order;
    });
}

// In a list sorted by serials, a pair that entered in one list and left in another did neither.
void BulletBackend::CancelOpposites(std::vector<PairChange>& changes) {
    auto sameKey = [](const PairChange& x, const PairChange& y) {
        return x.pair.serialA == y.pair.serialA && x.pair.serialB == y.pair.serialB;
    };
    size_t out = 0;
    for (size_t i = 0; i < changes.size();) {
        if (i + 1 < changes.size() && sameKey(changes[i], changes[i + 1]) && changes[i].enter != changes[i + 1].enter) {
            i += 2;
            continue;
        }
        changes[out++] = changes[i++];
    }
    changes.resize(out);
}

void BulletBackend::DiffPairs(const std::vector<Pair>& gathered, std::vector<PairKey>& keys, std::vector<Pair>& cur,
                              std::vector<Pair>& prev, std::vector<PairChange>& changes) {
    // Sorted by serials, the closest point of a pair first, and one entry per pair kept. The keys
    // are sorted instead of the pairs (a few times smaller); of equal points the first is kept.
    keys.clear();
    for (size_t i = 0; i < gathered.size(); ++i) {
        const Pair& p = gathered[i];
        keys.push_back({p.serialA, p.serialB, p.distance, static_cast<uint32_t>(i)});
    }
    std::sort(keys.begin(), keys.end(), [](const PairKey& x, const PairKey& y) {
        if (x.serialA != y.serialA) return x.serialA < y.serialA;
        if (x.serialB != y.serialB) return x.serialB < y.serialB;
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.index < y.index;
    });
    cur.clear();
    for (size_t i = 0; i < keys.size(); ++i)
        if (i == 0 || keys[i].serialA != keys[i - 1].serialA || keys[i].serialB != keys[i - 1].serialB)
            cur.push_back(gathered[keys[i].index]);

    // Enter: now but not before; exit: before but not now. Both lists are sorted by serials.
    changes.clear();
    size_t i = 0, k = 0;
    auto key = [](const Pair& p) { return std::make_pair(p.serialA, p.serialB); };
    while (i < cur.size() || k < prev.size()) {
        if (k >= prev.size() || (i < cur.size() && key(cur[i]) < key(prev[k]))) {
            changes.push_back({cur[i++], true});
        } else if (i >= cur.size() || key(prev[k]) < key(cur[i])) {
            changes.push_back({prev[k++], false});
        } else {
            ++i, ++k;
        }
    }
    prev.swap(cur);
}

void BulletBackend::GatherContacts() {
    gathered_.clear();
    GatherFrom(*dispatcher_, gathered_);
    // The debris triggers' overlaps of its step; its contacts come as changes (StepDebris).
    gathered_.insert(gathered_.end(), debrisPairs_.begin(), debrisPairs_.end());
    debrisPairs_.clear();
    for (const auto& [o0, o1] : triggerOverlaps_) AddTriggerPair(o0, o1, gathered_);
    DiffPairs(gathered_, keys_, cur_, prev_, changes_);

    // The game's changes and the debris world's, in the order of the serials: as one list of
    // every pair would give them (a pair is in one world at a time; one that moved to the other
    // left one list and entered the other, and did neither).
    const std::vector<PairChange>* changes = &changes_;
    if (!debrisChanges_.empty()) {
        merged_.assign(changes_.begin(), changes_.end());
        merged_.insert(merged_.end(), debrisChanges_.begin(), debrisChanges_.end());
        debrisChanges_.clear();
        SortChanges(merged_);
        CancelOpposites(merged_);
        changes = &merged_;
    }
    events_.clear();
    for (const PairChange& x : *changes) {
        const Pair& p = x.pair;
        PendingEvent e;
        e.enter = x.enter;
        e.trigger = p.trigger;
        e.a = Ref<Collider>(p.a);
        e.b = Ref<Collider>(p.b);
        e.normalTowardA = p.normalTowardA;
        e.pointOnA = p.pointOnA;
        e.pointOnB = p.pointOnB;
        e.distance = p.distance;
        events_.push_back(std::move(e));
    }
}

void BulletBackend::Deliver(const PendingEvent& e, bool toA) {
    Collider* self = toA ? e.a.Get() : e.b.Get();
    Collider* other = toA ? e.b.Get() : e.a.Get();
    if (!self || !other || !self->IsActiveAndEnabled()) return;
    GameObject* go = self->GetGameObject();
    Rigidbody* body = self->AttachedRigidbody();
    GameObject* bodyObject = body && body->GetGameObject() != go ? body->GetGameObject() : nullptr;
    if (e.trigger) {
        CallTrigger(go, other, e.enter);
        if (bodyObject && self->IsActiveAndEnabled()) CallTrigger(bodyObject, other, e.enter);
        return;
    }
    Collision& col = scratch_;
    col.collider = other;
    col.gameObject = other->GetGameObject();
    col.transform = other->GetTransform();
    col.rigidbody = other->AttachedRigidbody();
    Vector3 selfV = body ? body->Velocity() : Vector3(0);
    Vector3 otherV = col.rigidbody ? col.rigidbody->Velocity() : Vector3(0);
    col.relativeVelocity = selfV - otherV;
    col.contacts.clear();
    if (e.enter) {
        ContactPoint cp;
        cp.point = toA ? e.pointOnB : e.pointOnA;
        cp.normal = toA ? e.normalTowardA : -e.normalTowardA;
        cp.separation = e.distance;
        cp.thisCollider = self;
        cp.otherCollider = other;
        col.contacts.push_back(cp);
    }
    CallCollision(go, col, e.enter);
    if (bodyObject && self->IsActiveAndEnabled()) CallCollision(bodyObject, col, e.enter);
}

void BulletBackend::DispatchEvents() {
    dispatching_ = true;
    for (size_t i = 0; i < events_.size(); ++i) {
        Deliver(events_[i], true);
        Deliver(events_[i], false);
    }
    events_.clear();
    dispatching_ = false;
}
