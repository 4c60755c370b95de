#pragma once
// RC_ASSERT checks an invariant that only a coding error can break (a buffer's capacity, an
// ownership hand-over). It is on in development, test and sanitizer builds (RICOCHET_ASSERTS)
// and compiles to nothing in release builds. Bad content is not a coding error: it is logged
// with its file and field and survived, never asserted.
#if defined(RICOCHET_ASSERTS)
#define RC_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::rc::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define RC_ASSERT(condition) static_cast<void>(0)
#endif

namespace rc {
// Logs the failed condition as an error line and aborts.
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line);
}  // namespace rc
