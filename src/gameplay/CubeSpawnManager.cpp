/*
 * Replaces a destroyed block with two blocks of the next smaller size and then removes it. The
 * destroy event leads to renting both halves, collecting the flat outlines of everything in the
 * way, searching for two free places near the old block and sending the halves there. The search
 * works on the x and z axes only, with turned rectangles. The outlines live in obstacles_, which
 * is refilled for every split and reserved by Prewarm. The destroyed block must still sit under
 * its Level while this runs, because the obstacles and the arena are found through it.
 */
#include "gameplay/CubeSpawnManager.h"

#include <cmath>

#include "gameplay/Level.h"
#include "gameplay/TurtleEnemy.h"
#include "platform/physics/Collider.h"

#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {
using Footprint = CubeSpawnManager::Footprint;

Vector2 Flat(const Vector3& v) { return Vector2(v.x, v.z); }

Vector2 FlatAxis(const Vector3& v) {
    Vector2 a(v.x, v.z);
    float length = std::sqrt(a.x * a.x + a.y * a.y);
    // An axis pointing almost straight up has no usable flat direction; falling back to x avoids
    // dividing by zero.
    return length > 1e-6f ? a / length : Vector2(1, 0);
}

Footprint Of(Transform* t, const Vector3& center, const Vector3& size) {
    Vector3 s = t->LossyScale();
    // Half sizes must be positive for the tests below, hence fabs for mirrored scales. A size of 2
    // at scale 3 gives a half size of 3.
    return {Flat(center), Vector2(std::fabs(size.x * s.x), std::fabs(size.z * s.z)) * 0.5f, FlatAxis(t->Right()),
            FlatAxis(t->Forward())};
}

float Dot2(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }

// Half the footprint's extent along a unit axis.
float Reach(const Footprint& f, const Vector2& axis) {
    // A square with half size 0.5 reaches 0.5 along its own edges, but about 0.354 + 0.354 = 0.707
    // along its diagonal.
    return f.half.x * std::fabs(Dot2(f.u, axis)) + f.half.y * std::fabs(Dot2(f.v, axis));
}

// Separating axes of two rectangles: their four edge directions.
bool Overlap(const Footprint& a, const Footprint& b) {
    const Vector2 d = b.center - a.center;
    // One axis with a gap is enough to prove the two apart. Because of >=, rectangles that just
    // touch count as free.
    for (const Vector2& axis : {a.u, a.v, b.u, b.v})
        if (std::fabs(Dot2(d, axis)) >= Reach(a, axis) + Reach(b, axis)) return false;
    return true;
}

bool Inside(const Footprint& f, const Footprint& arena) {
    const Vector2 d = f.center - arena.center;
    // The centre's distance plus the reach must fit on both arena axes. In an arena of half width
    // 5, a centre at 4.4 with reach 0.5 fits, while one at 4.6 does not.
    return std::fabs(Dot2(d, arena.u)) + Reach(f, arena.u) <= arena.half.x &&
           std::fabs(Dot2(d, arena.v)) + Reach(f, arena.v) <= arena.half.y;
}
}  // namespace

// Tries pairs of places in rings around the center, nearest ring first, and takes the first pair
// that is clear of the obstacles and inside the arena, if one is given. Both results keep the
// center's height. They are filled in even when it returns false.
bool CubeSpawnManager::FindFreePlaces(const Vector3& center, const Vector3& right, const Vector3& forward,
                                      float childSize, const std::vector<Footprint>& obstacles, const Footprint* arena,
                                      Vector3 out[2]) {
    // The halves keep a clear gap between them, so that their numbers read as two.
    const float separation = childSize * 1.3f;
    const float clearance = 0.04f;
    const Vector2 u = FlatAxis(right), v = FlatAxis(forward);
    const Vector2 diagonal1 = FlatAxis(right + forward), diagonal2 = FlatAxis(right - forward);
    // The block's own right axis comes first, so a split with room around it goes sideways; the
    // forward axis and the two diagonals are tried after it.
    const Vector2 axes[4] = {u, v, diagonal1, diagonal2};
    const Vector2 origin = Flat(center);
    // For childSize 1 the rings are 0.25 apart and end at 2.5. With 12 directions per ring that
    // makes 1 + 10 * 12 = 121 middle points, each tried with 4 axes, so at most 484 pairs.
    const float step = childSize * 0.25f;
    constexpr int kRings = 10, kDirections = 12;
    for (int ring = 0; ring <= kRings; ++ring) {
        // On ring 0 the radius is zero and all directions give the same point, so one is enough.
        const int directions = ring == 0 ? 1 : kDirections;
        for (int k = 0; k < directions; ++k) {
            const float angle = 2 * Mathf::PI * float(k) / float(kDirections);
            const Vector2 middle = origin + Vector2(std::cos(angle), std::sin(angle)) * (step * float(ring));
            for (const Vector2& axis : axes) {
                Footprint halves[2];
                bool free = true;
                for (int h = 0; h < 2 && free; ++h) {
                    const Vector2 c = middle + axis * (separation * 0.5f * (h == 0 ? 1.0f : -1.0f));
                    // For childSize 1 the centres lie 0.65 either side of the middle, and each
                    // half is tested as a square reaching 0.54, which leaves 0.04 of air to its
                    // neighbours.
                    halves[h] = {c, Vector2(childSize * 0.5f + clearance), u, v};
                    if (arena && !Inside(halves[h], *arena)) free = false;
                    for (size_t i = 0; i < obstacles.size() && free; ++i)
                        if (Overlap(halves[h], obstacles[i])) free = false;
                }
                if (!free) continue;
                for (int h = 0; h < 2; ++h) out[h] = Vector3(halves[h].center.x, center.y, halves[h].center.y);
                return true;
            }
        }
    }
    // No pair was free: the halves go side by side along the right axis, whatever lies there, so
    // the split still happens.
    for (int h = 0; h < 2; ++h) out[h] = center + Vector3(u.x, 0, u.y) * (separation * 0.5f * (h == 0 ? 1.0f : -1.0f));
    return false;
}

void CubeSpawnManager::GatherObstacles(CubeObject* destroyed) {
    // clear keeps the reserved memory. Without a Level the list stays empty and nothing blocks a
    // place.
    obstacles_.clear();
    Level* level = destroyed->GetGameObject()->GetComponentInParent<Level>();
    if (!level) return;
    for (const Ref<CubeObject>& cube : level->cubeObjects) {
        CubeObject* c = cube.Get();
        if (!c || c == destroyed || c->GetGameObject()->IsDestroying()) continue;
        // An entering half is still growing: it takes its full size at its resting place.
        Transform* t = c->GetTransform();
        Transform* parent = t->Parent();
        // Built from defaultScale rather than the current scale, which the entry and the hit pulse
        // both change.
        float size = c->defaultScale * (parent ? parent->LossyScale().x : 1.0f);
        obstacles_.push_back(
            {Flat(c->RestPosition()), Vector2(size * 0.5f), FlatAxis(t->Right()), FlatAxis(t->Forward())});
    }
    for (const Ref<TurtleEnemy>& turtle : level->turtleEnemies)
        if (TurtleEnemy* e = turtle.Get())
            if (auto* box = e->GetComponent<BoxCollider>())
                obstacles_.push_back(Of(e->GetTransform(), e->GetTransform()->Position(), box->Size()));
    // A wall, and the lane behind it: a half placed there would creep through the wall as the
    // contents step toward the death line.
    if (Transform* walls = level->wallsTransform.Get())
        for (Transform* w : walls->Children())
            if (auto* box = w->GetGameObject()->GetComponent<BoxCollider>()) {
                Footprint wall = Of(w, w->Position(), box->Size());
                obstacles_.push_back(wall);
                // A turned wall is measured along the world axes. With its centre at z 2 and hz
                // 0.5, the lane is centred on 2 - 0.5 + 500 = 501.5 and covers z 1.5 to 1001.5, as
                // wide in x as the wall.
                const float hx = Reach(wall, Vector2(1, 0)), hz = Reach(wall, Vector2(0, 1));
                constexpr float kLane = 500;
                obstacles_.push_back({Vector2(wall.center.x, wall.center.y - hz + kLane), Vector2(hx, kLane),
                                      Vector2(1, 0), Vector2(0, 1)});
            }
}

void CubeSpawnManager::Start() { CreatePools(); }

void CubeSpawnManager::CreatePools() {
    // Start, Prewarm and the destroy handler all call this, and whichever comes first builds the
    // three pools together, so testing one is enough.
    if (smallCubePools) return;
    Transform* parent = GetTransform();
    smallCubePools = std::make_unique<CubePools>(smallCubeObject, parent);
    mediumCubePools = std::make_unique<CubePools>(mediumCubeObject, parent);
    largeCubePools = std::make_unique<CubePools>(largeCubeObject, parent);
}

void CubeSpawnManager::Prewarm(int small, int medium, int large) {
    CreatePools();
    // The arguments are totals, not additions: asking for 10 with 4 already stored makes 6 more.
    smallCubePools->Prewarm(small - smallCubePools->StoredCount());
    mediumCubePools->Prewarm(medium - mediumCubePools->StoredCount());
    largeCubePools->Prewarm(large - largeCubePools->StoredCount());
    // The footprints a split's placement checks: every block the level can hold at once, its
    // turtles, and each wall with its lane.
    obstacles_.reserve(static_cast<size_t>(64 + small + medium + large));
}

void CubeSpawnManager::OnEnable() {
    // Subscribed only while enabled. The handler also removes the destroyed block, so it matters
    // for blocks that do not split as well.
    CubeObject::OnDestroyCube.Subscribe(this, &CubeSpawnManager::CubeObjectOnDestroyCube);
}

void CubeSpawnManager::OnDisable() { CubeObject::OnDestroyCube.Unsubscribe(this); }

void CubeSpawnManager::CubeObjectOnDestroyCube(CubeObject* cubeObject) {
    if (!cubeObject) return;
    CreatePools();
    CubePools* pool = nullptr;
    // Each size breaks into the next smaller one and Small into nothing. One Extra block therefore
    // yields 2 large, 4 medium and 8 small ones in the end.
    switch (cubeObject->GetCubeType()) {
        case CubeType::Medium:
            pool = smallCubePools.get();
            break;
        case CubeType::Large:
            pool = mediumCubePools.get();
            break;
        case CubeType::Extra:
            pool = largeCubePools.get();
            break;
        default:
            break;
    }
    Transform* destroyed = cubeObject->GetTransform();
    if (pool) {
        Vector3 position = destroyed->Position();
        Quaternion rotation = destroyed->Rotation();
        Transform* parent = destroyed->Parent();
        // Both halves are rented before anything is placed, since the search needs the size of a
        // real half and a place for each of the two.
        CubeObject* halves[2] = {pool->Rent(), nullptr};
        if (halves[0]) halves[1] = pool->Rent();
        if (halves[0] && halves[1]) {
            GatherObstacles(cubeObject);
            Footprint arena;
            const Footprint* arenaPtr = nullptr;
            if (Level* level = cubeObject->GetGameObject()->GetComponentInParent<Level>())
                if (BoxCollider* box = level->arenaCollider.Get()) {
                    arena = Of(box->GetTransform(), box->GetTransform()->Position(), box->Size());
                    arenaPtr = &arena;
                }
            // Measured now, because SpawnAt sets the half's scale to zero.
            float childSize = halves[0]->GetTransform()->LocalScale().x * (parent ? parent->LossyScale().x : 1.0f);
            Vector3 places[2];
            FindFreePlaces(position, destroyed->Right(), destroyed->Forward(), childSize, obstacles_, arenaPtr, places);
            for (int h = 0; h < 2; ++h) {
                // The parent comes before SpawnAt, which stores the target relative to it.
                halves[h]->GetTransform()->SetParent(parent, true);
                halves[h]->SpawnAt(position, places[h], rotation);
            }
        } else {
            // The pool has said why; a lone half slides as it always did.
            for (CubeObject* half : halves)
                if (half) {
                    half->GetTransform()->SetParent(parent, true);
                    half->Spawn(position, destroyed->Right(), rotation);
                }
        }
    }
    // Comes last because the code above still reads the block's transform and finds the level
    // through it. Blocks without halves are removed here too.
    Destroy(cubeObject->GetGameObject());
}
