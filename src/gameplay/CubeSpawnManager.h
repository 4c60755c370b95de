#pragma once
// Replaces a destroyed block larger than the smallest size by two blocks one size smaller that
// slide apart, and destroys the destroyed block's object.
#include <memory>

#include "core/SingletonComponent.h"
#include "gameplay/CubePools.h"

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

private:
    void CreatePools();
};
