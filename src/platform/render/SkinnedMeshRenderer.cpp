/*
 * Skins a mesh on the CPU and estimates its bounds. BakeMesh first builds one matrix per bone in
 * skin_, then blends up to four of them per vertex and writes the result into the caller's mesh.
 * skin_ is scratch storage shared by the calls, so two bakes of one renderer must not run at the
 * same time. WorldBounds uses the rest mesh and the bone positions without baking.
 */
#include "platform/render/SkinnedMeshRenderer.h"

#include "platform/scene/GameObject.h"

void SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (!sharedMesh) {
        out.Clear();
        return;
    }
    const Mesh& rest = *sharedMesh;
    const Transform* self = GetTransform();
    Matrix4 worldToLocal = self ? self->WorldToLocalMatrix() : Matrix4(1.0f);
    size_t boneCount = bones.size();
    skin_.resize(boneCount);
    bool allValid = true;
    for (size_t b = 0; b < boneCount; ++b) {
        Transform* bone = bones[b].Get();
        if (!bone || b >= rest.bindposes.size()) {
            skin_[b] = Matrix4(1.0f);
            allValid = false;
            continue;
        }
        // Read from right to left: the bind pose takes a rest vertex into the bone's space, the
        // bone places it in the world, and worldToLocal brings it into this renderer's space.
        skin_[b] = worldToLocal * bone->LocalToWorldMatrix() * rest.bindposes[b];
    }
    out.name = rest.name;
    out.vertices.resize(rest.vertices.size());
    out.normals.resize(rest.normals.size());
    // Weights must match the vertices one to one; otherwise the rest pose is copied.
    bool skinned = !rest.boneWeights.empty() && rest.boneWeights.size() == rest.vertices.size() && boneCount > 0;
    for (size_t i = 0; i < rest.vertices.size(); ++i) {
        Vector3 v = rest.vertices[i];
        Vector3 n = i < rest.normals.size() ? rest.normals[i] : Vector3(0);
        if (skinned) {
            const BoneWeight& w = rest.boneWeights[i];
            Matrix4 m(0.0f);
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                int bi = w.boneIndex[k];
                if (w.weight[k] <= 0 || bi < 0 || static_cast<size_t>(bi) >= boneCount) continue;
                if (!allValid && (!bones[bi].Get() || static_cast<size_t>(bi) >= rest.bindposes.size())) continue;
                m += skin_[bi] * w.weight[k];
                total += w.weight[k];
            }
            if (total > 0) {
                // Dividing by the weight really used keeps the scale when an influence was
                // skipped: with 0.6 valid and 0.4 dropped, the sum is divided by 0.6.
                m /= total;
                v = Vector3(m * Vector4(v, 1.0f));
                // A fourth component of 0 keeps the bones' translation out of the normal.
                n = Vec::Normalized(Vector3(m * Vector4(n, 0.0f)));
            }
        }
        out.vertices[i] = v;
        if (i < out.normals.size()) out.normals[i] = n;
    }
    out.uv = rest.uv;
    out.colors = rest.colors;
    out.SetSubMeshCount(rest.SubMeshCount());
    // Equal triangle lists are left alone, so baking again into the same mesh does not set them
    // anew.
    for (int s = 0; s < rest.SubMeshCount(); ++s)
        if (out.GetTriangles(s) != rest.GetTriangles(s)) out.SetTriangles(rest.GetTriangles(s), s);
    out.RecalculateBounds();
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    if (!sharedMesh) return Renderer::WorldBounds();
    // The rest pose's bounds, grown by the spread of the bones, is close enough for culling.
    const Transform* t = GetTransform();
    Bounds local = sharedMesh->GetBounds();
    Bounds world(t->TransformPoint(local.center), Vector3(0));
    for (int i = 0; i < 8; ++i) {
        Vector3 corner = local.center + Vector3((i & 1) ? local.extents.x : -local.extents.x,
                                                (i & 2) ? local.extents.y : -local.extents.y,
                                                (i & 4) ? local.extents.z : -local.extents.z);
        world.Encapsulate(t->TransformPoint(corner));
    }
    for (const auto& bone : bones)
        if (Transform* b = bone.Get()) world.Encapsulate(b->Position());
    return world;
}
