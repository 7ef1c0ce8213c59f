// Marks for the constant-time check, compiled only in builds configured with
// VESK_CT_VALIDATION=ON. The check runs programs under valgrind's memcheck with the secret inputs
// marked undefined, so that memcheck reports every branch and memory index that depends on them.
// The engines mark their random draws secret where they take them (secret()), so that any
// program run under memcheck checks the code it runs. Where the algorithm itself makes a value
// public (a rejection decision, a signing attempt's verdict, a seed that goes into the public key,
// a root that follows from the signature), the code says so with declassify(), which tells
// memcheck that the value is defined from there on. Outside valgrind a mark is a few
// instructions that change no register the program uses; in the default build every mark is
// empty and the library holds no valgrind client request.
#pragma once

#include <cstddef>

#if defined(VESK_CT_VALIDATION)
#include <valgrind/memcheck.h>
#endif

namespace vesk::ct {

#if defined(VESK_CT_VALIDATION)
inline void secret(const void *p, std::size_t n) noexcept { (void)VALGRIND_MAKE_MEM_UNDEFINED(p, n); }
inline void declassify(const void *p, std::size_t n) noexcept { (void)VALGRIND_MAKE_MEM_DEFINED(p, n); }
#else
inline void secret(const void *, std::size_t) noexcept {}
inline void declassify(const void *, std::size_t) noexcept {}
#endif

// The value v, declassified: for a decision taken on secret-derived data that the algorithm
// discloses.
template <class T>
inline T declassified(T v) noexcept {
  declassify(&v, sizeof v);
  return v;
}

}  // namespace vesk::ct
