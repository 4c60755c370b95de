#pragma once
// Procedural meshes, centred on the origin with +y up: one submesh, normals pointing outward,
// texture coordinates, bounds. Triangles wind so that the front face is toward the normal, the
// way Mesh::RecalculateNormals reads them.
#include "platform/render/Mesh.h"

namespace MeshBuilder {
MeshPtr Box(const Vector3& size = Vector3(1));
// `segments` around the vertical axis, `rings` from pole to pole.
MeshPtr Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
// Axis along y, `height` from cap to cap.
MeshPtr Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
// Axis along y; `height` is the whole length, caps included (at least 2 x radius).
MeshPtr Capsule(float radius = 0.5f, float height = 2, int segments = 24, int capRings = 8);
// Lying in the x/z plane around the y axis: `majorRadius` to the tube's centre, `minorRadius`
// of the tube.
MeshPtr Torus(float majorRadius = 1, float minorRadius = 0.25f, int segments = 32, int sides = 12);
// A flat square in the x/z plane facing +y.
MeshPtr Plane(const Vector2& size = Vector2(1), int divisions = 1);
}  // namespace MeshBuilder
