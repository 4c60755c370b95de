#pragma once
// Four-lane float SIMD vectors for the slicer's and the fragments' point loops (GCC and Clang
// vector extensions; SSE where the target has it). Every lane operation is the scalar one, so
// results are the same bits as the plain loops give.
#include <cstdint>
#include <cstring>

#include "platform/math/Math.h"

// RICOCHET_PORTABLE builds the plain vector-extension path that targets without SSE (ARM
// phones, WebAssembly) take, so that desktop CI covers it too.
#if defined(__SSE__) && !defined(RICOCHET_PORTABLE)
#define RC_LANES_SSE 1
#include <xmmintrin.h>
#endif
#if defined(__SSE2__) && !defined(RICOCHET_PORTABLE)
#define RC_LANES_SSE2 1
#include <emmintrin.h>
#endif

namespace lanes {

typedef float Floats __attribute__((vector_size(16)));
typedef int32_t Ints __attribute__((vector_size(16)));

// A point's x, y, z and, in the last lane, whatever follows it: the arrays read this way keep a
// spare element after their last.
inline Floats Load(const Vector3* p) {
    Floats v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

// Lanes 0 and 1 from a texture coordinate, 0 in the others.
inline Floats Load(const Vector2* p) {
#if defined(RC_LANES_SSE2)
    return reinterpret_cast<Floats>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));  // one 8-byte load
#else
    Floats v = {0, 0, 0, 0};
    std::memcpy(&v, p, sizeof(Vector2));
    return v;
#endif
}
inline Floats Broadcast(float f) { return Floats{f, f, f, f}; }
inline Floats Of(const Vector3& v) { return Floats{v.x, v.y, v.z, 0}; }
inline Vector3 ToVector3(Floats v) { return Vector3(v[0], v[1], v[2]); }
// Writes all four lanes: the element after `p` takes the last one until it is written itself.
inline void Store(Vector3* p, Floats v) { std::memcpy(p, &v, sizeof(v)); }
inline void Store(Vector2* p, Floats v) { std::memcpy(p, &v, sizeof(Vector2)); }
// Where `take` is set, `b`, else `a`.
inline Floats Select(Ints take, Floats a, Floats b) {
    return reinterpret_cast<Floats>((reinterpret_cast<Ints>(b) & take) | (reinterpret_cast<Ints>(a) & ~take));
}

// Bit k set where lane k is set (all ones).
inline uint32_t Bits(Ints set) {
#if defined(RC_LANES_SSE)
    return uint32_t(_mm_movemask_ps(reinterpret_cast<__m128>(set)));
#else
    return uint32_t((set[0] & 1) | (set[1] & 2) | (set[2] & 4) | (set[3] & 8));
#endif
}

// Per lane `a` where it is greater (less) than `b`, else `b`: `b` on a tie and where either is
// NaN, which is what the SSE maximum and minimum give (and `a > b ? a : b` per coordinate).
inline Floats Greater(Floats a, Floats b) {
#if defined(RC_LANES_SSE)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}
inline Floats Less(Floats a, Floats b) {
#if defined(RC_LANES_SSE)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}

}  // namespace lanes
