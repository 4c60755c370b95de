#pragma once
// A mesh bent by bones: the rest-pose mesh (with bone weights and bind poses) and the bone
// transforms that move it. BakeMesh skins it on the CPU into a mesh in the renderer's own space,
// which the renderer draws and the slicer cuts.
#include <vector>

#include "platform/render/Renderer.h"

class SkinnedMeshRenderer : public Renderer {
public:
    SkinnedMeshRenderer() { SetComponentKind(Kind::SkinnedMeshRenderer); }
    MeshPtr sharedMesh;                 // rest pose
    std::vector<Ref<Transform>> bones;  // index = BoneWeight::boneIndex
    Ref<Transform> rootBone;

    // Vertices and normals skinned by the bones' current placement, in this renderer's local
    // space; texture coordinates, colours and triangles copied. Reuses `out`'s storage. A mesh
    // without weights (or a missing bone) keeps the rest pose for the vertices concerned.
    void BakeMesh(Mesh& out) const;
    Bounds WorldBounds() const override;

private:
    mutable std::vector<Matrix4> skin_;  // per bone, this frame
};
