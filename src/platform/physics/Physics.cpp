/*
 * Keeps gravity, the layer matrix and the debris mask in one process-wide settings object, and
 * passes scene queries on to the Bullet backend of the current world. A query first goes through a
 * helper that syncs the scene, so it sees transforms changed since the last step. Setters store
 * the value first and then tell the backend when a world is current, so they can be called without
 * one. Loading the settings file ends in those same setters, and a reset puts the defaults back
 * and pushes them to the world.
 */
#include "platform/physics/Physics.h"

#include "platform/assets/Content.h"
#include "platform/assets/Json.h"
#include "platform/core/Log.h"
#include "platform/core/StaticState.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/BulletBackend.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"

namespace {
// Bit b of masks[a] is set while layers a and b meet. The matrix must stay symmetric, so its
// writer changes both rows. In `debris`, bit n marks layer n.
struct Settings {
    Vector3 gravity{0, -9.81f, 0};
    uint32_t masks[32];
    uint32_t debris = 0;
    Settings() {
        for (auto& m : masks) m = 0xFFFFFFFFu;
    }
};
Settings& S() {
    static Settings s;
    return s;
}
// The lambda runs during static initialisation and hooks ResetSettings into StaticState's reset;
// the bool only gives it something to initialise.
const bool registered = [] {
    StaticState::OnReset([] { Physics::ResetSettings(); });
    return true;
}();

// Null without a current world, which the queries turn into "no hit" or a count of 0. The sync
// runs on every query, so many queries in a row each pay for it.
BulletBackend* Backend() {
    PhysicsWorld* w = PhysicsWorld::Current();
    if (!w) return nullptr;
    w->SyncTransforms();
    return &w->Backend();
}
}  // namespace

Rigidbody* RaycastHit::GetRigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }
Transform* RaycastHit::GetTransform() const { return collider ? collider->GetTransform() : nullptr; }

namespace Physics {
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
             QueryTriggerInteraction triggers) {
    // Without a world the && stops here and `hit` keeps whatever the caller had in it.
    BulletBackend* b = Backend();
    return b && b->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask) {
    RaycastHit hit;
    // Five arguments with a RaycastHit pick the overload above, so this does not call itself;
    // triggers take that overload's default, Ignore.
    return Raycast(origin, direction, hit, maxDistance, layerMask);
}

int RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& hits, float maxDistance,
               uint32_t layerMask, QueryTriggerInteraction triggers) {
    // Cleared before the world is looked up, so results of an earlier call do not survive when
    // there is no world.
    hits.clear();
    BulletBackend* b = Backend();
    return b ? b->RaycastAll(origin, direction, hits, maxDistance, layerMask, triggers) : 0;
}

bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, QueryTriggerInteraction triggers) {
    BulletBackend* b = Backend();
    return b && b->SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
}

int OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out, uint32_t layerMask,
                  QueryTriggerInteraction triggers) {
    out.clear();
    BulletBackend* b = Backend();
    return b ? b->OverlapSphere(center, radius, out, layerMask, triggers) : 0;
}

Vector3 Gravity() { return S().gravity; }

void SetGravity(const Vector3& g) {
    // Stored even without a world, so Gravity() returns the new value either way.
    S().gravity = g;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Backend().SetGravity(g);
}

void IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    // The check guards the array index and also the shifts below: shifting a 32-bit value by 32 or
    // more is undefined.
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) {
        Log::Error("IgnoreLayerCollision: layer numbers must be between 0 and 31");
        return;
    }
    auto& m = S().masks;
    // Example: ignoring layers 3 and 5 gives bit2 = 0x20 and bit1 = 0x08, so row 3 becomes
    // 0xFFFFFFDF and row 5 becomes 0xFFFFFFF7. With layer1 == layer2 both statements change the
    // same bit, which is harmless.
    uint32_t bit2 = 1u << layer2, bit1 = 1u << layer1;
    if (ignore) {
        m[layer1] &= ~bit2;
        m[layer2] &= ~bit1;
    } else {
        m[layer1] |= bit2;
        m[layer2] |= bit1;
    }
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Backend().OnLayerMatrixChanged();
}

bool GetIgnoreLayerCollision(int layer1, int layer2) {
    // A layer out of range counts as not ignored here, while LayerCollisionMask answers 0 for it,
    // meaning it meets nothing.
    if (layer1 < 0 || layer1 >= 32 || layer2 < 0 || layer2 >= 32) return false;
    return (S().masks[layer1] & (1u << layer2)) == 0;
}

uint32_t LayerCollisionMask(int layer) { return layer >= 0 && layer < 32 ? S().masks[layer] : 0; }

void SetDebrisLayer(int layer, bool debris) {
    if (layer < 0 || layer >= 32) {
        Log::Error("SetDebrisLayer: layer numbers must be between 0 and 31");
        return;
    }
    const uint32_t before = S().debris;
    if (debris)
        S().debris |= 1u << layer;
    else
        S().debris &= ~(1u << layer);
    // Setting a layer to what it already is stops here, so the backend is told only about real
    // changes.
    if (S().debris == before) return;
    if (PhysicsWorld* w = PhysicsWorld::Current()) w->Backend().OnLayerMatrixChanged();
}

bool IsDebrisLayer(int layer) { return layer >= 0 && layer < 32 && (S().debris & (1u << layer)) != 0; }

uint32_t DebrisLayerMask() { return S().debris; }

void ResetSettings() {
    // The defaults must be in place before the backend is told, since the gravity passed on is
    // read back from them. Layer names given to Layers::Define are not undone.
    S() = Settings();
    if (PhysicsWorld* w = PhysicsWorld::Current()) {
        w->Backend().SetGravity(S().gravity);
        w->Backend().OnLayerMatrixChanged();
    }
}

bool LoadSettings(const std::string& relativePath) {
    (void)registered;
    if (!Content::Exists(relativePath)) return true;
    std::string text, error;
    Json doc;
    // When reading fails the || skips the parse and `error` stays empty, which selects the "cannot
    // be read" text below.
    if (!Content::ReadText(relativePath, text) || !ParseJson(text, doc, &error)) {
        Log::Error(relativePath + ": " + (error.empty() ? std::string("cannot be read") : error));
        return false;
    }
    if (!doc.is_object()) {
        Log::Error(relativePath + ": the file must hold one object");
        return false;
    }
    // From here on problems are counted instead of ending the load: a bad entry is logged and
    // skipped and the rest still applies. A false result can therefore leave part of the file in
    // force.
    JsonReader reader(relativePath);
    // Layers first: the pairs below name them.
    if (auto it = doc.find("layers"); it != doc.end()) {
        if (!it->is_array()) {
            reader.Error("layers", "must be a list of {\"index\", \"name\"}");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& entry = (*it)[i];
                std::string field = "layers[" + std::to_string(i) + "]";
                int index = -1;
                std::string name;
                if (!entry.is_object() || !reader.Read(entry, "index", index) || !reader.Read(entry, "name", name)) {
                    reader.Error(field, "needs an integer \"index\" and a string \"name\"");
                    continue;
                }
                if (index < 0 || index >= 32 || name.empty()) {
                    reader.Error(field, "needs an index from 0 to 31 and a name");
                    continue;
                }
                Layers::Define(index, name);
            }
        }
    }
    // Starts from the gravity in force and is applied only if Read succeeds.
    Vector3 gravity = S().gravity;
    if (reader.Read(doc, "gravity", gravity)) SetGravity(gravity);
    if (auto it = doc.find("ignoreCollisions"); it != doc.end()) {
        if (!it->is_array()) {
            reader.Error("ignoreCollisions", "must be a list of [layer, layer] pairs");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& pair = (*it)[i];
                std::string field = "ignoreCollisions[" + std::to_string(i) + "]";
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    reader.Error(field, "must be a pair of layer names");
                    continue;
                }
                // A negative number means the name is unknown. Names defined before this call work
                // too, not just those in this file's "layers".
                int a = Layers::NameToLayer(pair[0].get<std::string>());
                int b = Layers::NameToLayer(pair[1].get<std::string>());
                if (a < 0 || b < 0) {
                    reader.Error(field, "names a layer that is not defined");
                    continue;
                }
                // Loading only adds ignored pairs; one ignored before the call stays ignored even
                // if the file does not list it. Debris layers below add up in the same way.
                IgnoreLayerCollision(a, b, true);
            }
        }
    }
    if (auto it = doc.find("debrisLayers"); it != doc.end()) {
        if (!it->is_array()) {
            reader.Error("debrisLayers", "must be a list of layer names");
        } else {
            for (size_t i = 0; i < it->size(); ++i) {
                const Json& name = (*it)[i];
                // An entry that is not a string becomes -1 and so shares the error path of an
                // unknown name.
                const int layer = name.is_string() ? Layers::NameToLayer(name.get<std::string>()) : -1;
                if (layer < 0) {
                    reader.Error("debrisLayers[" + std::to_string(i) + "]", "must name a defined layer");
                    continue;
                }
                SetDebrisLayer(layer, true);
            }
        }
    }
    return reader.Errors() == 0;
}
}  // namespace Physics
