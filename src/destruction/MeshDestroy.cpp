#include "destruction/MeshDestroy.h"

#include <cmath>
#include <utility>

#include "core/GameSettings.h"
#include "destruction/ObjectDisappearance.h"
#include "destruction/PartMesh.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"

namespace {
// Part buffers handed back after slicing; later slicing reuses their capacity. Main thread only.
std::vector<MeshDestroy::PartPtr>& FreeParts() {
    static std::vector<MeshDestroy::PartPtr> parts;
    return parts;
}

// The list the passes cut from; reused by every DestroyMesh (slicing never nests).
std::vector<MeshDestroy::PartPtr>& SliceList() {
    static std::vector<MeshDestroy::PartPtr> parts;
    return parts;
}

// A cap triangle whose corners are this close to a line (sine of its angle at the anchor) has
// no usable plane: it covers no area and its winding cannot be told, so it is left out.
constexpr float CollinearSine = 1e-5f;

Vector3 UnitOrZero(const Vector3& v, float& length) {
    length = std::sqrt(glm::dot(v, v));
    return length > 0 ? v / length : Vector3(0);
}
bool Before(const Vector3& a, const Vector3& b) {
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    return a.z < b.z;
}

// Where the edge from `a` to `b` meets the plane, with the normal and texture coordinate there
// (interpolated at the fraction of the edge, clamped to 0..1; an edge of no length gives the
// values of its start). The ray runs from whichever end comes first in x, y, z order, so every
// triangle sharing the edge, and both sides of the cut, get the very same point: pieces stay
// closed to the last bit, and a later plane through that point sees one point, not two.
void CutEdge(const Plane& plane, const Vector3& a, const Vector3& b, const Vector3& na, const Vector3& nb,
             const Vector2& uva, const Vector2& uvb, Vector3& point, Vector3& normal, Vector2& uv) {
    if (Before(b, a)) {
        CutEdge(plane, b, a, nb, na, uvb, uva, point, normal, uv);
        return;
    }
    float length = 0;
    const Vector3 direction = UnitOrZero(b - a, length);
    const float distance = PlaneRayDistance(plane, a, direction);
    const float fraction = length > 0 ? Mathf::Clamp01(distance / length) : 0.0f;
    point = a + direction * distance;
    normal = na + (nb - na) * fraction;
    uv = uva + (uvb - uva) * fraction;
}
}  // namespace

Plane PlaneThrough(const Vector3& point, const Vector3& direction) {
    Plane plane;
    float length = 0;
    plane.normal = UnitOrZero(direction, length);
    plane.distance = -glm::dot(plane.normal, point);
    return plane;
}

float PlaneRayDistance(const Plane& plane, const Vector3& o, const Vector3& u) {
    const float along = glm::dot(plane.normal, u);
    if (std::fabs(along) < 8 * Mathf::Epsilon) return 0;  // parallel (Mathf::Approximately(along, 0))
    return -(glm::dot(plane.normal, o) + plane.distance) / along;
}

MeshDestroy::~MeshDestroy() = default;

Transform* MeshDestroy::Parent() const {
    if (Transform* p = parent.Get()) return p;
    return GetTransform();
}

float MeshDestroy::ExplodeForce() {
    if (Mathf::Approximately(explodeForce, 0.0f)) explodeForce = GameSettings::Instance()->ExplodeForce();
    return explodeForce;
}

MeshPtr MeshDestroy::GetMesh() {
    if (!originalMesh)
        if (auto* filter = GetComponent<MeshFilter>()) originalMesh = filter->mesh;
    return originalMesh;
}

MaterialPtr MeshDestroy::GetMaterial() {
    if (auto* renderer = GetComponent<MeshRenderer>()) return renderer->GetMaterial();
    return nullptr;
}

MeshDestroy::PartPtr MeshDestroy::NewPart() {
    auto& free = FreeParts();
    if (free.empty()) return std::make_unique<PartMesh>();
    PartPtr part = std::move(free.back());
    free.pop_back();
    return part;
}

void MeshDestroy::Recycle(PartPtr part) {
    if (!part) return;
    // Four passes hold at most 16 + 32 parts at once; more would only keep memory.
    constexpr size_t MaxFreeParts = 64;
    if (FreeParts().size() >= MaxFreeParts) return;
    part->Clear();
    FreeParts().push_back(std::move(part));
}

MeshDestroy::PartPtr MeshDestroy::MakeMainPart(const Mesh& mesh) {
    PartPtr part = NewPart();
    const size_t count = mesh.vertices.size();
    part->Vertices.assign(mesh.vertices.begin(), mesh.vertices.end());
    part->Normals.assign(mesh.normals.begin(), mesh.normals.begin() + std::min(mesh.normals.size(), count));
    part->Normals.resize(count, Vector3(0));
    part->UV.assign(mesh.uv.begin(), mesh.uv.begin() + std::min(mesh.uv.size(), count));
    part->UV.resize(count, Vector2(0));
    part->filled_ = true;
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const std::vector<int>& source = mesh.GetTriangles(s);
        std::vector<int>& target = part->SubmeshList(part->Triangles, s);
        target.clear();
        for (size_t j = 0; j + 2 < source.size(); j += 3) {
            int a = source[j], b = source[j + 1], c = source[j + 2];
            if (a < 0 || b < 0 || c < 0 || size_t(a) >= count || size_t(b) >= count || size_t(c) >= count) continue;
            target.push_back(a);
            target.push_back(b);
            target.push_back(c);
        }
    }
    if (count > 0) {
        Vector3 mn = mesh.vertices[0], mx = mesh.vertices[0];
        for (const Vector3& v : mesh.vertices) {
            mn = glm::min(mn, v);
            mx = glm::max(mx, v);
        }
        part->Bounds.SetMinMax(mn, mx);
    }
    return part;
}

void MeshDestroy::AddCapSegment(CapFan& fan, int subMesh, PartMesh& partMesh, const Vector3& normal,
                                const Vector3& vertex1, const Vector3& vertex2, const Vector2& uv1, const Vector2& uv2) {
    if (!fan.set) {
        fan.set = true;
        fan.vertex = vertex1;
        fan.uv = uv1;
        return;
    }
    const Vector3 side1 = vertex1 - fan.vertex;
    const Vector3 side2 = vertex2 - fan.vertex;
    const Vector3 cross = glm::cross(side1, side2);
    const float area2 = glm::dot(cross, cross);
    // In line with the anchor (or of no length): written so that NaN also fails.
    if (!(area2 > CollinearSine * CollinearSine * glm::dot(side1, side1) * glm::dot(side2, side2))) return;
    fan.plane.normal = cross / std::sqrt(area2);
    fan.plane.distance = -glm::dot(fan.plane.normal, fan.vertex);
    if (fan.plane.GetSide(fan.vertex + normal))
        partMesh.AddTriangle(subMesh, fan.vertex, vertex1, vertex2, normal, normal, normal, fan.uv, uv1, uv2);
    else
        partMesh.AddTriangle(subMesh, fan.vertex, vertex2, vertex1, normal, normal, normal, fan.uv, uv1, uv2);
}

void MeshDestroy::AddEdge(int subMesh, PartMesh& partMesh, const Vector3& normal, const Vector3& vertex1,
                          const Vector3& vertex2, const Vector2& uv1, const Vector2& uv2) {
    CapFan fan{edgeSet, edgeVertex, edgeUV, edgePlane};
    AddCapSegment(fan, subMesh, partMesh, normal, vertex1, vertex2, uv1, uv2);
    edgeSet = fan.set;
    edgeVertex = fan.vertex;
    edgeUV = fan.uv;
    edgePlane = fan.plane;
}

void MeshDestroy::Split(const PartMesh& original, const Plane& plane, PartMesh& positive, PartMesh& negative) {
    const auto& V = original.Vertices;
    const auto& N = original.Normals;
    const auto& UV = original.UV;
    const Vector3 positiveCap = -plane.normal, negativeCap = plane.normal;

    for (int i = 0; i < static_cast<int>(original.Triangles.size()); ++i) {
        const std::vector<int>& triangles = original.Triangles[i];
        CapFan positiveFan, negativeFan;
        for (size_t j = 0; j + 2 < triangles.size(); j += 3) {
            const int t[3] = {triangles[j], triangles[j + 1], triangles[j + 2]};
            const bool up[3] = {plane.GetSide(V[t[0]]), plane.GetSide(V[t[1]]), plane.GetSide(V[t[2]])};
            const int k = int(up[0]) + int(up[1]) + int(up[2]);
            if (k == 3 || k == 0) {
                (k == 3 ? positive : negative)
                    .AddTriangle(i, V[t[0]], V[t[1]], V[t[2]], N[t[0]], N[t[1]], N[t[2]], UV[t[0]], UV[t[1]], UV[t[2]]);
                continue;
            }
            const int s = up[1] == up[2] ? 0 : (up[0] == up[2] ? 1 : 2);
            const int a = t[s], b = t[(s + 1) % 3], c = t[(s + 2) % 3];
            const Vector3 &A = V[a], &B = V[b], &C = V[c];
            Vector3 P1, P2, NP1, NP2;
            Vector2 UP1, UP2;
            CutEdge(plane, A, B, N[a], N[b], UV[a], UV[b], P1, NP1, UP1);
            CutEdge(plane, A, C, N[a], N[c], UV[a], UV[c], P2, NP2, UP2);
            // The side holding A alone gets one triangle, the other side two.
            PartMesh& single = up[s] ? positive : negative;
            PartMesh& pair = up[s] ? negative : positive;
            AddCapSegment(positiveFan, i, positive, positiveCap, P1, P2, UP1, UP2);
            AddCapSegment(negativeFan, i, negative, negativeCap, P1, P2, UP1, UP2);
            single.AddTriangle(i, A, P1, P2, N[a], NP1, NP2, UV[a], UP1, UP2);
            pair.AddTriangle(i, P1, B, C, NP1, N[b], N[c], UP1, UV[b], UV[c]);
            pair.AddTriangle(i, P1, C, P2, NP1, N[c], NP2, UP1, UV[c], UP2);
        }
    }
    if (positive.IsValide()) positive.FillArrays();
    if (negative.IsValide()) negative.FillArrays();
}

MeshDestroy::PartPtr MeshDestroy::GenerateMesh(const PartMesh& original, const Plane& plane, bool left) {
    PartPtr part = NewPart();
    const auto& V = original.Vertices;
    const auto& N = original.Normals;
    const auto& UV = original.UV;
    const Vector3 capNormal = left ? -plane.normal : plane.normal;

    for (int i = 0; i < static_cast<int>(original.Triangles.size()); ++i) {
        const std::vector<int>& triangles = original.Triangles[i];
        edgeSet = false;
        for (size_t j = 0; j + 2 < triangles.size(); j += 3) {
            const int t[3] = {triangles[j], triangles[j + 1], triangles[j + 2]};
            bool kept[3];
            int k = 0;
            for (int m = 0; m < 3; ++m) {
                kept[m] = plane.GetSide(V[t[m]]) == left;
                k += kept[m] ? 1 : 0;
            }
            if (k == 0) continue;
            if (k == 3) {
                part->AddTriangle(i, V[t[0]], V[t[1]], V[t[2]], N[t[0]], N[t[1]], N[t[2]], UV[t[0]], UV[t[1]],
                                  UV[t[2]]);
                continue;
            }
            // The lone vertex is the one on its own side; both sides of a cut pick the same one,
            // so they compute the same cut points.
            const int s = kept[1] == kept[2] ? 0 : (kept[0] == kept[2] ? 1 : 2);
            const int a = t[s], b = t[(s + 1) % 3], c = t[(s + 2) % 3];
            const Vector3 &A = V[a], &B = V[b], &C = V[c];

            Vector3 P1, P2, NP1, NP2;
            Vector2 UP1, UP2;
            CutEdge(plane, A, B, N[a], N[b], UV[a], UV[b], P1, NP1, UP1);
            CutEdge(plane, A, C, N[a], N[c], UV[a], UV[c], P2, NP2, UP2);

            AddEdge(i, *part, capNormal, P1, P2, UP1, UP2);
            if (k == 1) {
                part->AddTriangle(i, A, P1, P2, N[a], NP1, NP2, UV[a], UP1, UP2);
            } else {
                part->AddTriangle(i, P1, B, C, NP1, N[b], N[c], UP1, UV[b], UV[c]);
                part->AddTriangle(i, P1, C, P2, NP1, N[c], NP2, UP1, UV[c], UP2);
            }
        }
    }
    edgeSet = false;
    if (part->IsValide()) part->FillArrays();
    return part;
}

void MeshDestroy::CutParts(std::vector<PartPtr>& parts, const std::function<Vector3()>& direction) {
    for (int pass = 0; pass < CutPasses; ++pass) {
        nextParts_.clear();
        for (PartPtr& part : parts) {
            // The enlargement keeps the centre: the plane goes through the middle of the part's box.
            Bounds box = part->Bounds;
            box.extents += Vector3(0.25f);
            const Plane plane = PlaneThrough(box.center, direction ? direction() : Random::OnUnitSphere());
            PartPtr positive = NewPart(), negative = NewPart();
            Split(*part, plane, *positive, *negative);
            for (PartPtr* side : {&positive, &negative}) {
                if ((*side)->IsValide())
                    nextParts_.push_back(std::move(*side));
                else
                    Recycle(std::move(*side));
            }
            Recycle(std::move(part));
        }
        parts.swap(nextParts_);
    }
    nextParts_.clear();
}

void MeshDestroy::DestroyMesh(float destroyScale) {
    MeshPtr mesh = GetMesh();
    if (!mesh || mesh->vertices.empty() || mesh->TriangleCount() == 0) return;
    if (!(destroyScale > 0)) destroyScale = 1;

    std::vector<PartPtr>& parts = SliceList();
    parts.clear();
    parts.push_back(MakeMainPart(*mesh));
    CutParts(parts);
    if (parts.empty()) return;  // no triangle survived the checks: nothing to show

    Transform* placement = Parent();
    GameObject* container = GameObject::Create("ObjectDisappearance");
    container->SetLayer("Fx");
    container->GetTransform()->SetParent(placement->Parent(), true);
    container->GetTransform()->SetPosition(placement->Position());
    auto* disappearance = container->AddComponent<ObjectDisappearance>();

    const MaterialPtr material = GetMaterial();
    const float force = ExplodeForce();
    const Vector3 pushPoint = placement->Position();
    const int fragments = static_cast<int>(parts.size());
    for (PartPtr& part : parts) {
        GameObject* fragment = part->MakeFragmentObject(*this, container->GetTransform(), material, destroyScale);
        disappearance->AddObject(fragment);
        // The box centre is the fragment's offset from the mesh origin, in the mesh's own axes.
        part->fragmentBody->AddForceAtPosition(part->Bounds.center * force, pushPoint, ForceMode::Force);
    }
    disappearance->Play();

    if (Trace::Enabled())
        TraceEvent("slice")
            .Field("object", GetGameObject()->Name())
            .Field("triangles", mesh->TriangleCount())
            .Field("fragments", fragments)
            .Field("position", pushPoint);

    for (PartPtr& part : parts) Recycle(std::move(part));
    parts.clear();
}
