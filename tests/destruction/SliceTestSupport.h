#pragma once
// Geometry checks for sliced pieces: volume, closedness, finiteness; and small meshes to cut.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "destruction/PartMesh.h"
#include "platform/render/Mesh.h"

namespace slicetest {

struct Triangle {
    Vector3 a, b, c;
};

inline std::vector<Triangle> TrianglesOf(const MeshDestroy::PartMesh& part) {
    std::vector<Triangle> out;
    for (const auto& list : part.Triangles)
        for (size_t j = 0; j + 2 < list.size(); j += 3)
            out.push_back({part.Vertices[list[j]], part.Vertices[list[j + 1]], part.Vertices[list[j + 2]]});
    return out;
}

inline std::vector<Triangle> TrianglesOf(const Mesh& mesh) {
    std::vector<Triangle> out;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& list = mesh.GetTriangles(s);
        for (size_t j = 0; j + 2 < list.size(); j += 3)
            out.push_back({mesh.vertices[list[j]], mesh.vertices[list[j + 1]], mesh.vertices[list[j + 2]]});
    }
    return out;
}

// Enclosed volume; positive when every triangle faces outward (front = cross(b - a, c - a)).
// Summed about a point off every cutting plane the tests use, so that a hole anywhere changes it.
inline double Volume(const std::vector<Triangle>& triangles) {
    const glm::dvec3 r(0.1234, 0.3456, 0.2345);
    double v = 0;
    for (const auto& t : triangles)
        v += glm::dot(glm::dvec3(t.a) - r, glm::cross(glm::dvec3(t.b) - r, glm::dvec3(t.c) - r));
    return v / 6.0;
}

inline bool AllFinite(const MeshDestroy::PartMesh& part) {
    for (const auto& v : part.Vertices)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return false;
    for (const auto& n : part.Normals)
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return false;
    for (const auto& uv : part.UV)
        if (!std::isfinite(uv.x) || !std::isfinite(uv.y)) return false;
    return std::isfinite(part.Bounds.center.x) && std::isfinite(part.Bounds.extents.x);
}

// A closed, consistently wound surface: after welding points closer than `tolerance` and
// splitting edges at points that lie on them (cap fans meet the side triangles there), every
// edge is walked as often in one direction as in the other. Returns the number of unmatched
// directed edges (0 for a closed piece).
inline int OpenEdges(const std::vector<Triangle>& triangles, float tolerance = 1e-4f) {
    std::vector<Vector3> points;
    auto weld = [&](const Vector3& p) {
        for (size_t i = 0; i < points.size(); ++i)
            if (glm::length(points[i] - p) <= tolerance) return static_cast<int>(i);
        points.push_back(p);
        return static_cast<int>(points.size()) - 1;
    };
    std::vector<std::pair<int, int>> edges;
    for (const auto& t : triangles) {
        int ids[3] = {weld(t.a), weld(t.b), weld(t.c)};
        if (ids[0] == ids[1] || ids[1] == ids[2] || ids[0] == ids[2]) continue;  // no area
        for (int e = 0; e < 3; ++e) edges.push_back({ids[e], ids[(e + 1) % 3]});
    }
    std::map<std::pair<int, int>, int> count;
    for (const auto& [from, to] : edges) {
        const Vector3 a = points[from], b = points[to];
        const Vector3 d = b - a;
        const float len2 = glm::dot(d, d);
        std::vector<std::pair<float, int>> along{{0.0f, from}, {1.0f, to}};
        for (size_t k = 0; k < points.size(); ++k) {
            if (int(k) == from || int(k) == to) continue;
            float s = glm::dot(points[k] - a, d) / len2;
            if (s <= 0 || s >= 1) continue;
            if (glm::length(a + d * s - points[k]) <= tolerance) along.push_back({s, int(k)});
        }
        std::sort(along.begin(), along.end());
        for (size_t i = 0; i + 1 < along.size(); ++i) ++count[{along[i].second, along[i + 1].second}];
    }
    int open = 0;
    for (const auto& [edge, n] : count) {
        auto it = count.find({edge.second, edge.first});
        int back = it == count.end() ? 0 : it->second;
        if (n != back) open += std::abs(n - back);
    }
    return open / 2 + open % 2;
}

// A box of `size` centred at `center`: 24 vertices (flat normals, a texture square per face),
// 12 triangles wound so that cross(b - a, c - a) points out.
inline std::shared_ptr<Mesh> MakeBox(const Vector3& center = Vector3(0), const Vector3& size = Vector3(1)) {
    auto mesh = std::make_shared<Mesh>();
    const Vector3 h = size * 0.5f;
    const Vector3 faces[6][2] = {
        {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
        {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}},  {{0, 0, -1}, {1, 0, 0}},
    };
    std::vector<int> triangles;
    for (const auto& face : faces) {
        const Vector3 n = face[0], u = face[1], v = glm::cross(n, u);  // cross(u, v) == n
        const int first = static_cast<int>(mesh->vertices.size());
        const Vector2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& c : corners) {
            mesh->vertices.push_back(center + (n + u * c.x + v * c.y) * h);
            mesh->normals.push_back(n);
            mesh->uv.push_back((c + Vector2(1)) * 0.5f);
        }
        for (int i : {0, 1, 2, 0, 2, 3}) triangles.push_back(first + i);
    }
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// A sphere of `stacks` x `slices` quads, outward wound (2 * stacks * slices triangles).
inline std::shared_ptr<Mesh> MakeSphere(int stacks, int slices, float radius = 0.5f) {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i <= stacks; ++i) {
        const float phi = Mathf::PI * float(i) / float(stacks);
        for (int j = 0; j <= slices; ++j) {
            const float theta = 2 * Mathf::PI * float(j) / float(slices);
            const Vector3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            mesh->vertices.push_back(n * radius);
            mesh->normals.push_back(n);
            mesh->uv.push_back({float(j) / float(slices), float(i) / float(stacks)});
        }
    }
    std::vector<int> triangles;
    const int row = slices + 1;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
            for (int k : {a, b, d, a, d, c}) triangles.push_back(k);
        }
    mesh->SetTriangles(triangles, 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace slicetest
