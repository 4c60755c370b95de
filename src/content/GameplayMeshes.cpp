/*
 * Makes the plain meshes and coloured materials of the level's objects. One unit cube and one unit
 * sphere are built on first request and then shared, so callers size them through the object's
 * scale, while AddMeshLook gives the object a material of its own.
 */
#include "content/GameplayMeshes.h"

#include "platform/core/StaticState.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

MeshPtr MakeBoxMesh(const Vector3& size) { return MeshBuilder::Box(size); }

namespace {
struct SharedMeshes {
    MeshPtr cube;
    MeshPtr sphere;
};
SharedMeshes& Shared() {
    static SharedMeshes* shared = [] {
        static SharedMeshes s;
        // A reset empties the struct in place: references from Shared stay valid and the next
        // request builds new meshes.
        StaticState::OnReset([] { s = SharedMeshes(); });
        return &s;
    }();
    return *shared;
}
}  // namespace

MeshPtr UnitCubeMesh() {
    auto& s = Shared();
    if (!s.cube) s.cube = MakeBoxMesh(Vector3(1));
    return s.cube;
}

MeshPtr UnitSphereMesh() {
    auto& s = Shared();
    // Radius 0.5 makes an object's scale equal its diameter: scale 0.4 gives a sphere of radius
    // 0.2.
    if (!s.sphere) s.sphere = MeshBuilder::Sphere(0.5f, 12, 8);
    return s.sphere;
}

MaterialPtr MakeColorMaterial(const Color& color, const char* name) {
    auto material = std::make_shared<Material>("Lit");
    material->name = name;
    material->SetColor(color);
    if (color.a < 1) material->renderQueue = 3000;
    return material;
}

MeshRenderer* AddMeshLook(GameObject& object, const MeshPtr& mesh, const Color& color) {
    object.AddComponent<MeshFilter>()->mesh = mesh;
    auto* renderer = object.AddComponent<MeshRenderer>();
    renderer->SetSharedMaterial(MakeColorMaterial(color, object.Name().c_str()));
    return renderer;
}

MeshRenderer* AddBoxLook(GameObject& object, const Vector3& size, const Color& color) {
    return AddMeshLook(object, MakeBoxMesh(size), color);
}
