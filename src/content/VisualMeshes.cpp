/*
 * Generates the game's simple meshes and tiling textures in code and keeps each in a
 * function-local static, so the work is done on first use. Callers share the cached object, and a
 * change made through one pointer shows up everywhere it is used. Hand-built meshes gather
 * vertices in the mesh and indices in a separate list, which Finish installs at the end; the
 * others come straight from MeshBuilder. The textures are computed pixel by pixel and marked as
 * changed once they are complete.
 */
#include "content/VisualMeshes.h"

#include <cmath>

#include "platform/render/MeshBuilder.h"

namespace {
// Copies `src` into `dst` moved by `m` (normals turned by its rotation part).
void Append(Mesh& dst, std::vector<int>& tris, const Mesh& src, const Matrix4& m) {
    // Has to be read before any vertex is added, since it shifts the source's indices: with 40
    // vertices already present, triangle 0, 1, 2 becomes 40, 41, 42.
    int base = static_cast<int>(dst.vertices.size());
    // The inverse transpose keeps normals perpendicular to the surface even under uneven scaling;
    // for a pure rotation it equals the rotation. `m` must be invertible.
    glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(m)));
    for (size_t i = 0; i < src.vertices.size(); ++i) {
        dst.vertices.push_back(Vector3(m * Vector4(src.vertices[i], 1)));
        // Missing normals become straight up and missing UVs zero, so the three vertex arrays keep
        // equal lengths.
        dst.normals.push_back(Vec::Normalized(n * (i < src.normals.size() ? src.normals[i] : Vector3(0, 1, 0))));
        dst.uv.push_back(i < src.uv.size() ? src.uv[i] : Vector2(0));
    }
    for (int t : src.AllTriangles()) tris.push_back(base + t);
}

// Call it after the vertices are in place, because the bounds are computed here. All triangles go
// into a single submesh.
MeshPtr Finish(const std::shared_ptr<Mesh>& mesh, std::vector<int> tris, const char* name) {
    mesh->name = name;
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(std::move(tris), 0);
    mesh->RecalculateBounds();
    return mesh;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }
}  // namespace

// The cache holds one radius at a time. Another radius builds a new mesh and replaces the entry,
// so alternating between two radii rebuilds on each call.
MeshPtr VisualMeshes::RoundedCube(float radius) {
    static MeshPtr cached;
    static float cachedRadius = -1;
    if (cached && cachedRadius == radius) return cached;
    const float h = 0.5f, r = Mathf::Clamp(radius, 0.0f, 0.5f);
    // Grid lines per face axis: the flat middle and two steps around each rounded edge.
    const float g[6] = {-h, -h + r * 0.3f, -h + r, h - r, h - r * 0.3f, h};
    auto mesh = std::make_shared<Mesh>();
    std::vector<int> tris;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Any axis not parallel to the normal will do for u. With v = n × u, the product u × v
        // points back along n, which the triangle order below depends on.
        Vector3 u = std::abs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v = glm::cross(n, u);
        int base = static_cast<int>(mesh->vertices.size());
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                Vector3 p = n * h + u * g[i] + v * g[j];
                // Pulls the point into the inner box and pushes it out again by r, which rounds
                // edges and corners but leaves the flat middle alone. With r = 0.1, the corner
                // (0.5, 0.5, 0.5) has its inner point at 0.4 and lands at about 0.458 on each
                // axis. With r = 0 the offset vanishes, so the face normal stands in.
                Vector3 inner = glm::clamp(p, Vector3(-h + r), Vector3(h - r));
                Vector3 d = p - inner;
                Vector3 dir = glm::length(d) > 1e-6f ? glm::normalize(d) : n;
                mesh->vertices.push_back(inner + dir * r);
                mesh->normals.push_back(dir);
                mesh->uv.push_back(Vector2((g[i] + h), (g[j] + h)));
            }
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                // Rows are six vertices long, so d is a's neighbour in the next row and c is the
                // one diagonally across. Both triangles wind so that their geometric normal faces
                // outward.
                int a = base + i * 6 + j, b = a + 1, c = a + 7, d = a + 6;
                for (int t : {a, c, b, a, d, c}) tris.push_back(t);
            }
    }
    cached = Finish(mesh, std::move(tris), "RoundedCube");
    cachedRadius = radius;
    return cached;
}

MeshPtr VisualMeshes::Barrel() {
    static MeshPtr cached;
    if (cached) return cached;
    auto mesh = std::make_shared<Mesh>();
    std::vector<int> tris;
    // Cylinders stand along y; turn them to lie along x.
    Matrix4 toX = glm::mat4_cast(Quat::Euler(0, 0, 90));
    Append(*mesh, tris, *MeshBuilder::Cylinder(0.5f, 1.0f, 20), toX);
    // The right-hand matrix applies first: the cylinder is turned, then slid along x. In the
    // opposite order the shift would be turned too and move the lip sideways off the axis.
    Matrix4 lip = glm::translate(Matrix4(1), Vector3(-0.45f, 0, 0)) * toX;
    Append(*mesh, tris, *MeshBuilder::Cylinder(0.62f, 0.16f, 20), lip);
    cached = Finish(mesh, std::move(tris), "Barrel");
    return cached;
}

MeshPtr VisualMeshes::Disc() {
    static MeshPtr cached;
    if (!cached) cached = MeshBuilder::Cylinder(0.5f, 1.0f, 24);
    return cached;
}

MeshPtr VisualMeshes::SmoothSphere() {
    static MeshPtr cached;
    if (!cached) cached = MeshBuilder::Sphere(0.5f, 20, 14);
    return cached;
}

MeshPtr VisualMeshes::Ring() {
    static MeshPtr cached;
    if (!cached) cached = MeshBuilder::Torus(0.38f, 0.12f, 28, 10);
    return cached;
}

TexturePtr VisualMeshes::ShellTexture() {
    static TexturePtr cached;
    if (cached) return cached;
    const int w = 128, hgt = 64;
    auto t = std::make_shared<Texture>(w, hgt);
    t->repeat = true;
    // Plates: rows of offset cells around the shell; seams darker, cell centres lighter.
    for (int y = 0; y < hgt; ++y)
        for (int x = 0; x < w; ++x) {
            float fy = float(y) / hgt * 4.0f;
            int row = int(fy);
            // Odd rows shift by half a cell, like bricks. Six whole cells span the width, so the
            // pattern still meets itself when the texture repeats.
            float fx = float(x) / w * 6.0f + (row % 2 ? 0.5f : 0.0f);
            float cx = fx - std::floor(fx) - 0.5f, cy = fy - std::floor(fy) - 0.5f;
            // The larger of the two distances gives rectangular cells; the factor 1.15 makes the
            // side seams start nearer the centre than the top and bottom ones.
            float edge = std::max(std::abs(cx) * 1.15f, std::abs(cy));
            float seam = Mathf::SmoothStep(0.36f, 0.47f, edge);
            float light = 1.0f - 0.45f * seam + 0.12f * (1.0f - edge * 2.0f);
            // The poles (belly and top) read as one plate.
            if (y < 4 || y >= hgt - 4) light = 0.95f;
            t->SetPixel(x, y, Byte(light), Byte(light * 0.98f), Byte(light * 0.9f), 255);
        }
    t->MarkChanged();
    cached = t;
    return cached;
}

TexturePtr VisualMeshes::FloorTexture() {
    static TexturePtr cached;
    if (cached) return cached;
    const int n = 64;
    auto t = std::make_shared<Texture>(n, n);
    t->repeat = true;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Two by two tiles of 32 pixels make the smallest checkerboard that repeats cleanly.
            // Pixel (5, 40) falls in tile (0, 1), an odd sum, and gets the darker 240 instead of
            // 255.
            bool odd = ((x / 32) + (y / 32)) % 2 == 1;
            float v = odd ? 0.94f : 1.0f;
            // A faint groove between tiles.
            int gx = x % 32, gy = y % 32;
            // Darkens only the first row and column of a tile; the neighbour's groove closes the
            // other two sides.
            if (gx == 0 || gy == 0) v *= 0.9f;
            t->SetPixel(x, y, Byte(v), Byte(v), Byte(v), 255);
        }
    t->MarkChanged();
    cached = t;
    return cached;
}

TexturePtr VisualMeshes::StripeTexture() {
    static TexturePtr cached;
    if (cached) return cached;
    const int n = 64;
    auto t = std::make_shared<Texture>(n, n);
    t->repeat = true;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // x + y is constant along a diagonal, which makes the stripes slant. Their period of
            // 32 divides the size of 64, so they continue across the texture's edges.
            float s = float((x + y) % 32) / 32.0f;
            float a = Mathf::SmoothStep(0.42f, 0.5f, s) * (1.0f - Mathf::SmoothStep(0.92f, 1.0f, s));
            // The colour is plain white and the pattern lives in alpha alone.
            t->SetPixel(x, y, 255, 255, 255, Byte(a));
        }
    t->MarkChanged();
    cached = t;
    return cached;
}
