#include "destruction/MeshDestroy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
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

// A cap triangle whose corners are this close to a line (sine of its angle at the anchor) has
// no usable plane: it covers no area and its winding cannot be told, so it is left out.
constexpr float CollinearSine = 1e-5f;

Vector3 UnitOrZero(const Vector3& v, float& length) {
    length = std::sqrt(glm::dot(v, v));
    return length > 0 ? v / length : Vector3(0);
}
// Every comparison is made and the results combined without a branch: which end of an edge
// comes first follows no pattern.
inline bool Before(const Vector3& a, const Vector3& b) {
    return (a.x < b.x) | ((a.x == b.x) & ((a.y < b.y) | ((a.y == b.y) & (a.z < b.z))));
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
    // Which end comes first decides unpredictably: chosen by selection, not by a branch.
    const bool swap = Before(b, a);
    const Vector3& p = swap ? b : a;
    const Vector3& q = swap ? a : b;
    const float dp = swap ? db : da, dq = swap ? da : db;
    const Vector3& np = swap ? nb : na;
    const Vector3& nq = swap ? na : nb;
    const Vector2& up = swap ? uvb : uva;
    const Vector2& uq = swap ? uva : uvb;
    const float span = dp - dq;
    float fraction = span != 0 ? dp / span : 0.0f;
    fraction = fraction < 0 ? 0.0f : (fraction > 1 ? 1.0f : fraction);  // as Mathf::Clamp01
    point = p + (q - p) * fraction;
    normal = np + (nq - np) * fraction;
    uv = up + (uq - up) * fraction;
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

inline void GrowBox(Vector3& min, Vector3& max, const Vector3& p) {
    min.x = p.x < min.x ? p.x : min.x;
    min.y = p.y < min.y ? p.y : min.y;
    min.z = p.z < min.z ? p.z : min.z;
    max.x = p.x > max.x ? p.x : max.x;
    max.y = p.y > max.y ? p.y : max.y;
    max.z = p.z > max.z ? p.z : max.z;
}

// A piece while the passes cut: a run of corners in an arena, three per triangle, submesh
// after submesh (ends in the arena's list, relative to the piece's first corner).
struct Piece {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t submeshFirst = 0;
    uint32_t submeshes = 0;
    Vector3 min{0, 0, 0}, max{0, 0, 0};  // grown from the mesh's origin over every corner
    Vector3 center{0, 0, 0};             // where the next plane goes through
};

// Where the corners of one pass's pieces are written: positions, normals and texture
// coordinates in three arrays, so that whole triangles, and the final pieces, move as blocks.
struct Corners {
    Vector3* v;
    Vector3* n;
    Vector2* uv;
};

// The corners of one pass's pieces. It only ever grows and is never cleared: every corner is
// written before it is read. Two of them take turns: a pass reads one and writes the other.
struct Arena {
    std::unique_ptr<Vector3[]> positions, normals;
    std::unique_ptr<Vector2[]> uvs;
    size_t capacity = 0;
    size_t used = 0;
    std::vector<uint32_t> submeshEnds;
    std::vector<Piece> pieces;

    void Reset() {
        used = 0;
        submeshEnds.clear();
        pieces.clear();
    }
    // Room for `count` more corners: the offset of the first.
    size_t Take(size_t count) {
        if (used + count > capacity) {
            const size_t grown = std::max<size_t>(used + count + (used + count) / 2, 1024);
            Keep(positions, grown);
            Keep(normals, grown);
            Keep(uvs, grown);
            capacity = grown;
        }
        const size_t at = used;
        used += count;
        return at;
    }
    template <typename T>
    void Keep(std::unique_ptr<T[]>& array, size_t grown) {
        std::unique_ptr<T[]> bigger(new T[grown]);
        if (used > 0) std::memcpy(bigger.get(), array.get(), used * sizeof(T));
        array = std::move(bigger);
    }
    Corners At(size_t offset) const { return {positions.get() + offset, normals.get() + offset, uvs.get() + offset}; }
    const uint32_t* EndsOf(const Piece& piece) const { return submeshEnds.data() + piece.submeshFirst; }
};

// Everything the passes reuse from one destruction to the next (main thread only; slicing
// never nests).
struct SliceWork {
    Arena arenas[2];
    std::vector<float> distances;  // per corner of the piece being cut
    std::vector<uint8_t> masks;    // per triangle: bit m set when corner m is above the plane
    std::vector<uint32_t> ends[2];  // submesh ends of the two sides being written
};

SliceWork& Work() {
    static SliceWork work;
    return work;
}

// Appends the triangles of `lists(s)` (s below `submeshes`) whose indices lie inside the
// vertex list, three corners each; missing normals and texture coordinates read as zero.
template <typename Lists>
void Load(Arena& arena, const Vector3* V, size_t count, const Vector3* N, size_t normalCount, const Vector2* UV,
          size_t uvCount, int submeshes, const Lists& lists, const Vector3& center) {
    size_t corners = 0;
    for (int s = 0; s < submeshes; ++s) corners += lists(s).size() / 3 * 3;
    const size_t at = arena.Take(corners);
    const Corners out = arena.At(at);
    Piece piece;
    piece.first = static_cast<uint32_t>(at);
    piece.submeshFirst = static_cast<uint32_t>(arena.submeshEnds.size());
    piece.submeshes = static_cast<uint32_t>(submeshes);
    piece.center = center;
    uint32_t written = 0;
    for (int s = 0; s < submeshes; ++s) {
        const std::vector<int>& list = lists(s);
        for (size_t j = 0; j + 2 < list.size(); j += 3) {
            const int t[3] = {list[j], list[j + 1], list[j + 2]};
            bool inside = true;
            for (int m = 0; m < 3; ++m) inside = inside && t[m] >= 0 && size_t(t[m]) < count;
            if (!inside) continue;
            for (int m = 0; m < 3; ++m) {
                const size_t i = size_t(t[m]);
                out.v[written] = V[i];
                out.n[written] = i < normalCount ? N[i] : Vector3(0);
                out.uv[written] = i < uvCount ? UV[i] : Vector2(0);
                ++written;
            }
        }
        arena.submeshEnds.push_back(written);
    }
    arena.used = at + written;
    piece.count = written;
    arena.pieces.push_back(piece);
}

void LoadPart(Arena& arena, const MeshDestroy::PartMesh& part) {
    Load(arena, part.Vertices.data(), part.Vertices.size(), part.Normals.data(), part.Normals.size(), part.UV.data(),
         part.UV.size(), static_cast<int>(part.Triangles.size()),
         [&](int s) -> const std::vector<int>& { return part.Triangles[size_t(s)]; }, part.Bounds.center);
}

// Cuts one piece of `from` by `plane` into `to`: its positive side, then its negative side,
// each only when it received a triangle. Exactly what GenerateMesh gives for each side, with
// every triangle tested and cut once: first the plane distances, the sides' exact room and the
// boxes of the whole triangles; then the writes, whole triangles in runs. Returns the sides
// made: 2 for the positive, 1 for the negative. Without `Boxes` the pieces' boxes are left at
// zero (for final pieces whose fragments measure their own meshes).
template <bool Boxes>
int SplitPiece(const Arena& from, const Piece& piece, const Plane& plane, Arena& to) {
    SliceWork& work = Work();
    const Corners S = from.At(piece.first);
    const uint32_t* ends = from.EndsOf(piece);
    const uint32_t triangles = piece.count / 3;
    if (work.distances.size() < piece.count) work.distances.resize(piece.count + piece.count / 2);
    if (work.masks.size() < triangles) work.masks.resize(triangles + triangles / 2);
    float* D = work.distances.data();
    uint8_t* M = work.masks.data();
    const Vector3 n = plane.normal;
    const float d = plane.distance;

    // Boxes, [0] negative and [1] positive, kept apart so that each stays in registers.
    Vector3 min0(0), max0(0), min1(0), max1(0);
    auto grow = [&](int side, const Vector3& p) {
        if (!Boxes) return;
        if (side)
            GrowBox(min1, max1, p);
        else
            GrowBox(min0, max0, p);
    };
    size_t room[2] = {0, 0};  // in triangles
    uint32_t begin = 0;
    for (uint32_t s = 0; s < piece.submeshes; ++s) {
        size_t cuts = 0;
        const Vector3* V = S.v;
        for (uint32_t c = begin; c < ends[s]; c += 3) {
            const float d0 = n.x * V[c].x + n.y * V[c].y + n.z * V[c].z + d;
            const float d1 = n.x * V[c + 1].x + n.y * V[c + 1].y + n.z * V[c + 1].z + d;
            const float d2 = n.x * V[c + 2].x + n.y * V[c + 2].y + n.z * V[c + 2].z + d;
            D[c] = d0, D[c + 1] = d1, D[c + 2] = d2;
            const uint8_t mask = uint8_t((d0 > 0) | ((d1 > 0) << 1) | ((d2 > 0) << 2));
            M[c / 3] = mask;
            if (!Boxes) {
                // Only the room to count: without a branch (the sides of a piece's triangles
                // take turns unpredictably).
                const size_t whole1 = mask == 7, whole0 = mask == 0, cut = 1 - whole1 - whole0;
                cuts += cut;
                room[0] += whole0 + 2 * cut;  // one or two pieces per side: room for two
                room[1] += whole1 + 2 * cut;
            } else if (mask == 7) {
                ++room[1];
                if (Boxes) {
                    GrowBox(min1, max1, V[c]);
                    GrowBox(min1, max1, V[c + 1]);
                    GrowBox(min1, max1, V[c + 2]);
                }
            } else if (mask == 0) {
                ++room[0];
                if (Boxes) {
                    GrowBox(min0, max0, V[c]);
                    GrowBox(min0, max0, V[c + 1]);
                    GrowBox(min0, max0, V[c + 2]);
                }
            } else {
                ++cuts;
                room[0] += 2;  // one or two pieces per side: room for two
                room[1] += 2;
            }
        }
        if (cuts > 1) {  // at most one cap triangle per cut after the first
            room[0] += cuts - 1;
            room[1] += cuts - 1;
        }
        begin = ends[s];
    }

    const size_t at[2] = {to.Take(room[0] * 3), to.Take(room[1] * 3)};
    Corners w[2] = {to.At(at[0]), to.At(at[1])};
    const Vector3* const start[2] = {w[0].v, w[1].v};
    int last[2] = {-1, -1};  // the last submesh that received triangles
    work.ends[0].clear();
    work.ends[1].clear();
    const Vector3 positiveCap = -plane.normal, negativeCap = plane.normal;
    auto put = [](Corners& out, const Vector3& v1, const Vector3& v2, const Vector3& v3, const Vector3& n1,
                  const Vector3& n2, const Vector3& n3, const Vector2& uv1, const Vector2& uv2, const Vector2& uv3) {
        out.v[0] = v1, out.v[1] = v2, out.v[2] = v3;
        out.n[0] = n1, out.n[1] = n2, out.n[2] = n3;
        out.uv[0] = uv1, out.uv[1] = uv2, out.uv[2] = uv3;
        out.v += 3, out.n += 3, out.uv += 3;
    };

    begin = 0;
    for (uint32_t s = 0; s < piece.submeshes; ++s) {
        const Vector3* const submeshStart[2] = {w[0].v, w[1].v};
        bool fanSet = false;
        Vector3 anchor(0);
        Vector2 anchorUV(0);
        const uint32_t end = ends[s] / 3;
        for (uint32_t t = begin / 3; t < end;) {
            const uint8_t mask = M[t];
            if (mask == 0 || mask == 7) {
                // A run of whole triangles on one side is one block of corners.
                uint32_t run = t + 1;
                while (run < end && M[run] == mask) ++run;
                Corners& out = w[mask == 7];
                const size_t from3 = size_t(t) * 3, corners = size_t(run - t) * 3;
                std::memcpy(out.v, S.v + from3, corners * sizeof(Vector3));
                std::memcpy(out.n, S.n + from3, corners * sizeof(Vector3));
                std::memcpy(out.uv, S.uv + from3, corners * sizeof(Vector2));
                out.v += corners, out.n += corners, out.uv += corners;
                t = run;
                continue;
            }
            const size_t c = size_t(t) * 3;
            // The corner alone on its side, and the two after it, by the side mask (a table:
            // the masks of cut triangles follow no pattern).
            static constexpr uint8_t LoneOf[8] = {0, 0, 1, 2, 2, 1, 0, 0};
            static constexpr uint8_t Next[3] = {1, 2, 0}, After[3] = {2, 0, 1};
            const int lone = LoneOf[mask];
            const size_t ia = c + size_t(lone), ib = c + size_t(Next[lone]), ic = c + size_t(After[lone]);
            const Vector3 &A = S.v[ia], &B = S.v[ib], &C = S.v[ic];
            const Vector3 &NA = S.n[ia], &NB = S.n[ib], &NC = S.n[ic];
            const Vector2 &UA = S.uv[ia], &UB = S.uv[ib], &UC = S.uv[ic];
            Vector3 P1, P2, NP1, NP2;
            Vector2 UP1, UP2;
            CutEdge(A, B, D[ia], D[ib], NA, NB, UA, UB, P1, NP1, UP1);
            CutEdge(A, C, D[ia], D[ic], NA, NC, UA, UC, P2, NP2, UP2);
            if (Boxes) {
                GrowBox(min0, max0, P1);
                GrowBox(min0, max0, P2);
                GrowBox(min1, max1, P1);
                GrowBox(min1, max1, P2);
            }
            // The cap over the cut: a fan around the submesh's first cut point, one triangle per
            // further segment, facing into the cut on each side.
            if (!fanSet) {
                fanSet = true;
                anchor = P1;
                anchorUV = UP1;
            } else {
                Vector3 cross;
                if (CapCross(anchor, P1, P2, cross)) {
                    // Each side winds the segment toward its own cap normal; which way round
                    // follows no pattern, so the order is chosen by selection, not by a branch.
                    const float facing = glm::dot(cross, plane.normal);
                    // (The texture coordinates keep their order either way.)
                    const Vector3* const ends3[2] = {&P1, &P2};
                    const int p = -facing > 0 ? 0 : 1, q = facing > 0 ? 0 : 1;
                    put(w[1], anchor, *ends3[p], *ends3[1 - p], positiveCap, positiveCap, positiveCap, anchorUV, UP1,
                        UP2);
                    put(w[0], anchor, *ends3[q], *ends3[1 - q], negativeCap, negativeCap, negativeCap, anchorUV, UP1,
                        UP2);
                }
            }
            // The side holding the lone corner gets one triangle, the other side two.
            const int single = (mask >> lone) & 1;
            grow(single, A);
            grow(1 - single, B);
            grow(1 - single, C);
            put(w[single], A, P1, P2, NA, NP1, NP2, UA, UP1, UP2);
            put(w[1 - single], P1, B, C, NP1, NB, NC, UP1, UB, UC);
            put(w[1 - single], P1, C, P2, NP1, NC, NP2, UP1, UC, UP2);
            ++t;
        }
        for (int side = 0; side < 2; ++side) {
            if (w[side].v != submeshStart[side]) last[side] = int(s);
            work.ends[side].push_back(static_cast<uint32_t>(w[side].v - start[side]));
        }
        begin = ends[s];
    }
    const Vector3 mins[2] = {min0, min1}, maxs[2] = {max0, max1};
    int made = 0;
    for (int side : {1, 0}) {
        if (last[side] < 0) continue;  // nothing on this side: no piece
        made |= 1 << side;
        Piece out;
        out.first = static_cast<uint32_t>(at[side]);
        out.count = static_cast<uint32_t>(w[side].v - start[side]);
        out.submeshFirst = static_cast<uint32_t>(to.submeshEnds.size());
        out.submeshes = static_cast<uint32_t>(last[side] + 1);
        to.submeshEnds.insert(to.submeshEnds.end(), work.ends[side].begin(), work.ends[side].begin() + out.submeshes);
        out.min = mins[side];
        out.max = maxs[side];
        out.center = (out.min + out.max) * 0.5f;
        to.pieces.push_back(out);
    }
    return made;
}

// The four passes over the pieces loaded into the first arena; the final pieces are left in
// the arena returned, with their boxes when `finalBoxes`.
Arena& RunPasses(const std::function<Vector3()>& direction, bool finalBoxes) {
    SliceWork& work = Work();
    int current = 0;
    for (int pass = 0; pass < MeshDestroy::CutPasses; ++pass) {
        Arena& from = work.arenas[current];
        Arena& to = work.arenas[1 - current];
        to.Reset();
        for (const Piece& piece : from.pieces) {
            // The box enlarged by 0.5 keeps its centre: the plane goes through the middle of the
            // piece's box.
            const Plane plane = PlaneThrough(piece.center, direction ? direction() : Random::OnUnitSphere());
            if (finalBoxes || pass + 1 < MeshDestroy::CutPasses)
                SplitPiece<true>(from, piece, plane, to);
            else
                SplitPiece<false>(from, piece, plane, to);
        }
        current = 1 - current;
    }
    return work.arenas[current];
}

void FillPart(MeshDestroy::PartMesh& part, const Arena& arena, const Piece& piece) {
    const Corners c = arena.At(piece.first);
    part.Assign(c.v, c.n, c.uv, piece.count, arena.EndsOf(piece), piece.submeshes, piece.min, piece.max);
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
    SliceWork& work = Work();
    Arena& from = work.arenas[0];
    Arena& to = work.arenas[1];
    from.Reset();
    to.Reset();
    LoadPart(from, original);
    const int sides = SplitPiece<true>(from, from.pieces[0], plane, to);
    size_t next = 0;
    if (sides & 2) FillPart(positive, to, to.pieces[next++]);
    if (sides & 1) FillPart(negative, to, to.pieces[next]);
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
    Arena& first = Work().arenas[0];
    first.Reset();
    for (PartPtr& part : parts) {
        LoadPart(first, *part);
        Recycle(std::move(part));
    }
    parts.clear();
    const Arena& final = RunPasses(direction, true);
    for (const Piece& piece : final.pieces) {
        PartPtr part = NewPart();
        FillPart(*part, final, piece);
        parts.push_back(std::move(part));
    }
}

void MeshDestroy::DestroyMesh(float destroyScale) {
    MeshPtr mesh = GetMesh();
    if (!mesh || mesh->vertices.empty() || mesh->TriangleCount() == 0) return;
    if (!(destroyScale > 0)) destroyScale = 1;

    // The whole mesh is the first piece; its box is the mesh's own.
    const std::vector<Vector3>& V = mesh->vertices;
    Vector3 min = V[0], max = V[0];
    for (const Vector3& v : V) GrowBox(min, max, v);
    Arena& first = Work().arenas[0];
    first.Reset();
    Load(first, V.data(), V.size(), mesh->normals.data(), mesh->normals.size(), mesh->uv.data(), mesh->uv.size(),
         mesh->SubMeshCount(), [&](int s) -> const std::vector<int>& { return mesh->GetTriangles(s); },
         (min + max) * 0.5f);
    // The fragments take their boxes from their own meshes.
    const Arena& final = RunPasses({}, false);
    if (final.pieces.empty()) return;  // no triangle survived the checks: nothing to show

    Transform* placement = Parent();
    GameObject* container = GameObject::Create("ObjectDisappearance");
    container->SetLayer("Fx");
    container->GetTransform()->SetParent(placement->Parent(), true);
    container->GetTransform()->SetPosition(placement->Position());
    auto* disappearance = container->AddComponent<ObjectDisappearance>();
    disappearance->disappearObjects.reserve(final.pieces.size());

    const MaterialPtr material = GetMaterial();
    const float force = ExplodeForce();
    const Vector3 pushPoint = placement->Position();
    const int fragments = static_cast<int>(final.pieces.size());
    const PartMesh::Placement where = PartMesh::Placement::For(*this, container->GetTransform(), destroyScale);
    PartPtr part = NewPart();
    for (const Piece& piece : final.pieces) {
        FillPart(*part, final, piece);
        GameObject* fragment = part->MakeFragmentObject(*this, where, material);
        disappearance->AddObject(fragment);
        // The box centre is the fragment's offset from the mesh origin, in the mesh's own axes.
        part->fragmentBody->AddForceAtPosition(part->Bounds.center * force, pushPoint, ForceMode::Force);
        part->Clear();
    }
    Recycle(std::move(part));
    disappearance->Play();

    if (Trace::Enabled())
        TraceEvent("slice")
            .Field("object", GetGameObject()->Name())
            .Field("triangles", mesh->TriangleCount())
            .Field("fragments", fragments)
            .Field("position", pushPoint);
}
