#pragma once
// A flat picture in the world: a textured (or plain) quad of `size` world units in the object's
// local x/y plane, tinted by `color`. Health bars change `size.x` (the width).
#include <memory>

#include "platform/render/Renderer.h"

class Texture;

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer() { SetComponentKind(Kind::SpriteRenderer); }
    std::shared_ptr<Texture> texture;  // none: a quad of flat colour
    Rect uv{0, 0, 1, 1};
    Vector2 size{1, 1};         // width and height in local units
    Vector2 pivot{0.5f, 0.5f};  // the point of the quad at the object's origin (0..1 of size)
    Color color;
    bool flipX = false;
    bool flipY = false;
    bool faceCamera = false;  // turn toward the camera instead of lying in the local x/y plane

    float Width() const { return size.x; }
    void SetWidth(float width) { size.x = width < 0 ? 0 : width; }
    float Height() const { return size.y; }
    void SetHeight(float height) { size.y = height < 0 ? 0 : height; }

    // Corners in world space: bottom-left, bottom-right, top-right, top-left.
    void WorldCorners(Vector3 out[4]) const;
    Bounds WorldBounds() const override;
};
