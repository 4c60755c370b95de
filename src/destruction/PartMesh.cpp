#include "destruction/PartMesh.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Renderer.h"
#include "destruction/FragmentPool.h"
#include "destruction/Lanes.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"

namespace {
// The thinnest side of the box that stands in for a hull without volume.
constexpr float FlatFragmentThickness = 0.02f;

using FragmentPool::MaxHullPoints;

// The extreme points of `points` along the 26 directions to the faces, edges and corners of a
// cube (each point taken once), into `out`. The directions need no normalising to find the
// farthest point along them, so each is a plain sum of coordinates: 13 sums, in four vectors
// of four SIMD lanes built in registers (three lanes are spare).
using lanes::Floats;
using lanes::Greater;
using lanes::Ints;
using lanes::Less;

void ExtremePoints(const Vector3* points, size_t count, std::vector<Vector3>& out) {
    constexpr int Sums = 13;
    struct Along {
        Floats s[4];
    };
    // The sums from the point's lanes, in the order x, y, z, (spare); x + y, x - y, y + z, y - z;
    // x + z, x - z, (two spare); x + y + z, x + y - z, x - y + z, x - y - z (Lane gives each sum's
    // lane). A sum with a minus is the sum with the coordinate's sign flipped: the same bits but
    // for a NaN's sign, and a NaN never moves an extreme.
    static constexpr int Lane[Sums] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15};
    const Ints minus = {0, INT32_MIN, 0, INT32_MIN};
    auto flip = [minus](Floats v) { return reinterpret_cast<Floats>(reinterpret_cast<Ints>(v) ^ minus); };
    auto along = [flip](Floats p) {
        const Floats xxyy = __builtin_shufflevector(p, p, 0, 0, 1, 1);
        const Floats yyzz = __builtin_shufflevector(p, p, 1, 1, 2, 2);
        const Floats zz = __builtin_shufflevector(p, p, 2, 2, 2, 2);
        const Floats two = xxyy + flip(yyzz);  // x + y, x - y, y + z, y - z
        const Floats xz = xxyy + flip(zz);     // x + z, x - z, (spare)
        const Floats three = __builtin_shufflevector(two, two, 0, 0, 1, 1) + flip(zz);
        return Along{{p, two, xz, three}};
    };
    // A point's four lanes: all but the last read with the one after it, the last alone.
    auto at = [points, count](size_t i) {
        if (i + 1 < count) return lanes::Load(points + i);
        return lanes::Of(points[i]);
    };
    // One pass, without a branch per sum: an extreme moves only to a point strictly beyond it,
    // so each keeps the first point that reaches it, and a NaN never moves one (an extreme of
    // NaN stays with the first point).
    const Along first = along(at(0));
    Floats top[4], bottom[4];
    for (int k = 0; k < 4; ++k) top[k] = bottom[k] = first.s[k];
    int32_t highs[16], lows[16];
    if (count < (size_t(1) << 24)) {
        // The indices as floats (exact below 2^24): a later point's index is above every one
        // kept, so taking it where the point is beyond is the maximum of the kept index and
        // the new one masked to zero elsewhere (two operations instead of three).
        Floats high[4], low[4];
        for (int k = 0; k < 4; ++k) high[k] = low[k] = Floats{0, 0, 0, 0};
        Floats number = {0, 0, 0, 0};
        for (size_t i = 1; i < count; ++i) {
            const Along a = along(at(i));
            number += lanes::Broadcast(1.0f);  // i, exactly
            const Ints index = reinterpret_cast<Ints>(number);
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const Ints up = a.s[k] > top[k], down = a.s[k] < bottom[k];
                top[k] = Greater(a.s[k], top[k]);
                high[k] = Greater(reinterpret_cast<Floats>(index & up), high[k]);
                bottom[k] = Less(a.s[k], bottom[k]);
                low[k] = Greater(reinterpret_cast<Floats>(index & down), low[k]);
            }
        }
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 4; ++j) highs[4 * k + j] = int32_t(high[k][j]), lows[4 * k + j] = int32_t(low[k][j]);
    } else {
        Ints high[4], low[4];
        for (int k = 0; k < 4; ++k) high[k] = low[k] = Ints{0, 0, 0, 0};
        for (size_t i = 1; i < count; ++i) {
            const Along a = along(at(i));
            const int32_t number = int32_t(i);
            const Ints index = Ints{number, number, number, number};
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                const Ints up = a.s[k] > top[k], down = a.s[k] < bottom[k];
                top[k] = Greater(a.s[k], top[k]);
                high[k] = (index & up) | (high[k] & ~up);
                bottom[k] = Less(a.s[k], bottom[k]);
                low[k] = (index & down) | (low[k] & ~down);
            }
        }
        std::memcpy(highs, high, sizeof(highs));
        std::memcpy(lows, low, sizeof(lows));
    }
    int best[2 * Sums];
    for (int d = 0; d < Sums; ++d) best[d] = highs[Lane[d]], best[Sums + d] = lows[Lane[d]];
    // Each point once, in the order of the directions: a point is marked with this call's
    // number when it is taken (no clearing between calls).
    static std::vector<uint32_t> taken(FragmentPool::WarmCorners, 0);  // main thread only; reused
    static uint32_t call = 0;
    if (taken.size() < count) taken.resize(count + count / 2, 0);
    if (++call == 0) {
        std::fill(taken.begin(), taken.end(), 0);
        call = 1;
    }
    out.clear();
    for (int d = 0; d < 2 * Sums; ++d) {
        uint32_t& mark = taken[size_t(best[d])];
        if (mark == call) continue;
        mark = call;
        out.push_back(points[size_t(best[d])]);
    }
}

// 0, 1, 2, ...: the index list of corners that are never shared, copied from here.
const int* Counting(size_t count) {
    static std::vector<int> numbers;  // grown with room to spare, from the fragments' usual size
    if (numbers.empty()) {
        numbers.resize(FragmentPool::WarmCorners);
        for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i);
    }
    if (numbers.size() < count) {
        const size_t from = numbers.size();
        numbers.resize(count + count / 2);
        for (size_t i = from; i < numbers.size(); ++i) numbers[i] = static_cast<int>(i);
    }
    return numbers.data();
}

// The box of the points (the zero box at the origin when there are none), as
// Mesh::RecalculateBounds gives it.
::Bounds BoxOf(const Vector3* points, size_t count) {
    ::Bounds box;
    if (count == 0) return box;
    float minX = points[0].x, minY = points[0].y, minZ = points[0].z;
    float maxX = minX, maxY = minY, maxZ = minZ;
    for (size_t i = 1; i < count; ++i) {
        const Vector3& p = points[i];
        minX = p.x < minX ? p.x : minX;
        minY = p.y < minY ? p.y : minY;
        minZ = p.z < minZ ? p.z : minZ;
        maxX = p.x > maxX ? p.x : maxX;
        maxY = p.y > maxY ? p.y : maxY;
        maxZ = p.z > maxZ ? p.z : maxZ;
    }
    box.SetMinMax(Vector3(minX, minY, minZ), Vector3(maxX, maxY, maxZ));
    return box;
}

// Whether the points span a volume (four of them not in one plane), so that a convex hull of
// them is a real solid. Tolerances scale with the points' box.
bool SpansVolume(const Vector3* points, size_t count, const Bounds& box) {
    if (count < 4) return false;
    const float size = std::max({box.Size().x, box.Size().y, box.Size().z});
    if (!(size > 0)) return false;
    const float eps = size * 1e-4f;
    const Vector3 p0 = points[0];
    size_t i = 1;
    Vector3 e1(0);
    for (; i < count; ++i) {
        e1 = points[i] - p0;
        if (glm::length(e1) > eps) break;
    }
    Vector3 normal(0);
    for (++i; i < count; ++i) {
        normal = glm::cross(e1, points[i] - p0);
        if (glm::length(normal) > eps * glm::length(e1)) break;
    }
    if (i >= count) return false;
    normal = glm::normalize(normal);
    for (++i; i < count; ++i)
        if (std::fabs(glm::dot(normal, points[i] - p0)) > eps) return true;
    return false;
}
}  // namespace

void MeshDestroy::PartMesh::AddTriangle(int submesh, const Vector3& vert1, const Vector3& vert2, const Vector3& vert3,
                                        const Vector3& normal1, const Vector3& normal2, const Vector3& normal3,
                                        const Vector2& uv1, const Vector2& uv2, const Vector2& uv3) {
    if (submesh < 0) return;
    std::vector<int>& indices = SubmeshList(_Triangles, submesh);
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

    SetBox(glm::min(min_, glm::min(vert1, glm::min(vert2, vert3))),
           glm::max(max_, glm::max(vert1, glm::max(vert2, vert3))));
}

void MeshDestroy::PartMesh::SetBox(const Vector3& min, const Vector3& max) {
    min_ = min;
    max_ = max;
    Bounds.center = (min + max) * 0.5f;
    Bounds.extents = (max - min) * 0.5f;
}

std::vector<int>& MeshDestroy::PartMesh::SubmeshList(std::vector<std::vector<int>>& lists, int submesh) {
    while (static_cast<int>(lists.size()) <= submesh) {
        if (spareLists_.empty()) {
            lists.emplace_back();
        } else {
            lists.push_back(std::move(spareLists_.back()));
            spareLists_.pop_back();
        }
    }
    return lists[submesh];
}

bool MeshDestroy::PartMesh::IsValide() const {
    if (filled_) return !Vertices.empty() && !Normals.empty() && !Triangles.empty() && !UV.empty();
    return !_Verticies.empty() && !_Normals.empty() && !_Triangles.empty() && !_UVs.empty();
}

void MeshDestroy::PartMesh::FillArrays() {
    if (filled_) return;
    // The collected lists become the finished arrays as they are (no copy); the lists keep the
    // arrays' old buffers for the next use.
    Vertices.swap(_Verticies);
    Normals.swap(_Normals);
    UV.swap(_UVs);
    Triangles.swap(_Triangles);
    _Verticies.clear();
    _Normals.clear();
    _UVs.clear();
    for (auto& list : _Triangles) {
        list.clear();
        spareLists_.push_back(std::move(list));
    }
    _Triangles.clear();
    filled_ = true;
}

void MeshDestroy::PartMesh::Assign(const Vector3* vertices, const Vector3* normals, const Vector2* uvs, size_t count,
                                   const uint32_t* submeshEnds, size_t submeshes, const Vector3& min,
                                   const Vector3& max) {
    Vertices.assign(vertices, vertices + count);
    Normals.assign(normals, normals + count);
    UV.assign(uvs, uvs + count);
    for (auto& list : Triangles) {
        list.clear();
        spareLists_.push_back(std::move(list));
    }
    Triangles.clear();
    const int* numbers = Counting(count);
    uint32_t begin = 0;
    for (size_t s = 0; s < submeshes; ++s) {
        const uint32_t end = submeshEnds[s];
        SubmeshList(Triangles, int(s)).assign(numbers + begin, numbers + end);
        begin = end;
    }
    filled_ = true;
    SetBox(min, max);
}

void MeshDestroy::PartMesh::Clear() {
    _Verticies.clear();
    _Normals.clear();
    _UVs.clear();
    Vertices.clear();
    Normals.clear();
    UV.clear();
    for (auto* lists : {&_Triangles, &Triangles}) {
        for (auto& list : *lists) {
            list.clear();
            spareLists_.push_back(std::move(list));
        }
        lists->clear();
    }
    filled_ = false;
    SetBox(Vector3(0), Vector3(0));
}

int MeshDestroy::PartMesh::TriangleCount() const {
    size_t n = 0;
    for (const auto& list : Triangles) n += list.size();
    return static_cast<int>(n / 3);
}

MeshDestroy::PartMesh::Placement MeshDestroy::PartMesh::Placement::For(MeshDestroy& original, Transform* parent,
                                                                       float destroyScale) {
    if (!(destroyScale > 0)) destroyScale = 1;
    const Transform* placement = original.Parent();
    Placement out;
    out.parent = parent;
    // What SetPosition and SetRotation work out under the parent (a world pose without one).
    const Vector3 position = placement->Position();
    const Quaternion rotation = placement->Rotation();
    out.localPosition = parent ? parent->InverseTransformPoint(position) : position;
    out.localRotation = parent ? glm::inverse(parent->Rotation()) * rotation : rotation;
    out.localScale = placement->LocalScale() / destroyScale;
    out.layer = Layers::NameToLayer("Fx");
    return out;
}

FragmentPool::Parts* MeshDestroy::PartMesh::PrepareFragment(MeshDestroy& original, const Placement& placement) {
    // A pooled object: inactive until it is set up, then switched on where it stands.
    FragmentPool::Parts* rented = nullptr;
    GameObject* fragment = FragmentPool::Rent(original.GetGameObject()->Name(), placement.parent, &rented);
    FragmentPool::Parts& parts = *rented;
    if (placement.layer >= 0) fragment->SetLayer(placement.layer);
    Transform* t = fragment->GetTransform();
    t->SetLocalPositionAndRotation(placement.localPosition, placement.localRotation);
    t->SetLocalScale(placement.localScale);
    if (!parts.filter->mesh) parts.filter->mesh = std::make_shared<Mesh>();
    return &parts;
}

MeshDestroy::PartMesh::Fragment MeshDestroy::PartMesh::FinishFragment(FragmentPool::Parts& parts,
                                                                      const MaterialPtr& material, const Shape& shape) {
    GameObject* fragment = parts.renderer->GetGameObject();
    // The mesh has one submesh: the first list is shown, any others are left out.
    Mesh& mesh = *parts.filter->mesh;
    mesh.SetSubMeshCount(1);
    const int* numbers = Counting(shape.shown);
    mesh.SetTriangles(numbers, shape.shown, 0);
    // The hull gets the distinct points only (a fraction of the vertices, which repeat), and
    // at most MaxHullPoints of them, so the physics takes them as they are. Their box is the
    // mesh's: repeats change no minimum or maximum.
    ::Bounds box;
    box.SetMinMax(shape.min, shape.max);
    mesh.SetBounds(box);
    mesh.MarkChanged();

    parts.renderer->sharedMaterials.assign(1, material);
    if (SpansVolume(shape.points, shape.pointCount, box)) {
        if (parts.box) Destroy(parts.box);
        parts.box = nullptr;
        if (!parts.hull) FragmentPool::AddHull(parts);
        MeshPtr points = parts.hull->SharedMesh();
        if (!points) points = std::make_shared<Mesh>();
        if (shape.pointCount <= MaxHullPoints) {
            points->vertices.assign(shape.points, shape.points + shape.pointCount);
            points->SetBounds(box);
        } else {
            ExtremePoints(shape.points, shape.pointCount, points->vertices);
            points->SetBounds(BoxOf(points->vertices.data(), points->vertices.size()));
        }
        points->MarkChanged();
        parts.hull->SetSharedMesh(std::move(points));  // the same mesh again: rebuilt from its new points
    } else {
        // Too few distinct points for a hull: a thin box over the piece instead.
        if (parts.hull) Destroy(parts.hull);
        parts.hull = nullptr;
        if (!parts.box) parts.box = fragment->AddComponent<BoxCollider>();
        parts.box->SetCenter(box.center);
        parts.box->SetSize(glm::max(box.Size(), Vector3(FlatFragmentThickness)));
    }
    Rigidbody* body = parts.body;
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
    fragment->SetActive(true);
    body->WakeUp();
    return {fragment, body, box};
}
