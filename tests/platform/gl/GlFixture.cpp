/*
 * Builds the cube mesh that GL tests draw, face by face from six normals. Corners are not shared
 * between faces, which gives 24 vertices and 36 indices, so each face keeps its own flat normal
 * and full uv square.
 */
#include "GlFixture.h"

MeshPtr TestCube() {
    auto mesh = std::make_shared<Mesh>();
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<int> tris;
    for (const Vector3& normal : normals) {
        // Two axes spanning the face; the triangles run clockwise seen from outside, the
        // front-face winding of the left-handed world.
        Vector3 u = std::abs(normal.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        Vector3 v = glm::cross(normal, u);
        int base = static_cast<int>(mesh->vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const Vector2& k : corners) {
            // Each coordinate is 1 or -1 before halving, so the corners lie at 0.5 from the centre
            // on every axis.
            mesh->vertices.push_back((normal + u * k.x + v * k.y) * 0.5f);
            mesh->normals.push_back(normal);
            mesh->uv.push_back(Vector2(k.x * 0.5f + 0.5f, k.y * 0.5f + 0.5f));
        }
        for (int t : {0, 2, 1, 0, 3, 2}) tris.push_back(base + t);
    }
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles(tris, 0);
    mesh->RecalculateBounds();
    return mesh;
}
