#pragma once
// Plain meshes and looks for the level's objects: boxes and spheres with a coloured material.
#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

class GameObject;
class MeshRenderer;

// A box of `size` centred on the origin (24 vertices, normals and texture coordinates).
MeshPtr MakeBoxMesh(const Vector3& size);
// The unit cube (edge 1), shared.
MeshPtr UnitCubeMesh();
// A sphere of radius 0.5, shared.
MeshPtr UnitSphereMesh();
// A lit material of that colour (transparent when the colour is).
MaterialPtr MakeColorMaterial(const Color& color, const char* name);

// Adds a mesh filter and renderer for a box of `size` to the object.
MeshRenderer* AddBoxLook(GameObject& object, const Vector3& size, const Color& color);
// Adds a mesh filter and renderer with a shared mesh.
MeshRenderer* AddMeshLook(GameObject& object, const MeshPtr& mesh, const Color& color);
