#pragma once
// Components that put something on screen. A renderer draws its object's mesh (or sprite,
// label...) with its materials; per-renderer overrides change properties for it alone.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

class MeshFilter : public Component {
public:
    MeshFilter() { SetComponentKind(Kind::MeshFilter); }
    bool IsEngineComponent() const override { return true; }
    MeshPtr mesh;
};

// Per-renderer property values laid over the shared material(s).
struct PropertyOverrides {
    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    bool Empty() const { return colors.empty() && floats.empty(); }
    void Clear() {
        colors.clear();
        floats.clear();
    }
};

class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;
    bool IsEngineComponent() const override { return true; }
    void OnEnable() override;
    void OnDisable() override;

    // Every enabled renderer of the scene, in enabling order (a renderer disabled while the list
    // is being walked shows as null until the next call).
    static const std::vector<Renderer*>& All();

    std::vector<MaterialPtr> sharedMaterials;
    PropertyOverrides overrides;
    int sortingOrder = 0;
    bool castShadows = true;
    // Drawn merged with others of its look into one world-space mesh rebuilt each frame (batching
    // for many small, short-lived meshes such as fragments) instead of as an instance of its own.
    bool worldBatched = false;

    MaterialPtr SharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(MaterialPtr m);
    // The renderer's own copy of its first material (made on first use, as colour tweens need).
    MaterialPtr GetMaterial();
    // World-space bounds of what it draws.
    virtual Bounds WorldBounds() const;

private:
    bool ownsMaterial_ = false;
    size_t registryIndex_ = SIZE_MAX;  // its slot in All() while enabled
    static void Compact();             // drops the slots of disabled renderers, keeping the order
};

class MeshRenderer : public Renderer {
public:
    MeshRenderer() { SetComponentKind(Kind::MeshRenderer); }
    Bounds WorldBounds() const override;
};
