#pragma once
// Four float lanes for the slicer's and the fragments' point loops (GCC and Clang vector
// extensions; SSE where the target has it). Every lane operation is the scalar one, so results
// are the same bits as the plain loops give.
#include <cstdint>
#include <cstring>

#include "platform/math/Math.h"

#if defined(__SSE__)
#include <xmmintrin.h>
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

// Per lane `a` where it is greater (less) than `b`, else `b`: `b` on a tie and where either is
// NaN, which is what the SSE maximum and minimum give (and `a > b ? a : b` per coordinate).
inline Floats Greater(Floats a, Floats b) {
#if defined(__SSE__)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}
inline Floats Less(Floats a, Floats b) {
#if defined(__SSE__)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}

}  // namespace lanes
