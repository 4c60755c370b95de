#include "destruction/PartMesh.h"

#include <algorithm>
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace {
// Hull margin of a fragment's collider, in the fragment's own units: small, so a fragment lies
// on the floor instead of floating on a rounded shell.
constexpr float FragmentHullMargin = 0.005f;
// The thinnest side of the box that stands in for a hull without volume.
constexpr float FlatFragmentThickness = 0.02f;

// Whether the points span a volume (four of them not in one plane), so that a convex hull of
// them is a real solid. Tolerances scale with the points' box.
bool SpansVolume(const std::vector<Vector3>& points, const Bounds& box) {
    if (points.size() < 4) return false;
    const float size = std::max({box.Size().x, box.Size().y, box.Size().z});
    if (!(size > 0)) return false;
    const float eps = size * 1e-4f;
    const Vector3 p0 = points[0];
    size_t i = 1;
    Vector3 e1(0);
    for (; i < points.size(); ++i) {
        e1 = points[i] - p0;
        if (glm::length(e1) > eps) break;
    }
    Vector3 normal(0);
    for (++i; i < points.size(); ++i) {
        normal = glm::cross(e1, points[i] - p0);
        if (glm::length(normal) > eps * glm::length(e1)) break;
    }
    if (i >= points.size()) return false;
    normal = glm::normalize(normal);
    for (++i; i < points.size(); ++i)
        if (std::fabs(glm::dot(normal, points[i] - p0)) > eps) return true;
    return false;
}
}  // namespace

void MeshDestroy::PartMesh::AddTriangle(int submesh, const Vector3& vert1, const Vector3& vert2,
                                        const Vector3& vert3, const Vector3& normal1, const Vector3& normal2,
                                        const Vector3& normal3, const Vector2& uv1, const Vector2& uv2,
                                        const Vector2& uv3) {
    if (submesh < 0) return;
    if (static_cast<int>(_Triangles.size()) <= submesh) _Triangles.resize(submesh + 1);
    std::vector<int>& indices = _Triangles[submesh];
    const int first = static_cast<int>(_Verticies.size());
    indices.push_back(first);
    indices.push_back(first + 1);
    indices.push_back(first + 2);
    _Verticies.push_back(vert1);
    _Verticies.push_back(vert2);
    _Verticies.push_back(vert3);
    _Normals.push_back(normal1);
    _Normals.push_back(normal2);
    _Normals.push_back(normal3);
    _UVs.push_back(uv1);
    _UVs.push_back(uv2);
    _UVs.push_back(uv3);

    Vector3 mn = glm::min(Bounds.Min(), glm::min(vert1, glm::min(vert2, vert3)));
    Vector3 mx = glm::max(Bounds.Max(), glm::max(vert1, glm::max(vert2, vert3)));
    Bounds.SetMinMax(mn, mx);
}

void MeshDestroy::PartMesh::FillArrays() {
    Vertices.assign(_Verticies.begin(), _Verticies.end());
    Normals.assign(_Normals.begin(), _Normals.end());
    UV.assign(_UVs.begin(), _UVs.end());
    Triangles.resize(_Triangles.size());
    for (size_t i = 0; i < _Triangles.size(); ++i) Triangles[i].assign(_Triangles[i].begin(), _Triangles[i].end());
}

void MeshDestroy::PartMesh::Clear() {
    _Verticies.clear();
    _Normals.clear();
    for (auto& list : _Triangles) list.clear();
    _Triangles.clear();
    _UVs.clear();
    Vertices.clear();
    Normals.clear();
    for (auto& list : Triangles) list.clear();
    Triangles.clear();
    UV.clear();
    fragmentObject = nullptr;
    Bounds = ::Bounds();
    fragmentBody = nullptr;
}

int MeshDestroy::PartMesh::TriangleCount() const {
    size_t n = 0;
    for (const auto& list : Triangles) n += list.size();
    return static_cast<int>(n / 3);
}

GameObject* MeshDestroy::PartMesh::MakeFragmentObject(MeshDestroy& original, Transform* parent,
                                                      const MaterialPtr& material, float destroyScale) {
    if (!(destroyScale > 0)) destroyScale = 1;
    Transform* placement = original.Parent();
    GameObject* fragment = GameObject::Create(original.GetGameObject()->Name(), parent);
    fragment->SetLayer("Fx");
    Transform* t = fragment->GetTransform();
    t->SetPositionAndRotation(placement->Position(), placement->Rotation());
    t->SetLocalScale(placement->LocalScale() / destroyScale);

    // A new mesh has one submesh: the first list is shown, any others are left out.
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = Vertices;
    mesh->normals = Normals;
    mesh->uv = UV;
    mesh->SetSubMeshCount(1);
    if (!Triangles.empty()) mesh->SetTriangles(Triangles[0], 0);
    mesh->RecalculateBounds();
    Bounds = mesh->GetBounds();

    auto* renderer = fragment->AddComponent<MeshRenderer>();
    renderer->sharedMaterials.assign(1, material);
    fragment->AddComponent<MeshFilter>()->mesh = mesh;
    if (SpansVolume(mesh->vertices, Bounds)) {
        auto* hull = fragment->AddComponent<MeshCollider>();
        hull->SetSharedMesh(mesh);
        hull->SetMargin(FragmentHullMargin);
    } else {
        // Too few distinct points for a hull: a thin box over the piece instead.
        auto* box = fragment->AddComponent<BoxCollider>();
        box->SetCenter(Bounds.center);
        box->SetSize(glm::max(Bounds.Size(), Vector3(FlatFragmentThickness)));
    }
    fragmentBody = fragment->AddComponent<Rigidbody>();
    fragmentObject = fragment;
    return fragment;
}
