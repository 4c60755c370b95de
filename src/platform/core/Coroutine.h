#pragma once
// One include for coroutines on both toolchains: libstdc++ has <coroutine>; libc++ 13 only
// ships <experimental/coroutine>, which is mapped into std here.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
