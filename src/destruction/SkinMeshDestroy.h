#pragma once
// The slicer for an animated (skinned) mesh, used by the turtle: it cuts the mesh in its rest
// pose, not the current animation pose, and gives the fragments its own material.
#include "destruction/MeshDestroy.h"

class SkinMeshDestroy : public MeshDestroy {
public:
    MaterialPtr material;

    MeshPtr GetMesh() override;
    MaterialPtr GetMaterial() override { return material; }
};
