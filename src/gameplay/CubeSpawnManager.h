#pragma once
// Replaces a destroyed block larger than the smallest size by two blocks one size smaller that
// slide apart to free places near it (clear of each other, the other blocks, the turtles and the
// walls, inside the arena), and destroys the destroyed block's object.
#include <memory>
#include <vector>

#include "core/SingletonComponent.h"
#include "gameplay/CubePools.h"

// The template the level sequence instantiates the spawner from (content registers it).
inline constexpr const char* kCubeSpawnManagerTemplate = "CubeSpawnManager";

class CubeSpawnManager : public SingletonComponent<CubeSpawnManager> {
public:
    TemplateRef smallCubeObject;
    TemplateRef mediumCubeObject;
    TemplateRef largeCubeObject;
    std::unique_ptr<CubePools> smallCubePools;
    std::unique_ptr<CubePools> mediumCubePools;
    std::unique_ptr<CubePools> largeCubePools;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void CubeObjectOnDestroyCube(CubeObject* cubeObject);
    // Makes the halves a level's blocks can split into ahead of play (a destroyed half is not
    // reused, so each split takes new ones): up to that many waiting in each pool.
    void Prewarm(int small, int medium, int large);

    // A footprint on the floor: centre, half extents along the unit axes u and v (x, z).
    struct Footprint {
        Vector2 center, half, u, v;
    };
    // Where the two halves of a block at `center` (axes `right`, `forward`) of child width
    // `childSize` go, given what else stands there; false when no free pair of places is found
    // nearby (the halves then slide apart along `right`).
    static bool FindFreePlaces(const Vector3& center, const Vector3& right, const Vector3& forward, float childSize,
                               const std::vector<Footprint>& obstacles, const Footprint* arena, Vector3 out[2]);

private:
    void CreatePools();
    void GatherObstacles(CubeObject* destroyed);
    std::vector<Footprint> obstacles_;
};
