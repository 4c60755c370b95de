#include "destruction/MeshDestroy.h"

#include <cmath>
#include <cstdint>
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

// Where the edge from `a` to `b` meets the plane, given the ends' signed distances to it (of
// opposite sides: one above 0, the other not), with the normal and texture coordinate there,
// interpolated at the same fraction. The fraction is the ray test's distance over the edge's
// length, da / (da - db), which lies in 0..1 and needs no square root. The edge is walked from
// whichever end comes first in x, y, z order, so every triangle sharing the edge, and both sides
// of the cut, get the very same point: pieces stay closed to the last bit, and a later plane
// through that point sees one point, not two.
inline void CutEdge(const Vector3& a, const Vector3& b, float da, float db, const Vector3& na, const Vector3& nb,
                    const Vector2& uva, const Vector2& uvb, Vector3& point, Vector3& normal, Vector2& uv) {
    if (Before(b, a)) {
        CutEdge(b, a, db, da, nb, na, uvb, uva, point, normal, uv);
        return;
    }
    const float span = da - db;
    const float fraction = span != 0 ? Mathf::Clamp01(da / span) : 0.0f;
    point = a + (b - a) * fraction;
    normal = na + (nb - na) * fraction;
    uv = uva + (uvb - uva) * fraction;
}

// Signed distances of a part's vertices to the plane being cut, reused by every cut (main
// thread only; slicing never nests).
const float* Distances(const std::vector<Vector3>& vertices, const Plane& plane) {
    static std::vector<float> distances;
    if (distances.size() < vertices.size()) distances.resize(vertices.size() + vertices.size() / 2);
    const Vector3 n = plane.normal;
    const float d = plane.distance;
    float* out = distances.data();
    const size_t count = vertices.size();
    const Vector3* v = vertices.data();
    for (size_t i = 0; i < count; ++i) out[i] = n.x * v[i].x + n.y * v[i].y + n.z * v[i].z + d;
    return out;
}

// Whether the cap triangle of the anchor and a cut segment has a usable plane; `cross` is then
// its (unnormalised) normal. Written so that NaN also fails.
inline bool CapCross(const Vector3& anchor, const Vector3& vertex1, const Vector3& vertex2, Vector3& cross) {
    const Vector3 side1 = vertex1 - anchor;
    const Vector3 side2 = vertex2 - anchor;
    cross = glm::cross(side1, side2);
    const float area2 = glm::dot(cross, cross);
    return area2 > CollinearSine * CollinearSine * glm::dot(side1, side1) * glm::dot(side2, side2);
}

// Where one side of a cut is collected: vertex, normal and texture coordinate arrays.
struct SideScratch {
    std::vector<Vector3> v, n;
    std::vector<Vector2> uv;
    void Reserve(size_t count) {
        if (v.size() >= count) return;
        count += count / 2;
        v.resize(count);
        n.resize(count);
        uv.resize(count);
    }
};

// Appends whole triangles to one side's scratch arrays, through raw pointers into storage sized
// beforehand.
struct SideWriter {
    Vector3* v;
    Vector3* n;
    Vector2* uv;
    int count = 0;  // vertices written

    explicit SideWriter(SideScratch& scratch) : v(scratch.v.data()), n(scratch.n.data()), uv(scratch.uv.data()) {}
    void Add(const Vector3& v1, const Vector3& v2, const Vector3& v3, const Vector3& n1, const Vector3& n2,
             const Vector3& n3, const Vector2& uv1, const Vector2& uv2, const Vector2& uv3) {
        Vector3* pv = v + count;
        Vector3* pn = n + count;
        Vector2* pu = uv + count;
        pv[0] = v1, pv[1] = v2, pv[2] = v3;
        pn[0] = n1, pn[1] = n2, pn[2] = n3;
        pu[0] = uv1, pu[1] = uv2, pu[2] = uv3;
        count += 3;
    }
};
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
        part->SetBox(mn, mx);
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
    Vector3 cross;
    if (!CapCross(fan.vertex, vertex1, vertex2, cross)) return;  // in line with the anchor, or of no length
    fan.plane.normal = cross / std::sqrt(glm::dot(cross, cross));
    fan.plane.distance = -glm::dot(fan.plane.normal, fan.vertex);
    // Wound toward the cap normal: the anchor plus the normal lies on the triangle's front side.
    if (glm::dot(cross, normal) > 0)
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
    positive.Clear();
    negative.Clear();
    const Vector3* V = original.Vertices.data();
    const Vector3* N = original.Normals.data();
    const Vector2* UV = original.UV.data();
    const float* D = Distances(original.Vertices, plane);
    const Vector3 positiveCap = -plane.normal, negativeCap = plane.normal;
    const int submeshes = static_cast<int>(original.Triangles.size());

    // First the exact room each side needs: whole triangles, the pieces of cut ones and, at
    // most, one cap triangle per cut triangle after the first of each submesh.
    static std::vector<uint8_t> masks;  // per triangle: bit m set when corner m is above the plane
    size_t triangleCount = 0;
    for (const auto& list : original.Triangles) triangleCount += list.size() / 3;
    if (masks.size() < triangleCount) masks.resize(triangleCount + triangleCount / 2);
    size_t room[2] = {0, 0};  // [0] negative, [1] positive, in triangles
    {
        size_t m = 0;
        for (const auto& list : original.Triangles) {
            size_t cuts = 0;
            const int* t = list.data();
            for (size_t j = 0; j + 2 < list.size(); j += 3, ++m) {
                const uint8_t mask = uint8_t((D[t[j]] > 0) | ((D[t[j + 1]] > 0) << 1) | ((D[t[j + 2]] > 0) << 2));
                masks[m] = mask;
                if (mask == 0 || mask == 7) {
                    ++room[mask == 7];
                } else {
                    ++cuts;
                    room[0] += 2;  // one or two pieces per side: room for two
                    room[1] += 2;
                }
            }
            if (cuts > 1) {
                room[0] += cuts - 1;
                room[1] += cuts - 1;
            }
        }
    }
    // Each side is written into scratch arrays that only ever grow (so nothing is cleared before
    // it is written), then copied into the part in one go.
    static SideScratch scratch[2];
    PartMesh* sides[2] = {&negative, &positive};
    for (int side = 0; side < 2; ++side) scratch[side].Reserve(room[side] * 3);
    SideWriter out[2] = {SideWriter(scratch[0]), SideWriter(scratch[1])};

    size_t m = 0;
    for (int i = 0; i < submeshes; ++i) {
        const std::vector<int>& list = original.Triangles[i];
        const int* t = list.data();
        const int starts[2] = {out[0].count, out[1].count};
        bool fanSet = false;
        Vector3 anchor(0);
        Vector2 anchorUV(0);
        for (size_t j = 0; j + 2 < list.size(); j += 3, ++m) {
            const uint8_t mask = masks[m];
            const int t0 = t[j], t1 = t[j + 1], t2 = t[j + 2];
            if (mask == 0 || mask == 7) {
                out[mask == 7].Add(V[t0], V[t1], V[t2], N[t0], N[t1], N[t2], UV[t0], UV[t1], UV[t2]);
                continue;
            }
            const bool up0 = mask & 1, up1 = mask & 2, up2 = mask & 4;
            const int s = up1 == up2 ? 0 : (up0 == up2 ? 1 : 2);
            const int corners[3] = {t0, t1, t2};
            const int a = corners[s], b = corners[(s + 1) % 3], c = corners[(s + 2) % 3];
            const Vector3 &A = V[a], &B = V[b], &C = V[c];
            Vector3 P1, P2, NP1, NP2;
            Vector2 UP1, UP2;
            CutEdge(A, B, D[a], D[b], N[a], N[b], UV[a], UV[b], P1, NP1, UP1);
            CutEdge(A, C, D[a], D[c], N[a], N[c], UV[a], UV[c], P2, NP2, UP2);
            // The cap over the cut: a fan around the submesh's first cut point, one triangle per
            // further segment, facing into the cut on each side.
            if (!fanSet) {
                fanSet = true;
                anchor = P1;
                anchorUV = UP1;
            } else {
                Vector3 cross;
                if (CapCross(anchor, P1, P2, cross)) {
                    const float facing = glm::dot(cross, plane.normal);
                    if (-facing > 0)
                        out[1].Add(anchor, P1, P2, positiveCap, positiveCap, positiveCap, anchorUV, UP1, UP2);
                    else
                        out[1].Add(anchor, P2, P1, positiveCap, positiveCap, positiveCap, anchorUV, UP1, UP2);
                    if (facing > 0)
                        out[0].Add(anchor, P1, P2, negativeCap, negativeCap, negativeCap, anchorUV, UP1, UP2);
                    else
                        out[0].Add(anchor, P2, P1, negativeCap, negativeCap, negativeCap, anchorUV, UP1, UP2);
                }
            }
            // The side holding A alone gets one triangle, the other side two.
            const int single = (mask >> s) & 1;
            out[single].Add(A, P1, P2, N[a], NP1, NP2, UV[a], UP1, UP2);
            out[1 - single].Add(P1, B, C, NP1, N[b], N[c], UP1, UV[b], UV[c]);
            out[1 - single].Add(P1, C, P2, NP1, N[c], NP2, UP1, UV[c], UP2);
        }
        for (int side = 0; side < 2; ++side) {
            if (out[side].count == starts[side]) continue;
            PartMesh& part = *sides[side];
            std::vector<int>& indices = part.SubmeshList(part.Triangles, i);
            indices.resize(size_t(out[side].count - starts[side]));
            for (size_t k = 0; k < indices.size(); ++k) indices[k] = starts[side] + int(k);
        }
    }
    for (int side = 0; side < 2; ++side) {
        PartMesh& part = *sides[side];
        const size_t count = size_t(out[side].count);
        if (count == 0) continue;  // nothing on this side: not valid
        const SideScratch& from = scratch[side];
        part.Vertices.assign(from.v.data(), from.v.data() + count);
        part.Normals.assign(from.n.data(), from.n.data() + count);
        part.UV.assign(from.uv.data(), from.uv.data() + count);
        part.filled_ = true;
        // The box grows from the mesh's origin over every vertex, as AddTriangle grows it.
        float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;
        const Vector3* v = from.v.data();
        for (size_t k = 0; k < count; ++k) {
            minX = v[k].x < minX ? v[k].x : minX;
            minY = v[k].y < minY ? v[k].y : minY;
            minZ = v[k].z < minZ ? v[k].z : minZ;
            maxX = v[k].x > maxX ? v[k].x : maxX;
            maxY = v[k].y > maxY ? v[k].y : maxY;
            maxZ = v[k].z > maxZ ? v[k].z : maxZ;
        }
        part.SetBox(Vector3(minX, minY, minZ), Vector3(maxX, maxY, maxZ));
    }
}

MeshDestroy::PartPtr MeshDestroy::GenerateMesh(const PartMesh& original, const Plane& plane, bool left) {
    PartPtr part = NewPart();
    const auto& V = original.Vertices;
    const auto& N = original.Normals;
    const auto& UV = original.UV;
    const float* D = Distances(original.Vertices, plane);
    const Vector3 capNormal = left ? -plane.normal : plane.normal;

    for (int i = 0; i < static_cast<int>(original.Triangles.size()); ++i) {
        const std::vector<int>& triangles = original.Triangles[i];
        edgeSet = false;
        for (size_t j = 0; j + 2 < triangles.size(); j += 3) {
            const int t[3] = {triangles[j], triangles[j + 1], triangles[j + 2]};
            bool kept[3];
            int k = 0;
            for (int m = 0; m < 3; ++m) {
                kept[m] = (D[t[m]] > 0) == left;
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
            CutEdge(A, B, D[a], D[b], N[a], N[b], UV[a], UV[b], P1, NP1, UP1);
            CutEdge(A, C, D[a], D[c], N[a], N[c], UV[a], UV[c], P2, NP2, UP2);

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
