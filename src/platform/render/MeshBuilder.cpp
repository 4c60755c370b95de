/*
 * Generates the basic solids and a flat plane as ready meshes. Most shapes hand a surface function
 * to a shared grid routine, which samples it, stores the vertices and joins neighbours into
 * triangles; the box and the cylinder's caps add their vertices directly. Every triangle passes
 * through one method that settles its winding from the normals, so shape code must supply correct
 * outward normals but need not care about corner order. A final step moves the collected arrays
 * into a new mesh and computes its bounds.
 */
#include "platform/render/MeshBuilder.h"

#include <algorithm>
#include <cmath>

namespace {
struct Builder {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    std::vector<int> tris;

    // Returns the new vertex's index. The three arrays grow together, so one index serves
    // position, normal and texture coordinate.
    int Add(const Vector3& p, const Vector3& normal, const Vector2& t) {
        v.push_back(p);
        n.push_back(normal);
        uv.push_back(t);
        return static_cast<int>(v.size()) - 1;
    }
    // A triangle whose front faces along the vertices' normals (order fixed if needed).
    void Tri(int a, int b, int c) {
        Vector3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
        // The test is on the squared length, so it drops triangles with an area below about 5e-11,
        // whatever the size of the mesh.
        if (glm::dot(face, face) < 1e-20f) return;  // degenerate (poles)
        Vector3 hint = n[a] + n[b] + n[c];
        // Swapping two corners reverses the face. In Plane, the first corners run along +x and
        // then +z, whose cross product points to -y; against a +y normal the dot product is
        // negative, so b and c trade places.
        if (glm::dot(face, hint) < 0) std::swap(b, c);
        tris.push_back(a);
        tris.push_back(b);
        tris.push_back(c);
    }
    // Corners must go around the outline, since the quad is split along the a-c diagonal.
    void Quad(int a, int b, int c, int d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A grid of (cols + 1) x (rows + 1) vertices from a surface function f(u, v) -> (point, normal).
    template <class F>
    void Grid(int cols, int rows, F&& f) {
        // Indices are offset by the vertices already present, so a grid can be added to a builder
        // that holds other parts.
        int base = static_cast<int>(v.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= cols; ++c) {
                float u = static_cast<float>(c) / cols, w = static_cast<float>(r) / rows;
                Vector3 p, normal;
                f(u, w, p, normal);
                Add(p, normal, {u, w});
            }
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                // A row holds cols + 1 vertices. With 24 columns and base 0, the cell at row 1,
                // column 0 uses 25, 26, 51 and 50.
                int i0 = base + r * (cols + 1) + c;
                Quad(i0, i0 + 1, i0 + cols + 2, i0 + cols + 1);
            }
    }
    // Moves the arrays out, so the builder is spent afterwards. Bounds come last because they are
    // read from the mesh's own vertices.
    MeshPtr Finish(const char* name) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        mesh->vertices = std::move(v);
        mesh->normals = std::move(n);
        mesh->uv = std::move(uv);
        mesh->SetTriangles(std::move(tris), 0);
        mesh->RecalculateBounds();
        return mesh;
    }
};

constexpr float kTau = 2 * Mathf::PI;
}  // namespace

namespace MeshBuilder {
MeshPtr Box(const Vector3& size) {
    Builder b;
    // Half extents; taking the absolute value makes a negative size give the same box as a
    // positive one.
    Vector3 h = glm::abs(size) * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& normal : normals) {
        // Two axes across the face.
        Vector3 a = std::fabs(normal.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 c = glm::cross(normal, a);
        // The componentwise product picks the half extent along the normal. For size (2, 4, 6) the
        // +x face has its centre at (1, 0, 0) and its corners at (1, ±2, ±3). Faces share no
        // vertices, which keeps the edges hard.
        Vector3 center = normal * h;
        Vector3 ea = a * h, ec = c * h;
        int i0 = b.Add(center - ea - ec, normal, {0, 0});
        int i1 = b.Add(center + ea - ec, normal, {1, 0});
        int i2 = b.Add(center + ea + ec, normal, {1, 1});
        int i3 = b.Add(center - ea + ec, normal, {0, 1});
        b.Quad(i0, i1, i2, i3);
    }
    return b.Finish("Box");
}

MeshPtr Sphere(float radius, int segments, int rings) {
    // The lower limits keep the shape solid and also protect Grid from dividing by zero.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    Builder b;
    b.Grid(segments, rings, [radius](float u, float w, Vector3& p, Vector3& n) {
        float theta = u * kTau, phi = (1 - w) * Mathf::PI;  // w = 0 at the bottom
        // This is already a unit vector, so it serves as the normal and, scaled by the radius, as
        // the position. The columns at u = 0 and u = 1 meet at the same place but stay separate,
        // so the texture can run from 0 to 1 without folding back.
        n = Vector3(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
        p = n * radius;
    });
    return b.Finish("Sphere");
}

namespace {
// Adds a flat cap as a fan around a centre vertex. It needs rim vertices of its own because the
// cylinder's side normals point outward, not along y.
void Disc(Builder& b, float radius, float y, int segments, bool up) {
    Vector3 normal(0, up ? 1.0f : -1.0f, 0);
    int center = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
    int first = static_cast<int>(b.v.size());
    // The rim's last vertex repeats the first position, so first + s + 1 is valid for the last
    // triangle too.
    for (int s = 0; s <= segments; ++s) {
        float t = static_cast<float>(s) / segments * kTau;
        Vector3 p(std::cos(t) * radius, y, std::sin(t) * radius);
        b.Add(p, normal, {0.5f + 0.5f * std::cos(t), 0.5f + 0.5f * std::sin(t)});
    }
    for (int s = 0; s < segments; ++s) b.Tri(center, first + s, first + s + 1);
}
}  // namespace

MeshPtr Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    Builder b;
    float half = height * 0.5f;
    b.Grid(segments, 1, [radius, half](float u, float w, Vector3& p, Vector3& n) {
        float t = u * kTau;
        n = Vector3(std::cos(t), 0, std::sin(t));
        // One grid row is enough for the side: w = 0 gives -half and w = 1 gives +half.
        p = Vector3(n.x * radius, -half + w * 2 * half, n.z * radius);
    });
    Disc(b, radius, half, segments, true);
    Disc(b, radius, -half, segments, false);
    return b.Finish("Cylinder");
}

MeshPtr Capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // A shorter height would make halfBody negative and push the caps through each other. At
    // exactly 2 x radius the straight part has no length and Tri drops its triangles.
    height = std::max(height, 2 * radius);
    float halfBody = height * 0.5f - radius;
    Builder b;
    int rows = 2 * capRings + 1;
    // One grid from the bottom pole to the top pole; the middle row spans the straight part.
    b.Grid(segments, rows, [=](float u, float w, Vector3& p, Vector3& n) {
        float theta = u * kTau;
        // Recovers the whole row number from w; truncating could land one row too low after float
        // rounding.
        int row = static_cast<int>(std::lround(w * rows));
        float phi;
        float yOffset;
        // With 8 cap rings there are 18 vertex rows: 0 to 8 go from the bottom pole to the
        // equator, 9 to 17 from the equator to the top pole. Rows 8 and 9 share the same normals
        // and differ only in yOffset, which forms the straight side.
        if (row <= capRings) {
            phi = Mathf::PI - (static_cast<float>(row) / capRings) * (Mathf::PI / 2);  // bottom cap
            yOffset = -halfBody;
        } else {
            phi = (Mathf::PI / 2) - (static_cast<float>(row - capRings - 1) / capRings) * (Mathf::PI / 2);
            yOffset = halfBody;
        }
        n = Vector3(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
        p = n * radius + Vector3(0, yOffset, 0);
    });
    return b.Finish("Capsule");
}

MeshPtr Torus(float majorRadius, float minorRadius, int segments, int sides) {
    segments = std::max(3, segments);
    sides = std::max(3, sides);
    Builder b;
    b.Grid(segments, sides, [=](float u, float w, Vector3& p, Vector3& n) {
        float a = u * kTau, t = w * kTau;
        Vector3 ring(std::cos(a), 0, std::sin(a));
        // The angle t turns around the tube. With the default radii, t = 0 lies 1.25 from the axis
        // and half a turn later the point lies 0.75 from it.
        n = ring * std::cos(t) + Vector3(0, std::sin(t), 0);
        p = ring * majorRadius + n * minorRadius;
    });
    return b.Finish("Torus");
}

MeshPtr Plane(const Vector2& size, int divisions) {
    divisions = std::max(1, divisions);
    Builder b;
    b.Grid(divisions, divisions, [size](float u, float w, Vector3& p, Vector3& n) {
        n = Vector3(0, 1, 0);
        // Subtracting 0.5 centres the plane: size (4, 2) spans x from -2 to 2 and z from -1 to 1.
        p = Vector3((u - 0.5f) * size.x, 0, (w - 0.5f) * size.y);
    });
    return b.Finish("Plane");
}
}  // namespace MeshBuilder
