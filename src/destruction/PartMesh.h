#pragma once
// One piece of mesh while a MeshDestroy slices: triangles are collected with their own three
// vertices each (never shared), then copied into the finished arrays. The fragment objects of a
// destruction are made here too, straight from the final pieces the cutting passes leave.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "destruction/FragmentPool.h"
#include "destruction/MeshDestroy.h"
#include "platform/math/Math.h"
#include "platform/render/Material.h"

class GameObject;
class Rigidbody;
class Transform;

class MeshDestroy::PartMesh {
public:
    std::vector<Vector3> _Verticies;
    std::vector<Vector3> _Normals;
    std::vector<std::vector<int>> _Triangles;
    std::vector<Vector2> _UVs;
    std::vector<Vector3> Vertices;
    std::vector<Vector3> Normals;
    std::vector<std::vector<int>> Triangles;
    std::vector<Vector2> UV;
    // Starts as the zero box at the mesh's origin and grows with every triangle, so it always
    // contains the origin; the next pass aims its plane at its centre.
    ::Bounds Bounds;

    // Something was collected: vertices, normals, triangles and texture coordinates (in the
    // lists, or in the arrays once filled).
    bool IsValide() const;
    void AddTriangle(int submesh, const Vector3& vert1, const Vector3& vert2, const Vector3& vert3,
                     const Vector3& normal1, const Vector3& normal2, const Vector3& normal3, const Vector2& uv1,
                     const Vector2& uv2, const Vector2& uv3);
    // Makes the collected lists the finished arrays (Vertices, Normals, Triangles, UV).
    void FillArrays();
    // Makes the finished arrays from `count` corners written three per triangle, submesh after
    // submesh (`submeshEnds` counts the corners up to the end of each), with the box of corners
    // `min` and `max`. Replaces whatever the arrays held.
    void Assign(const Vector3* vertices, const Vector3* normals, const Vector2* uvs, size_t count,
                const uint32_t* submeshEnds, size_t submeshes, const Vector3& min, const Vector3& max);
    // Where every fragment of one destruction goes: the same local pose under the same parent,
    // worked out once (as Transform::SetPositionAndRotation would for each), and the layer.
    struct Placement {
        Transform* parent = nullptr;
        Vector3 localPosition{0, 0, 0};
        Quaternion localRotation{1, 0, 0, 0};  // before Transform's normalising
        Vector3 localScale{1, 1, 1};
        int layer = 0;
        // Under `parent`, placed and scaled after the slicer's Parent (scale divided by
        // `destroyScale`, a value of 0 or less counting as 1).
        static Placement For(MeshDestroy& original, Transform* parent, float destroyScale);
    };
    // A final piece as the cutting passes leave it in its fragment's mesh: the first `shown`
    // corners are its first submesh's; its distinct points (each corner's position once) and
    // their box.
    struct Shape {
        size_t shown;
        const Vector3* points;
        size_t pointCount;
        Vector3 min, max;
    };
    struct Fragment {
        GameObject* object = nullptr;
        Rigidbody* body = nullptr;
        ::Bounds bounds;  // of the fragment's mesh
    };
    // A fragment object, still switched off: named after the slicer's object, on the
    // placement's layer and under its parent, placed and scaled by it, with a mesh of its own
    // for the final piece's corners (three per triangle, never shared) to be written into.
    static FragmentPool::Parts* PrepareFragment(MeshDestroy& original, const Placement& placement);
    // Finishes it once its mesh holds the corners: the mesh renderer shows the first submesh
    // (every corner is in its vertex list), a convex hull collider of the distinct points (or a
    // thin box when they span no volume) and a dynamic rigid body; then switched on.
    static Fragment FinishFragment(FragmentPool::Parts& parts, const MaterialPtr& material, const Shape& shape);

    // Empties everything, keeping the buffers' capacity.
    void Clear();
    int TriangleCount() const;

private:
    friend class MeshDestroy;
    std::vector<int>& SubmeshList(std::vector<std::vector<int>>& lists, int submesh);
    // Sets the box (and the corners AddTriangle grows it from).
    void SetBox(const Vector3& min, const Vector3& max);
    std::vector<std::vector<int>> spareLists_;  // emptied index lists, kept for reuse
    bool filled_ = false;
    Vector3 min_{0, 0, 0}, max_{0, 0, 0};  // Bounds' corners, kept exact
};
