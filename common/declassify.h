// Marks for the constant-time check. The check runs the library under valgrind's memcheck with
// the secret inputs marked undefined, so that memcheck reports every branch and memory index
// that depends on them. Where the algorithm itself makes a value public (a rejection decision, a
// signing attempt's verdict, a seed that goes into the public key, a root that follows from the
// signature), the code says so with declassify(), which tells memcheck that the value is
// defined from there on. Outside valgrind a mark costs one predictable branch; in builds without
// valgrind's header it is empty.
#pragma once

#include <cstddef>

#if defined(VESK_HAVE_MEMCHECK_H)
#include <valgrind/memcheck.h>
#endif

namespace vesk::ct {

#if defined(VESK_HAVE_MEMCHECK_H)
extern const bool g_under_valgrind;  // RUNNING_ON_VALGRIND, read once at load time

inline void declassify(const void *p, std::size_t n) noexcept {
  if (__builtin_expect(g_under_valgrind, 0)) (void)VALGRIND_MAKE_MEM_DEFINED(p, n);
}
#else
inline void declassify(const void *, std::size_t) noexcept {}
#endif

// The value v, declassified: for a decision taken on secret-derived data that the algorithm
// discloses.
template <class T>
inline T declassified(T v) noexcept {
#if defined(VESK_HAVE_MEMCHECK_H)
  if (__builtin_expect(g_under_valgrind, 0)) (void)VALGRIND_MAKE_MEM_DEFINED(&v, sizeof v);
#endif
  return v;
}

}  // namespace vesk::ct
