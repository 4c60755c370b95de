#pragma once
// Triangle mesh data: vertices with normals and texture coordinates, triangles grouped into
// submeshes (one material each), and bounds. Shared between renderers through shared_ptr.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

// Up to four bones that move one vertex, with weights summing to 1.
struct BoneWeight {
    int boneIndex[4] = {0, 0, 0, 0};
    float weight[4] = {0, 0, 0, 0};
};

class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector2> uv;
    std::vector<Color> colors;  // optional, one per vertex
    // Skinning (optional): one weight record per vertex, and per bone the matrix from the mesh's
    // space to the bone's space in the rest pose.
    std::vector<BoneWeight> boneWeights;
    std::vector<Matrix4> bindposes;

    int SubMeshCount() const { return static_cast<int>(submeshes_.size()); }
    void SetSubMeshCount(int count) { submeshes_.resize(count < 0 ? 0 : count); }
    const std::vector<int>& GetTriangles(int submesh) const;
    void SetTriangles(std::vector<int> indices, int submesh);
    // The same from `count` indices, copied into the submesh's list (which keeps its room).
    void SetTriangles(const int* indices, size_t count, int submesh);
    // All submeshes' triangles in order.
    std::vector<int> AllTriangles() const;
    int TriangleCount() const;

    const Bounds& GetBounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    void RecalculateNormals();  // area-weighted face normals per vertex
    void Clear();

    // Bumped on every change made through the methods; the renderer re-uploads on change.
    uint32_t Version() const { return version_; }
    void MarkChanged() { ++version_; }

private:
    std::vector<std::vector<int>> submeshes_;
    Bounds bounds_;
    uint32_t version_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;
