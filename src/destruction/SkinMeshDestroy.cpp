#include "destruction/SkinMeshDestroy.h"

#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/GameObject.h"

MeshPtr SkinMeshDestroy::GetMesh() {
    // The rest pose, not the current animation pose: the shared mesh, never a baked one.
    if (!originalMesh)
        if (auto* skin = GetComponent<SkinnedMeshRenderer>()) originalMesh = skin->sharedMesh;
    return originalMesh;
}
