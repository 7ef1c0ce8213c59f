// Argument checks shared by the ML-DSA front-door functions.
#pragma once

#include <cstdint>

#include "mldsa/src/dispatch.h"

namespace vesk::mldsa_front {

// True when any of the pointers is null.
template <class... Ptrs>
inline bool any_null(const Ptrs *...ptrs) noexcept {
  return ((ptrs == nullptr) || ...);
}

// A buffer that is null although its length says it holds bytes.
inline bool null_with_length(const void *ptr, std::uint64_t len) noexcept {
  return ptr == nullptr && len != 0;
}

// The longest context string FIPS 204 allows (ML-DSA.Sign, Algorithm 2: |ctx| <= 255).
inline constexpr std::uint64_t kMaxContextBytes = 255;

// With the external-mu flag the engine reads mu from the first 64 bytes of m whatever mlen
// says; a shorter m would be read beyond its end, so the front door refuses it.
inline bool short_external_mu(std::uint64_t mlen, int externalmu) noexcept {
  return externalmu != 0 && mlen < 64;
}

// A slot's operation, read only once the fill is published; initialises the family first when
// the slots are still empty, so that no empty or half-filled table is ever used.
template <class Fn>
inline Fn slot(const Fn &s) noexcept {
  ensure_slots();
  return s;
}

}  // namespace vesk::mldsa_front
