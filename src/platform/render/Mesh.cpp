/*
 * Keeps a mesh's triangle lists, one per submesh, and works out bounds and normals from the public
 * vertex array. Changing vertices or triangles refreshes neither, so callers run the Recalculate
 * methods once the geometry is in place. Each method here that alters the mesh also raises the
 * version.
 */
#include "platform/render/Mesh.h"

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // Static because the method returns a reference, which must outlive the call.
    static const std::vector<int> none;
    return submesh >= 0 && submesh < SubMeshCount() ? submeshes_[submesh] : none;
}

void Mesh::SetTriangles(std::vector<int> indices, int submesh) {
    if (submesh < 0) return;
    // Skipped submeshes become empty lists: setting submesh 2 on an empty mesh makes three.
    if (submesh >= SubMeshCount()) submeshes_.resize(submesh + 1);
    submeshes_[submesh] = std::move(indices);
    ++version_;
}

void Mesh::SetTriangles(const int* indices, size_t count, int submesh) {
    if (submesh < 0) return;
    if (submesh >= SubMeshCount()) submeshes_.resize(submesh + 1);
    submeshes_[submesh].assign(indices, indices + count);
    ++version_;
}

std::vector<int> Mesh::AllTriangles() const {
    std::vector<int> all;
    for (const auto& s : submeshes_) all.insert(all.end(), s.begin(), s.end());
    return all;
}

int Mesh::TriangleCount() const {
    size_t n = 0;
    for (const auto& s : submeshes_) n += s.size();
    return static_cast<int>(n / 3);
}

void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
    } else {
        // Starting from a real vertex, not zero, keeps the origin out of the box.
        Vector3 mn = vertices[0], mx = vertices[0];
        for (const auto& v : vertices) {
            mn = glm::min(mn, v);
            mx = glm::max(mx, v);
        }
        bounds_.SetMinMax(mn, mx);
    }
    ++version_;
}

void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3(0));
    for (const auto& s : submeshes_) {
        // Leftover indices are ignored: seven give triangles at 0 and 3.
        for (size_t i = 0; i + 2 < s.size(); i += 3) {
            int a = s[i], b = s[i + 1], c = s[i + 2];
            if (a < 0 || b < 0 || c < 0 || size_t(a) >= vertices.size() || size_t(b) >= vertices.size() ||
                size_t(c) >= vertices.size())
                continue;
            // Clockwise triangles seen from the front face the viewer in the left-handed world.
            Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
            // The cross product's length is twice the triangle's area, so adding it unnormalized
            // gives larger faces more weight.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (auto& n : normals) n = Vec::Normalized(n);
    ++version_;
}

void Mesh::Clear() {
    vertices.clear();
    normals.clear();
    uv.clear();
    colors.clear();
    boneWeights.clear();
    bindposes.clear();
    submeshes_.clear();
    bounds_ = Bounds();
    ++version_;
}
