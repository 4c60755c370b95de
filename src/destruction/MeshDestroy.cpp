#include "destruction/MeshDestroy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/GameSettings.h"
#include "destruction/FragmentPool.h"
#include "destruction/Lanes.h"
#include "destruction/ObjectDisappearance.h"
#include "destruction/PartMesh.h"
#include "platform/core/Assert.h"
#include "platform/core/Random.h"
#include "platform/core/Trace.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"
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

// Before(b, a) from the bits of b < a (low four) and b == a (high four), lane k for coordinate
// k (lane 3 is left out): a table, as the comparisons of a cut edge's ends follow no pattern.
struct BeforeTable {
    uint8_t swap[256];
    constexpr BeforeTable() : swap() {
        for (int i = 0; i < 256; ++i) {
            const int less = i & 15, same = i >> 4;
            swap[i] = uint8_t((less & 1) | ((same & 1) & (((less >> 1) & 1) | ((same >> 1) & (less >> 2) & 1))));
        }
    }
};
constexpr BeforeTable BeforeBits;

// Whether `b` comes before `a` in x, y, z order (Before(b, a)), from their lanes.
inline uint32_t SwapOf(lanes::Floats a, lanes::Floats b) {
    return BeforeBits.swap[lanes::Bits(b < a) | lanes::Bits(b == a) << 4];
}

// CutEdge for the two cut edges of a triangle at once, from its lone corner A to B and to C, for
// corners read four lanes at a time: the same bits in lanes 0 to 2 (and 0 to 1 for the texture
// coordinate). The two fractions are worked out side by side in two lanes, each lane as
// CutEdge works out its fraction; every other lane as CutEdge works out each coordinate.
inline void CutEdgesLanes(float da, float db, float dc, lanes::Floats A, lanes::Floats B, lanes::Floats C,
                          lanes::Floats NA, lanes::Floats NB, lanes::Floats NC, lanes::Floats UA, lanes::Floats UB,
                          lanes::Floats UC, lanes::Floats& P1, lanes::Floats& NP1, lanes::Floats& UP1,
                          lanes::Floats& P2, lanes::Floats& NP2, lanes::Floats& UP2) {
    using lanes::Floats;
    using lanes::Ints;
    static constexpr Ints Whole[2] = {{0, 0, 0, 0}, {-1, -1, -1, -1}};
    const Ints take1 = Whole[SwapOf(A, B)], take2 = Whole[SwapOf(A, C)];
    // Lane 0 for the edge to B, lane 1 for the edge to C (the other two lanes unused).
    const Ints take = __builtin_shufflevector(take1, take2, 0, 4, 0, 4);
    const Floats ends = {db, dc, db, dc}, lone = lanes::Broadcast(da);
    const Floats dp = lanes::Select(take, lone, ends), dq = lanes::Select(take, ends, lone);
    const Floats span = dp - dq;
    const Floats zero = {0, 0, 0, 0}, one = {1, 1, 1, 1};
    Floats fraction = lanes::Select(span != 0, zero, dp / span);
    fraction = lanes::Greater(zero, lanes::Less(one, fraction));  // as Mathf::Clamp01
    const Floats f1 = __builtin_shufflevector(fraction, fraction, 0, 0, 0, 0);
    const Floats f2 = __builtin_shufflevector(fraction, fraction, 1, 1, 1, 1);
    const Floats p1 = lanes::Select(take1, A, B), q1 = lanes::Select(take1, B, A);
    const Floats p2 = lanes::Select(take2, A, C), q2 = lanes::Select(take2, C, A);
    P1 = p1 + (q1 - p1) * f1;
    P2 = p2 + (q2 - p2) * f2;
    const Floats np1 = lanes::Select(take1, NA, NB), nq1 = lanes::Select(take1, NB, NA);
    const Floats np2 = lanes::Select(take2, NA, NC), nq2 = lanes::Select(take2, NC, NA);
    NP1 = np1 + (nq1 - np1) * f1;
    NP2 = np2 + (nq2 - np2) * f2;
    const Floats up1 = lanes::Select(take1, UA, UB), uq1 = lanes::Select(take1, UB, UA);
    const Floats up2 = lanes::Select(take2, UA, UC), uq2 = lanes::Select(take2, UC, UA);
    UP1 = up1 + (uq1 - up1) * f1;
    UP2 = up2 + (uq2 - up2) * f2;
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

// The signed distance of a point to the plane being cut. Corners, points and cut points are all
// measured by this one expression, or by the same operations in SIMD, four lanes at a time
// (Distances4), so a point seen twice gets the very same distance (and side). That takes
// multiplications and additions as written, not fused: the build targets plain x86-64 (SSE2),
// which has no fused multiply-add.
inline float Distance(const Vector3& n, float d, const Vector3& p) { return n.x * p.x + n.y * p.y + n.z * p.z + d; }

// Distance for the four points whose coordinates start at `f` (three times four lanes), each
// summed in Distance's order: the same bits. The lanes of the plane: nA = nx ny nz nx,
// nB = ny nz nx ny, nC = nz nx ny nz; dd its distance in every lane.
inline lanes::Floats Distances4(const float* f, lanes::Floats nA, lanes::Floats nB, lanes::Floats nC,
                                lanes::Floats dd) {
    lanes::Floats a, b, e;
    std::memcpy(&a, f, sizeof(a));
    std::memcpy(&b, f + 4, sizeof(b));
    std::memcpy(&e, f + 8, sizeof(e));
    // a = x0 y0 z0 x1, b = y1 z1 x2 y2, e = z2 x3 y3 z3
    const lanes::Floats pa = a * nA, pb = b * nB, pe = e * nC;
    // Each shuffle takes two lanes of one vector and two of another (one SSE shufps each).
    const lanes::Floats xs = __builtin_shufflevector(pa, __builtin_shufflevector(pb, pe, 2, 2, 5, 5), 0, 3, 4, 6);
    const lanes::Floats ys = __builtin_shufflevector(__builtin_shufflevector(pa, pb, 1, 1, 4, 4),
                                                     __builtin_shufflevector(pb, pe, 3, 3, 6, 6), 0, 2, 4, 6);
    const lanes::Floats zs = __builtin_shufflevector(__builtin_shufflevector(pa, pb, 2, 2, 5, 5), pe, 0, 2, 4, 7);
    return ((xs + ys) + zs) + dd;
}

inline bool SameBits(const Vector3& a, const Vector3& b) {
    uint32_t x[3], y[3];
    std::memcpy(x, &a, sizeof(x));
    std::memcpy(y, &b, sizeof(y));
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

// Multiplicative hashing of a point's bits: the product's top bits take every coordinate bit
// into account (simple coordinates such as 0.5 or -0.25 have all their low bits clear).
inline uint32_t HashBits(const Vector3& v) {
    uint32_t k[3];
    std::memcpy(k, &v, sizeof(k));
    return ((k[0] * 0x9E3779B1u) ^ (k[1] * 0x85EBCA77u) ^ (k[2] * 0xC2B2AE3Du)) * 0x2C1B3C6Du;
}

// The same for a point in lanes (lane 3 left out): the product of each coordinate's bits with
// its own odd constant, summed, then multiplied once more (SSE2's 32-bit multiplies of lanes 0
// and 2, without taking the point out of its register).
inline uint32_t HashLanes(lanes::Floats p) {
#if defined(RC_LANES_SSE2)
    const __m128i k = reinterpret_cast<__m128i>(p);
    const __m128i xz = _mm_mul_epu32(k, _mm_set_epi32(0, int(0xC2B2AE3Du), 0, int(0x9E3779B1u)));
    const __m128i y = _mm_mul_epu32(_mm_srli_epi64(k, 32), _mm_set_epi32(0, 0, 0, int(0x85EBCA77u)));
    const __m128i sum = _mm_add_epi32(_mm_add_epi32(xz, y), _mm_shuffle_epi32(xz, 2));
    return uint32_t(_mm_cvtsi128_si32(sum)) * 0x2C1B3C6Du;
#else
    const lanes::Ints k = reinterpret_cast<lanes::Ints>(p);
    return (uint32_t(k[0]) * 0x9E3779B1u + uint32_t(k[1]) * 0x85EBCA77u + uint32_t(k[2]) * 0xC2B2AE3Du) * 0x2C1B3C6Du;
#endif
}

// A grow-only array whose elements are written before they are read, with one spare element
// after its capacity (so that a point's four lanes can be read at the last one).
template <typename T>
struct Buffer {
    std::unique_ptr<T[]> data;
    size_t capacity = 0;
    // Room for `count` elements, the first `keep` of them kept.
    T* Reserve(size_t count, size_t keep = 0) {
        if (count > capacity) {
            const size_t grown = std::max<size_t>(count + count / 2, 256);
            std::unique_ptr<T[]> bigger(new T[grown + 1]());  // zeros
            if (keep > 0) std::memcpy(bigger.get(), data.get(), keep * sizeof(T));
            data = std::move(bigger);
            capacity = grown;
        }
        return data.get();
    }
};

// Points told apart by their bits, for one list at a time (main thread only): a small
// open-addressing table of indices into the list being built.
struct PointSet {
    Buffer<uint32_t> table;  // 0 is empty, else index + 1
    uint32_t bits = 0, mask = 0;

    // Empties the table for up to `count` points.
    void Begin(size_t count) {
        bits = 4;
        while ((size_t(1) << bits) < count * 4) ++bits;
        const size_t capacity = size_t(1) << bits;
        mask = uint32_t(capacity - 1);
        std::memset(table.Reserve(capacity), 0, capacity * sizeof(uint32_t));
    }
    // Appends `p` to `list` (holding `count` points) unless it is there already.
    // Whether a point is new follows no pattern, so that is settled without a branch: the list
    // (with room for one more) takes it either way and counts it only when new. Only a slot
    // holding another point (rare at this table's fill) moves on to the next.
    void Add(const Vector3& p, Vector3* list, uint32_t& count) {
        uint32_t* slots = table.data.get();
        uint32_t slot = HashBits(p) >> (32 - bits);
        uint32_t k[3];
        std::memcpy(k, &p, sizeof(k));
        for (;;) {
            const uint32_t entry = slots[slot];
            const uint32_t empty = entry == 0;
            // An empty slot compares with the list's first place (always there to read).
            uint32_t e[3];
            std::memcpy(e, &list[entry - 1 + empty], sizeof(e));
            const uint32_t differs = ((e[0] ^ k[0]) | (e[1] ^ k[1]) | (e[2] ^ k[2])) != 0;
            if ((differs & (1 - empty)) == 0) {
                list[count] = p;
                count += empty;
                slots[slot] = empty * count + (1 - empty) * entry;
                return;
            }
            slot = (slot + 1) & mask;
        }
    }
    // Add for a point in SIMD lanes, compared and written four lanes at a time: the list keeps a
    // spare element after the capacity for its points, which takes the last lane.
    void Add(lanes::Floats p, Vector3* list, uint32_t& count) {
        uint32_t* slots = table.data.get();
        uint32_t slot = HashLanes(p) >> (32 - bits);
        const lanes::Ints k = reinterpret_cast<lanes::Ints>(p);
        for (;;) {
            const uint32_t entry = slots[slot];
            const uint32_t empty = entry == 0;
            const lanes::Ints e = reinterpret_cast<lanes::Ints>(lanes::Load(list + (entry - 1 + empty)));
            const uint32_t differs = (lanes::Bits(e == k) & 7) != 7;
            if ((differs & (1 - empty)) == 0) {
                lanes::Store(list + count, p);
                count += empty;
                slots[slot] = empty * count + (1 - empty) * entry;
                return;
            }
            slot = (slot + 1) & mask;
        }
    }
};

// A piece while the passes cut: a run of corners in an arena, three per triangle, submesh
// after submesh (ends in the arena's list, relative to the piece's first corner), and its
// distinct points (each corner's position once, told apart by their bits) in the arena's
// point list: a fragment's hull points, and the box.
struct Piece {
    uint32_t first = 0;
    uint32_t count = 0;
    uint32_t submeshFirst = 0;
    uint32_t submeshes = 0;
    uint32_t pointFirst = 0;
    uint32_t points = 0;
    Vector3 min{0, 0, 0}, max{0, 0, 0};  // grown from the mesh's origin over every point
    Vector3 center{0, 0, 0};             // where the next plane goes through
};

// Where the corners of one pass's pieces are written: positions, normals and texture
// coordinates in three arrays, so that whole triangles, and the final pieces, move as blocks.
struct Corners {
    Vector3* v;
    Vector3* n;
    Vector2* uv;
};

// The corners and points of one pass's pieces. It only ever grows and is never cleared: every
// corner is written before it is read. Two of them take turns: a pass reads one and writes the
// other.
struct Arena {
    Buffer<Vector3> positions, normals;
    Buffer<Vector2> uvs;
    Buffer<Vector3> pointStore;
    size_t used = 0;
    size_t pointsUsed = 0;
    std::vector<uint32_t> submeshEnds;
    std::vector<Piece> pieces;

    void Reset() {
        used = 0;
        pointsUsed = 0;
        submeshEnds.clear();
        pieces.clear();
    }
    // Room for `count` more corners: the offset of the first.
    size_t Take(size_t count) {
        positions.Reserve(used + count, used);
        normals.Reserve(used + count, used);
        uvs.Reserve(used + count, used);
        const size_t at = used;
        used += count;
        return at;
    }
    // Room for `count` more points: the offset of the first.
    size_t TakePoints(size_t count) {
        pointStore.Reserve(pointsUsed + count, pointsUsed);
        const size_t at = pointsUsed;
        pointsUsed += count;
        return at;
    }
    Corners At(size_t offset) const {
        return {positions.data.get() + offset, normals.data.get() + offset, uvs.data.get() + offset};
    }
    Vector3* Points(size_t offset) const { return pointStore.data.get() + offset; }
    const uint32_t* EndsOf(const Piece& piece) const { return submeshEnds.data() + piece.submeshFirst; }
};

// Everything the passes reuse from one destruction to the next (main thread only; slicing
// never nests).
struct SliceWork {
    Arena arenas[2];
    Buffer<float> distances;       // per corner of the piece being cut
    Buffer<uint8_t> masks;         // per triangle: bit m set when corner m is above the plane
    Buffer<float> pointDistances;  // per point of the piece being cut
    Buffer<Vector3> cutPoints;     // the distinct points where the cut crosses edges
    Buffer<uint8_t> cutFound;      // per cut point: bit s set when side s has it already
    PointSet set;
    Buffer<uint32_t> seen;  // per vertex of a loaded mesh: the number of the last load that met it
    uint32_t load = 0;
    std::vector<uint32_t> ends[2];  // submesh ends of the two sides being written
    // The last meshes a destruction loaded, as their first pieces: the same mesh (by its
    // version: the engine marks every change) is not loaded again.
    struct Loaded {
        std::weak_ptr<const Mesh> mesh;
        uint32_t version = 0;
        Arena arena;
    };
    Loaded loaded[2];
    int nextLoaded = 0;
};

// Room for slicing meshes of a few thousand corners (the shipped blocks and turtles have up to
// about 2,000), made with the first destruction, so that a bigger mesh later in the game does
// not grow the buffers mid-level. An arena holds every piece of a pass, cut corners included
// (up to about 10,000 corners for the shipped meshes).
constexpr size_t kWorkCorners = 4096;
constexpr size_t kArenaCorners = 4 * kWorkCorners;

void MakeRoom(Arena& arena) {
    arena.positions.Reserve(kArenaCorners);
    arena.normals.Reserve(kArenaCorners);
    arena.uvs.Reserve(kArenaCorners);
    arena.pointStore.Reserve(kWorkCorners);
    arena.submeshEnds.reserve(256);
    arena.pieces.reserve(64);
}

SliceWork& Work() {
    static SliceWork work;
    static bool roomMade = false;
    if (!roomMade) {
        roomMade = true;
        for (Arena& arena : work.arenas) MakeRoom(arena);
        for (SliceWork::Loaded& loaded : work.loaded) MakeRoom(loaded.arena);
        work.distances.Reserve(kWorkCorners);
        work.masks.Reserve(kWorkCorners);
        work.pointDistances.Reserve(kWorkCorners);
        work.cutPoints.Reserve(kWorkCorners);
        work.cutFound.Reserve(kWorkCorners);
        work.set.table.Reserve(4 * kWorkCorners);
        work.seen.Reserve(kWorkCorners);
        for (std::vector<uint32_t>& ends : work.ends) ends.reserve(256);
    }
    return work;
}

// The box of the piece's points, grown from the mesh's origin (the box of a piece that is cut
// again, whose centre the next plane goes through) or from the first point (the box of a
// fragment's mesh).
void SetBox(Piece& piece, const Vector3* points, bool fromOrigin) {
    // GrowBox in SIMD, four lanes at once (the last lane is left out).
    lanes::Floats min = {0, 0, 0, 0}, max = {0, 0, 0, 0};
    if (!fromOrigin && piece.points > 0) min = max = lanes::Load(points);
#pragma GCC unroll 4
    for (uint32_t i = 0; i < piece.points; ++i) {
        const lanes::Floats p = lanes::Load(points + i);
        min = lanes::Less(p, min);
        max = lanes::Greater(p, max);
    }
    piece.min = Vector3(min[0], min[1], min[2]);
    piece.max = Vector3(max[0], max[1], max[2]);
    piece.center = (piece.min + piece.max) * 0.5f;
}

// Appends the triangles of `lists(s)` (s below `submeshes`) whose indices lie inside the
// vertex list, three corners each; missing normals and texture coordinates read as zero. The
// piece's points are its corners' distinct positions, in order of first appearance: each
// vertex is looked up in the table of points once, at its first corner.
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
    const size_t distinct = std::min(corners, count);
    const size_t pointsAt = arena.TakePoints(distinct);
    Vector3* points = arena.Points(pointsAt);
    SliceWork& work = Work();
    work.set.Begin(distinct);
    // The vertices met so far carry this load's number (no clearing between loads; a grown
    // buffer starts at zero).
    uint32_t* seen = work.seen.Reserve(count, work.seen.capacity);
    if (++work.load == 0) {
        std::fill(seen, seen + work.seen.capacity, 0u);
        work.load = 1;
    }
    const uint32_t load = work.load;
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
                if (seen[i] != load) {
                    seen[i] = load;
                    work.set.Add(V[i], points, piece.points);
                }
            }
        }
        arena.submeshEnds.push_back(written);
    }
    arena.used = at + written;
    piece.count = written;
    arena.pointsUsed = pointsAt + piece.points;
    piece.pointFirst = static_cast<uint32_t>(pointsAt);
    arena.pieces.push_back(piece);
}

void LoadPart(Arena& arena, const MeshDestroy::PartMesh& part) {
    Load(
        arena, part.Vertices.data(), part.Vertices.size(), part.Normals.data(), part.Normals.size(), part.UV.data(),
        part.UV.size(), static_cast<int>(part.Triangles.size()),
        [&](int s) -> const std::vector<int>& { return part.Triangles[size_t(s)]; }, part.Bounds.center);
}

// Where a pass writes the sides' corners when not into its arena (the last pass of a
// destruction writes straight into the fragments' meshes): `open` gives room for `corners`
// corners, positive side first (never called for a side that gets none), `close` says how many
// were written, in the same order.
struct Outlet {
    void* context = nullptr;
    Corners (*open)(void* context, size_t corners) = nullptr;
    void (*close)(void* context, size_t count) = nullptr;
};

// The cutting plane as the distance code takes it: its normal and distance, and the normal's
// coordinates laid out for Distances4 (three vectors of four SIMD lanes cover four points).
struct CutPlane {
    Vector3 n;
    float d;
    lanes::Floats nA, nB, nC, DD;
    explicit CutPlane(const Plane& plane)
        : n(plane.normal),
          d(plane.distance),
          nA{n.x, n.y, n.z, n.x},
          nB{n.y, n.z, n.x, n.y},
          nC{n.z, n.x, n.y, n.z},
          DD(lanes::Broadcast(d)) {}
};

// Side masks: the corners' distances into `D` and each triangle's side mask (bit m set when
// corner m lies on the positive side) into `M`, four triangles (twelve corners, three SIMD
// vectors of coordinates) at a time: each distance summed in Distance's order, so the same bits.
void SideMasks(const Corners& S, uint32_t count, const CutPlane& cp, float* D, uint8_t* M) {
    using lanes::Floats;
    const float* X = &S.v[0].x;
    uint32_t k = 0;
    for (; k + 12 <= count; k += 12) {
        uint32_t bits = 0;
#pragma GCC unroll 3
        for (uint32_t g = 0; g < 3; ++g) {
            const Floats dist = Distances4(X + 3 * (k + 4 * g), cp.nA, cp.nB, cp.nC, cp.DD);
            std::memcpy(D + k + 4 * g, &dist, sizeof(dist));
            bits |= lanes::Bits(dist > 0) << (4 * g);
        }
        // The four triangles' masks, three bits each, spread to one byte each.
        const uint32_t spread = (bits & 7) | ((bits & 0x38) << 5) | ((bits & 0x1C0) << 10) | ((bits & 0xE00) << 15);
        const uint8_t m[4] = {uint8_t(spread), uint8_t(spread >> 8), uint8_t(spread >> 16), uint8_t(spread >> 24)};
        std::memcpy(M + k / 3, m, sizeof(m));
    }
    for (; k < count; k += 3) {
        const float d0 = Distance(cp.n, cp.d, S.v[k]);
        const float d1 = Distance(cp.n, cp.d, S.v[k + 1]);
        const float d2 = Distance(cp.n, cp.d, S.v[k + 2]);
        D[k] = d0, D[k + 1] = d1, D[k + 2] = d2;
        M[k / 3] = uint8_t((d0 > 0) | ((d1 > 0) << 1) | ((d2 > 0) << 2));
    }
}

// How many triangles each side of a cut receives, and how many triangles the plane cuts.
struct SideRoom {
    size_t triangles[2] = {0, 0};  // negative side, positive side
    size_t cuts = 0;
};

// Room: each side's triangles, branchless (the sides of a piece's triangles take turns
// unpredictably): per side mask, the negative side's count in the low half and the positive
// side's in the high half. A cut gives the side of its lone corner one triangle and the other
// side two; a submesh's cap adds one triangle per cut after its first.
SideRoom CountRoom(const uint8_t* M, const uint32_t* ends, uint32_t submeshes) {
    static constexpr uint64_t RoomOf[8] = {
        1, 2 | 1ull << 32, 2 | 1ull << 32, 1 | 2ull << 32, 2 | 1ull << 32, 1 | 2ull << 32, 1 | 2ull << 32, 1ull << 32};
    SideRoom room;
    uint32_t begin = 0;
    for (uint32_t s = 0; s < submeshes; ++s) {
        uint64_t sum = 0;
#pragma GCC unroll 4
        for (uint32_t t = begin / 3; t < ends[s] / 3; ++t) sum += RoomOf[M[t]];
        const size_t room0 = size_t(sum & 0xFFFFFFFFu), room1 = size_t(sum >> 32);
        // A whole triangle adds 1 to the two sides together, a cut one 3.
        const size_t cuts = (room0 + room1 - (ends[s] - begin) / 3) / 2;
        room.triangles[0] += room0;
        room.triangles[1] += room1;
        if (cuts > 1) {  // at most one cap triangle per cut after the first
            room.triangles[0] += cuts - 1;
            room.triangles[1] += cuts - 1;
        }
        room.cuts += cuts;
        begin = ends[s];
    }
    return room;
}

// Point split: the piece's points by side, in their order, with their distances into `PD`.
// Each point is written to both sides and kept by one (branchless).
void SplitPoints(const Vector3* P, uint32_t count, const CutPlane& cp, float* PD, Vector3* const side[2],
                 uint32_t kept[2]) {
    using lanes::Floats;
    uint32_t i4 = 0;
    for (; i4 + 4 <= count; i4 += 4) {
        const Floats dist = Distances4(&P[i4].x, cp.nA, cp.nB, cp.nC, cp.DD);
        std::memcpy(PD + i4, &dist, sizeof(dist));
    }
    for (; i4 < count; ++i4) PD[i4] = Distance(cp.n, cp.d, P[i4]);
#pragma GCC unroll 4
    for (uint32_t i = 0; i < count; ++i) {
        const float di = PD[i];
        const Floats p = lanes::Load(P + i);
        lanes::Store(side[0] + kept[0], p);
        lanes::Store(side[1] + kept[1], p);
        const uint32_t above = di > 0;
        kept[1] += above;
        kept[0] += 1 - above;
    }
}

// Triangle writes: the sides' corners, submesh by submesh. Whole triangles go to their side as
// they are (long runs as block copies); a cut triangle gives its lone corner's side one
// triangle and the other side two, adds a segment to each side's cap and hands its two cut
// points to the cut-point dedup set.
struct TriangleWriter {
    using Floats = lanes::Floats;
    static constexpr uint32_t LongRun = 16;  // whole triangles in a row worth one block copy

    const Corners& S;
    const float* D;
    const uint8_t* M;
    Corners* w;       // [0] negative side, [1] positive side
    bool searchRuns;  // big pieces only are searched for runs
    Floats positiveCap, negativeCap;
    PointSet& set;
    Vector3* cutPoints;
    uint32_t& cutCount;
    // The cap over the cut: a fan around the submesh's first cut point.
    bool fanSet = false;
    Floats anchorLanes = {0, 0, 0, 0}, anchorUV = {0, 0, 0, 0};

    // Three corners, their four SIMD lanes each: in order, so that each overwrites the last lane
    // of the one before.
    static void Put(Corners& out, Floats v1, Floats v2, Floats v3, Floats n1, Floats n2, Floats n3, Floats uv1,
                    Floats uv2, Floats uv3) {
        lanes::Store(out.v, v1), lanes::Store(out.v + 1, v2), lanes::Store(out.v + 2, v3);
        lanes::Store(out.n, n1), lanes::Store(out.n + 1, n2), lanes::Store(out.n + 2, n3);
        lanes::Store(out.uv, uv1), lanes::Store(out.uv + 1, uv2), lanes::Store(out.uv + 2, uv3);
        out.v += 3, out.n += 3, out.uv += 3;
    }

    void BeginSubmesh() {
        fanSet = false;
        anchorLanes = Floats{0, 0, 0, 0};
        anchorUV = Floats{0, 0, 0, 0};
    }

    // Triangle `t` (mask 0 or 7) to its side, or the run of same-side triangles it starts; the
    // triangle after those written.
    uint32_t Whole(uint32_t t, uint32_t end) {
        const uint8_t mask = M[t];
        const size_t c = size_t(t) * 3;
        // Big pieces compare the next 16 masks at once, with one test (a run of tests, each
        // failing at random, mispredicts).
        Corners& out = w[mask == 7];
        uint64_t next[2];
        std::memcpy(next, M + t, sizeof(next));
        const uint64_t same = 0x0101010101010101ull * mask;
        static_assert(LongRun == sizeof(next));
        if (searchRuns && (((next[0] ^ same) | (next[1] ^ same)) == 0) & (t + LongRun <= end)) {
            uint32_t run = t + LongRun;
            while (run < end && M[run] == mask) ++run;
            const size_t corners = size_t(run - t) * 3;
            std::memcpy(out.v, S.v + c, corners * sizeof(Vector3));
            std::memcpy(out.n, S.n + c, corners * sizeof(Vector3));
            std::memcpy(out.uv, S.uv + c, corners * sizeof(Vector2));
            out.v += corners, out.n += corners, out.uv += corners;
            return run;
        }
        Put(out, lanes::Load(S.v + c), lanes::Load(S.v + c + 1), lanes::Load(S.v + c + 2), lanes::Load(S.n + c),
            lanes::Load(S.n + c + 1), lanes::Load(S.n + c + 2), lanes::Load(S.uv + c), lanes::Load(S.uv + c + 1),
            lanes::Load(S.uv + c + 2));
        return t + 1;
    }

    // Cap segments: one fan triangle per segment after the submesh's first, facing into the cut
    // on each side; a segment too close to collinear with the anchor adds none.
    void CapSegment(Floats P1, Floats P2, Floats UP1, Floats UP2) {
        if (!fanSet) {
            fanSet = true;
            anchorLanes = P1;
            anchorUV = UP1;
            return;
        }
        // CapCross and the segment's facing in SIMD: the cross product, then its square, the
        // sides' squares and its product with the plane's normal summed as glm::dot sums them,
        // four sums at once.
        const Floats normal = negativeCap;
        const Floats side1 = P1 - anchorLanes, side2 = P2 - anchorLanes;
        const Floats cross =
            __builtin_shufflevector(side1, side1, 1, 2, 0, 3) * __builtin_shufflevector(side2, side2, 2, 0, 1, 3) -
            __builtin_shufflevector(side2, side2, 1, 2, 0, 3) * __builtin_shufflevector(side1, side1, 2, 0, 1, 3);
        const Floats a0 = cross * cross, a1 = side1 * side1, a2 = side2 * side2, a3 = cross * normal;
        const Floats t0 = __builtin_shufflevector(a0, a1, 0, 4, 1, 5), t1 = __builtin_shufflevector(a2, a3, 0, 4, 1, 5);
        const Floats t2 = __builtin_shufflevector(a0, a1, 2, 6, 3, 7), t3 = __builtin_shufflevector(a2, a3, 2, 6, 3, 7);
        const Floats dots =
            (__builtin_shufflevector(t0, t1, 0, 1, 4, 5) + __builtin_shufflevector(t0, t1, 2, 3, 6, 7)) +
            __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
        constexpr float CollinearSine2 = CollinearSine * CollinearSine;
        if (dots[0] > CollinearSine2 * dots[1] * dots[2]) {
            // Each side winds the segment toward its own cap normal; which way round follows no
            // pattern, so the order is chosen by selection, not by a branch. (The texture
            // coordinates keep their order either way.) The positive side turns where
            // -facing > 0, that is facing < 0 (both false for NaN and zeros).
            const Floats facing = __builtin_shufflevector(dots, dots, 3, 3, 3, 3);
            const lanes::Ints p = facing<0, q = facing> 0;
            Put(w[1], anchorLanes, lanes::Select(p, P2, P1), lanes::Select(p, P1, P2), positiveCap, positiveCap,
                positiveCap, anchorUV, UP1, UP2);
            Put(w[0], anchorLanes, lanes::Select(q, P2, P1), lanes::Select(q, P1, P2), negativeCap, negativeCap,
                negativeCap, anchorUV, UP1, UP2);
        }
    }

    // Triangle `t`, which the plane cuts: its three pieces to the sides, its cap segment.
    void Cut(uint32_t t) {
        const uint8_t mask = M[t];
        const size_t c = size_t(t) * 3;
        // The corner alone on its side, and the two after it, by the side mask (a table: the
        // masks of cut triangles follow no pattern).
        static constexpr uint8_t LoneOf[8] = {0, 0, 1, 2, 2, 1, 0, 0};
        static constexpr uint8_t Next[3] = {1, 2, 0}, After[3] = {2, 0, 1};
        const int lone = LoneOf[mask];
        const size_t ia = c + size_t(lone), ib = c + size_t(Next[lone]), ic = c + size_t(After[lone]);
        const Floats A = lanes::Load(S.v + ia), B = lanes::Load(S.v + ib), C = lanes::Load(S.v + ic);
        const Floats NA = lanes::Load(S.n + ia), NB = lanes::Load(S.n + ib), NC = lanes::Load(S.n + ic);
        const Floats UA = lanes::Load(S.uv + ia), UB = lanes::Load(S.uv + ib), UC = lanes::Load(S.uv + ic);
        Floats P1, P2, NP1, NP2, UP1, UP2;
        CutEdgesLanes(D[ia], D[ib], D[ic], A, B, C, NA, NB, NC, UA, UB, UC, P1, NP1, UP1, P2, NP2, UP2);
        CapSegment(P1, P2, UP1, UP2);
        // The side holding the lone corner gets one triangle, the other side two.
        const int single = (mask >> lone) & 1;
        Put(w[single], A, P1, P2, NA, NP1, NP2, UA, UP1, UP2);
        Put(w[1 - single], P1, B, C, NP1, NB, NC, UP1, UB, UC);
        Put(w[1 - single], P1, C, P2, NP1, NC, NP2, UP1, UC, UP2);
        // The cut points last, when little else is still needed.
        set.Add(P1, cutPoints, cutCount);
        set.Add(P2, cutPoints, cutCount);
    }

    // The triangles [begin, end) of one submesh.
    void Submesh(uint32_t begin, uint32_t end) {
        BeginSubmesh();
        for (uint32_t t = begin; t < end;) {
            if (((M[t] + 1) & 6) == 0) {  // 0 or 7: one test, as whole and cut triangles mix
                t = Whole(t, end);
                continue;
            }
            Cut(t);
            ++t;
        }
    }
};

// Cut-point merging: the distinct cut points join both sides, but for one that a side already
// has as a point of the piece (a corner on the plane). Such a point has that corner's very
// distance, so only points of the piece whose distance lies among the cut points' are compared.
void MergeCutPoints(const Vector3* cutPoints, uint32_t cutCount, const Vector3* P, const float* PD, uint32_t pieceCount,
                    const CutPlane& cp, uint8_t* found, Vector3* const side[2], uint32_t kept[2]) {
    using lanes::Floats;
    float low = INFINITY, high = -INFINITY;
    bool unordered = false;
    // Four at a time, then the rest (the range only meets comparisons, where the zeros' signs
    // make no difference).
    Floats low4 = lanes::Broadcast(INFINITY), high4 = lanes::Broadcast(-INFINITY);
    lanes::Ints nan4 = {0, 0, 0, 0};
    uint32_t k4 = 0;
    for (; k4 + 4 <= cutCount; k4 += 4) {
        const Floats dist = Distances4(&cutPoints[k4].x, cp.nA, cp.nB, cp.nC, cp.DD);
        low4 = lanes::Less(dist, low4);
        high4 = lanes::Greater(dist, high4);
        nan4 |= dist != dist;
    }
    for (int j = 0; j < 4; ++j) {
        low = low4[j] < low ? low4[j] : low;
        high = high4[j] > high ? high4[j] : high;
    }
    unordered = lanes::Bits(nan4) != 0;
    for (; k4 < cutCount; ++k4) {
        const float dk = Distance(cp.n, cp.d, cutPoints[k4]);
        low = dk < low ? dk : low;
        high = dk > high ? dk : high;
        unordered |= dk != dk;
    }
    std::memset(found, 0, cutCount);
    bool any = false;
    for (uint32_t i = 0; i < pieceCount; ++i) {
        const float di = PD[i];
        if (!(((di >= low) & (di <= high)) | (unordered & (di != di)))) continue;
        const uint8_t bit = uint8_t(1 << (di > 0));
        for (uint32_t k = 0; k < cutCount; ++k)
            if (SameBits(P[i], cutPoints[k])) found[k] |= bit, any = true;
    }
    for (int k = 0; k < 2; ++k) {
        Vector3* list = side[k];
        uint32_t count = kept[k];
        if (!any) {
            std::memcpy(list + count, cutPoints, cutCount * sizeof(Vector3));
            count += cutCount;
        } else {
            for (uint32_t j = 0; j < cutCount; ++j) {
                list[count] = cutPoints[j];
                count += 1 - ((found[j] >> k) & 1);
            }
        }
        kept[k] = count;
    }
}

// Cuts one piece of `from` by `plane` into `to`: its positive side, then its negative side,
// each only when it received a triangle. Exactly what GenerateMesh gives for each side, with
// every triangle tested and cut once, in steps: side masks, room, point split, triangle writes
// (with the cap segments), cut-point merging. Returns the sides made: 2 for the positive, 1 for the
// negative. The boxes of the sides grow from the origin when `boxFromOrigin`, else from their
// first points. With an `outlet` the corners go there (the pieces' points and boxes still to
// `to`).
//
// Each side's points are the piece's points on that side and the distinct cut points: every
// corner of a side is one of the piece's on that side or a cut point, and every one of those
// is a corner of the side (a cut triangle hands both its cut points to both sides). A cut
// point is the same bits in every triangle that shares its edge, so the cut's few are told
// apart by a small table; one equal to a point of the piece (a corner on the plane) has that
// point's very distance, which is how the rare candidates are found. The box of each side
// follows from its points.
int SplitPiece(const Arena& from, const Piece& piece, const Plane& plane, Arena& to, bool boxFromOrigin,
               const Outlet* outlet = nullptr) {
    SliceWork& work = Work();
    const Corners S = from.At(piece.first);
    const uint32_t* ends = from.EndsOf(piece);
    const uint32_t triangles = piece.count / 3;
    float* D = work.distances.Reserve(piece.count);
    uint8_t* M = work.masks.Reserve(triangles + 16);  // (16 masks are compared at once)
    const CutPlane cp(plane);
    SideMasks(S, piece.count, cp, D, M);
    const SideRoom sideRoom = CountRoom(M, ends, piece.submeshes);
    const size_t* room = sideRoom.triangles;
    const size_t allCuts = sideRoom.cuts;

    // A spare corner after each side: a corner's four SIMD lanes are written at once.
    size_t at[2] = {0, 0};
    Corners w[2] = {};
    if (!outlet) {
        at[1] = to.Take(room[1] * 3 + 1);
        at[0] = to.Take(room[0] * 3 + 1);  // (may move the arena: the places are read after)
        w[0] = to.At(at[0]), w[1] = to.At(at[1]);
    } else {
        for (int k : {1, 0})
            if (room[k] > 0) w[k] = outlet->open(outlet->context, room[k] * 3 + 1);
    }
    const Vector3* const start[2] = {w[0].v, w[1].v};

    const Vector3* P = from.Points(piece.pointFirst);
    const uint32_t pieceCount = piece.points;
    const size_t pointRoom = pieceCount + 2 * allCuts;
    // (A spare point after each side's room: points are written four SIMD lanes at a time.)
    const size_t pointsAt[2] = {to.TakePoints(pointRoom + 1), to.TakePoints(pointRoom + 1)};
    Vector3* const side[2] = {to.Points(pointsAt[0]), to.Points(pointsAt[1])};
    uint32_t kept[2] = {0, 0};
    float* PD = work.pointDistances.Reserve(pieceCount);
    SplitPoints(P, pieceCount, cp, PD, side, kept);

    Vector3* const cutPoints = work.cutPoints.Reserve(2 * allCuts);
    uint32_t cutCount = 0;
    work.set.Begin(2 * allCuts);
    int last[2] = {-1, -1};  // the last submesh that received triangles
    work.ends[0].clear();
    work.ends[1].clear();
    TriangleWriter writer{S,
                          D,
                          M,
                          w,
                          triangles >= 4 * TriangleWriter::LongRun,
                          lanes::Of(-plane.normal),
                          lanes::Of(plane.normal),
                          work.set,
                          cutPoints,
                          cutCount};
    uint32_t begin = 0;
    for (uint32_t s = 0; s < piece.submeshes; ++s) {
        const Vector3* const submeshStart[2] = {w[0].v, w[1].v};
        writer.Submesh(begin / 3, ends[s] / 3);
        for (int k = 0; k < 2; ++k) {
            if (w[k].v != submeshStart[k]) last[k] = int(s);
            work.ends[k].push_back(static_cast<uint32_t>(w[k].v - start[k]));
        }
        begin = ends[s];
    }
    for (int k = 0; k < 2; ++k) RC_ASSERT(size_t(w[k].v - start[k]) <= room[k] * 3);  // the room counted above

    if (cutCount > 0)
        MergeCutPoints(cutPoints, cutCount, P, PD, pieceCount, cp, work.cutFound.Reserve(cutCount), side, kept);

    int made = 0;
    for (int k : {1, 0}) {
        if (last[k] < 0) continue;  // nothing on this side: no piece
        made |= 1 << k;
        Piece out;
        out.first = static_cast<uint32_t>(at[k]);
        out.count = static_cast<uint32_t>(w[k].v - start[k]);
        if (outlet) outlet->close(outlet->context, out.count);
        out.submeshFirst = static_cast<uint32_t>(to.submeshEnds.size());
        out.submeshes = static_cast<uint32_t>(last[k] + 1);
        to.submeshEnds.insert(to.submeshEnds.end(), work.ends[k].begin(), work.ends[k].begin() + out.submeshes);
        out.pointFirst = static_cast<uint32_t>(pointsAt[k]);
        out.points = kept[k];
        SetBox(out, side[k], boxFromOrigin);
        to.pieces.push_back(out);
    }
    return made;
}

// The four passes over the pieces loaded into `start` (the first arena, or another); the
// final pieces are left in
// the arena returned, their boxes grown from the origin when `finalBoxFromOrigin`, else from
// their own points (the fragments' mesh boxes), their corners there or in `finalOutlet`.
Arena& RunPasses(const Arena& start, const std::function<Vector3()>& direction, bool finalBoxFromOrigin,
                 const Outlet* finalOutlet = nullptr) {
    SliceWork& work = Work();
    int current = 0;
    for (int pass = 0; pass < MeshDestroy::CutPasses; ++pass) {
        const Arena& from = pass == 0 ? start : work.arenas[current];
        Arena& to = work.arenas[1 - current];
        to.Reset();
        for (const Piece& piece : from.pieces) {
            // The box enlarged by 0.5 keeps its centre: the plane goes through the middle of the
            // piece's box.
            const Plane plane = PlaneThrough(piece.center, direction ? direction() : Random::OnUnitSphere());
            const bool last = pass + 1 == MeshDestroy::CutPasses;
            SplitPiece(from, piece, plane, to, finalBoxFromOrigin || !last, last ? finalOutlet : nullptr);
        }
        current = 1 - current;
    }
    return work.arenas[current];
}

// A list resized as resize does it (new elements zero), the new elements copied as one block
// from a list of zeros kept for it, where resize sets them one by one (main thread only).
template <typename T>
void ResizeZeroed(std::vector<T>& list, size_t count) {
    const size_t size = list.size();
    if (count <= size) {
        list.resize(count);
        return;
    }
    static std::vector<T> zeros(FragmentPool::WarmCorners);  // more is made when a list needs it
    const size_t grown = count - size;
    if (zeros.size() < grown) zeros.resize(grown + grown / 2);
    list.insert(list.end(), zeros.begin(), zeros.begin() + std::ptrdiff_t(grown));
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
                                const Vector3& vertex1, const Vector3& vertex2, const Vector2& uv1,
                                const Vector2& uv2) {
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
    const int sides = SplitPiece(from, from.pieces[0], plane, to, true);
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
    const Arena& final = RunPasses(first, direction, true);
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

    // The whole mesh is the first piece; its box is the mesh's own. A mesh destroyed lately
    // is loaded already.
    SliceWork& work = Work();
    const Arena* loaded = nullptr;
    for (const SliceWork::Loaded& entry : work.loaded)
        if (!entry.mesh.owner_before(mesh) && !mesh.owner_before(entry.mesh) && !entry.mesh.expired() &&
            entry.version == mesh->Version())
            loaded = &entry.arena;
    if (!loaded) {
        SliceWork::Loaded& entry = work.loaded[work.nextLoaded];
        work.nextLoaded = 1 - work.nextLoaded;
        entry.mesh = mesh;
        entry.version = mesh->Version();
        const std::vector<Vector3>& V = mesh->vertices;
        Vector3 min = V[0], max = V[0];
        for (const Vector3& v : V) GrowBox(min, max, v);
        entry.arena.Reset();
        Load(
            entry.arena, V.data(), V.size(), mesh->normals.data(), mesh->normals.size(), mesh->uv.data(),
            mesh->uv.size(), mesh->SubMeshCount(),
            [&](int s) -> const std::vector<int>& { return mesh->GetTriangles(s); }, (min + max) * 0.5f);
        loaded = &entry.arena;
    }
    const Arena& first = *loaded;
    if (first.pieces[0].count == 0) {
        RunPasses(first, {}, false);  // draws the planes all the same
        return;                       // no triangle survived the checks: nothing to show
    }

    Transform* placement = Parent();
    ObjectDisappearance* disappearance = ObjectDisappearance::Rent(placement->Parent(), placement->Position());
    GameObject* container = disappearance->GetGameObject();

    // The last pass writes each final piece straight into the mesh of the fragment it becomes.
    struct Fragments {
        MeshDestroy* original;
        PartMesh::Placement where;
        FragmentPool::Parts* parts[1 << CutPasses];
        int opened = 0, closed = 0;
    } made{this, PartMesh::Placement::For(*this, container->GetTransform(), destroyScale), {}};
    Outlet outlet;
    outlet.context = &made;
    outlet.open = [](void* context, size_t corners) {
        auto& m = *static_cast<Fragments*>(context);
        FragmentPool::Parts* parts = PartMesh::PrepareFragment(*m.original, m.where);
        m.parts[m.opened++] = parts;
        Mesh& mesh = *parts->filter->mesh;
        ResizeZeroed(mesh.vertices, corners);
        ResizeZeroed(mesh.normals, corners);
        ResizeZeroed(mesh.uv, corners);
        return Corners{mesh.vertices.data(), mesh.normals.data(), mesh.uv.data()};
    };
    outlet.close = [](void* context, size_t count) {
        auto& m = *static_cast<Fragments*>(context);
        Mesh& mesh = *m.parts[m.closed++]->filter->mesh;
        mesh.vertices.resize(count);
        mesh.normals.resize(count);
        mesh.uv.resize(count);
    };
    const Arena& final = RunPasses(first, {}, false, &outlet);
    disappearance->disappearObjects.reserve(final.pieces.size());

    const MaterialPtr material = GetMaterial();
    const float force = ExplodeForce();
    const Vector3 pushPoint = placement->Position();
    const int fragments = static_cast<int>(final.pieces.size());
    for (int i = 0; i < fragments; ++i) {
        const Piece& piece = final.pieces[size_t(i)];
        const PartMesh::Shape shape{final.EndsOf(piece)[0], final.Points(piece.pointFirst), piece.points, piece.min,
                                    piece.max};
        const PartMesh::Fragment fragment = PartMesh::FinishFragment(*made.parts[i], material, shape);
        disappearance->AddObject(fragment.object);
        // The box centre is the fragment's offset from the mesh origin, in the mesh's own axes.
        fragment.body->AddForceAtPosition(fragment.bounds.center * force, pushPoint, ForceMode::Force);
    }
    disappearance->Play();

    if (Trace::Enabled())
        TraceEvent("slice")
            .Field("object", GetGameObject()->Name())
            .Field("triangles", mesh->TriangleCount())
            .Field("fragments", fragments)
            .Field("position", pushPoint);
}
