/*
 * Places a sprite's four corners from its size and pivot, and takes its bounds from them.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/scene/GameObject.h"

void SpriteRenderer::WorldCorners(Vector3 out[4]) const {
    const Transform* t = GetTransform();
    // A pivot of 0.5 and a width of 2 give x0 = -1, x1 = 1.
    float x0 = -pivot.x * size.x, x1 = x0 + size.x;
    float y0 = -pivot.y * size.y, y1 = y0 + size.y;
    const Vector3 local[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    for (int i = 0; i < 4; ++i) out[i] = t ? t->TransformPoint(local[i]) : local[i];
}

Bounds SpriteRenderer::WorldBounds() const {
    Vector3 c[4];
    WorldCorners(c);
    Bounds b(c[0], Vector3(0));
    for (int i = 1; i < 4; ++i) b.Encapsulate(c[i]);
    return b;
}
