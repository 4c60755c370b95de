#include "gameplay/CubeSpawnManager.h"

#include "platform/core/Trace.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

void CubeSpawnManager::Start() { CreatePools(); }

void CubeSpawnManager::CreatePools() {
    if (smallCubePools) return;
    Transform* parent = GetTransform();
    smallCubePools = std::make_unique<CubePools>(smallCubeObject, parent);
    mediumCubePools = std::make_unique<CubePools>(mediumCubeObject, parent);
    largeCubePools = std::make_unique<CubePools>(largeCubeObject, parent);
}

void CubeSpawnManager::Prewarm(int small, int medium, int large) {
    CreatePools();
    smallCubePools->Prewarm(small - smallCubePools->StoredCount());
    mediumCubePools->Prewarm(medium - mediumCubePools->StoredCount());
    largeCubePools->Prewarm(large - largeCubePools->StoredCount());
}

void CubeSpawnManager::OnEnable() { CubeObject::OnDestroyCube.Subscribe(this, &CubeSpawnManager::CubeObjectOnDestroyCube); }

void CubeSpawnManager::OnDisable() { CubeObject::OnDestroyCube.Unsubscribe(this); }

void CubeSpawnManager::CubeObjectOnDestroyCube(CubeObject* cubeObject) {
    if (!cubeObject) return;
    CreatePools();
    CubePools* pool = nullptr;
    switch (cubeObject->GetCubeType()) {
        case CubeType::Medium: pool = smallCubePools.get(); break;
        case CubeType::Large: pool = mediumCubePools.get(); break;
        case CubeType::Extra: pool = largeCubePools.get(); break;
        default: break;
    }
    Transform* destroyed = cubeObject->GetTransform();
    if (pool) {
        Vector3 position = destroyed->Position();
        Quaternion rotation = destroyed->Rotation();
        Vector3 right = destroyed->Right();
        Transform* parent = destroyed->Parent();
        const Vector3 directions[2] = {right, -right};
        for (const Vector3& direction : directions) {
            CubeObject* half = pool->Rent();
            if (!half) break;  // the pool has said why
            half->GetTransform()->SetParent(parent, true);
            half->Spawn(position, direction, rotation);
        }
    }
    Destroy(cubeObject->GetGameObject());
}
