// The constants of SHA-2 (FIPS 180-4, Sections 4.2.2, 4.2.3, 5.3), derived at compile time from
// their definitions: round constants from the cube roots of the first 64 / 80 primes, initial hash
// values from the square roots of the first 8 (and 9th to 16th) primes, and the SHA-512/t initial
// values by the SHA-512/t IV generation function. Each table is checked against published values.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "hash/sha2_core.h"

namespace vesk::hash {

namespace detail {

// Unsigned 256-bit integer, least significant limb first: wide enough for p * 2^192 (p < 512)
// and the cubes of the candidate roots.
struct U256 {
  std::uint64_t limb[4]{};
};

constexpr U256 mul(const U256 &a, const U256 &b) {
  U256 r;
  for (int i = 0; i < 4; ++i) {
    unsigned __int128 carry = 0;
    for (int j = 0; i + j < 4; ++j) {
      const unsigned __int128 t =
          static_cast<unsigned __int128>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
      r.limb[i + j] = static_cast<std::uint64_t>(t);
      carry = t >> 64;
    }
  }
  return r;
}

constexpr bool less_equal(const U256 &a, const U256 &b) {
  for (int i = 3; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) {
      return a.limb[i] < b.limb[i];
    }
  }
  return true;
}

// The low `bits` bits of floor(p^(1/degree) * 2^bits): the first `bits` bits of the fractional
// part of the degree-th root of p (p is not a perfect power, degree 2 or 3).
constexpr std::uint64_t root_fraction(std::uint64_t p, int degree, int bits) {
  U256 n;  // p * 2^(degree * bits)
  const int shift = degree * bits;
  n.limb[shift / 64] = p << (shift % 64);
  if (shift % 64 != 0) {
    n.limb[shift / 64 + 1] = p >> (64 - shift % 64);
  }
  U256 root;  // floor(n^(1/degree)), below 2^(bits + 9) since p < 512
  for (int bit = bits + 9; bit >= 0; --bit) {
    U256 candidate = root;
    candidate.limb[bit / 64] |= std::uint64_t{1} << (bit % 64);
    U256 power = candidate;
    for (int k = 1; k < degree; ++k) {
      power = mul(power, candidate);
    }
    if (less_equal(power, n)) {
      root = candidate;
    }
  }
  return bits == 64 ? root.limb[0] : root.limb[0] & ((std::uint64_t{1} << bits) - 1);
}

template <int count>
constexpr std::array<std::uint64_t, count> first_primes() {
  std::array<std::uint64_t, count> primes{};
  int found = 0;
  for (std::uint64_t n = 2; found < count; ++n) {
    bool prime = true;
    for (std::uint64_t d = 2; d * d <= n; ++d) {
      if (n % d == 0) {
        prime = false;
      }
    }
    if (prime) {
      primes[found++] = n;
    }
  }
  return primes;
}

template <class Word, int count>
constexpr std::array<Word, count> cube_root_table() {
  constexpr auto primes = first_primes<count>();
  std::array<Word, count> k{};
  for (int i = 0; i < count; ++i) {
    k[i] = static_cast<Word>(root_fraction(primes[i], 3, 8 * sizeof(Word)));
  }
  return k;
}

// Square-root fractions of primes first .. first + 7; `skip_bits` drops leading fraction bits
// (SHA-224 takes bits 33..64 of the fraction).
template <class Word>
constexpr std::array<Word, 8> square_root_table(int first, int skip_bits = 0) {
  constexpr auto primes = first_primes<16>();
  std::array<Word, 8> h{};
  for (int i = 0; i < 8; ++i) {
    h[i] = static_cast<Word>(root_fraction(primes[first + i], 2, 8 * sizeof(Word) + skip_bits));
  }
  return h;
}

}  // namespace detail

inline constexpr auto sha256_round_constants = detail::cube_root_table<std::uint32_t, 64>();
inline constexpr auto sha512_round_constants = detail::cube_root_table<std::uint64_t, 80>();

namespace detail {

// SHA-512/t initial value (FIPS 180-4, Section 5.3.6): SHA-512 of the text "SHA-512/t" with the
// SHA-512 initial value XORed with a5a5...a5 as the starting state.
template <std::size_t n>
constexpr std::array<std::uint64_t, 8> sha512_t_initial_value(const char (&name)[n],
                                                              const std::array<std::uint64_t, 8> &h512) {
  std::array<std::uint64_t, 8> h{};
  for (int i = 0; i < 8; ++i) {
    h[i] = h512[i] ^ 0xa5a5a5a5a5a5a5a5;
  }
  std::uint8_t block[128]{};
  const std::size_t len = n - 1;
  for (std::size_t i = 0; i < len; ++i) {
    block[i] = static_cast<std::uint8_t>(name[i]);
  }
  block[len] = 0x80;
  block[127] = static_cast<std::uint8_t>(8 * len);
  std::uint64_t w[16]{};
  for (int i = 0; i < 16; ++i) {
    for (int b = 0; b < 8; ++b) {
      w[i] = (w[i] << 8) | block[8 * i + b];
    }
  }
  compress_words<Sha512Traits>(h.data(), w, sha512_round_constants.data());
  return h;
}

}  // namespace detail

inline constexpr auto sha256_initial_value = detail::square_root_table<std::uint32_t>(0);
inline constexpr auto sha224_initial_value = detail::square_root_table<std::uint32_t>(8, 32);
inline constexpr auto sha512_initial_value = detail::square_root_table<std::uint64_t>(0);
inline constexpr auto sha384_initial_value = detail::square_root_table<std::uint64_t>(8);
inline constexpr auto sha512_224_initial_value =
    detail::sha512_t_initial_value("SHA-512/224", sha512_initial_value);
inline constexpr auto sha512_256_initial_value =
    detail::sha512_t_initial_value("SHA-512/256", sha512_initial_value);

// Published values (FIPS 180-4, Sections 4.2.2, 4.2.3, 5.3.2 to 5.3.6.2).
static_assert(sha256_round_constants[0] == 0x428a2f98 && sha256_round_constants[1] == 0x71374491 &&
              sha256_round_constants[32] == 0x27b70a85 && sha256_round_constants[63] == 0xc67178f2);
static_assert(sha512_round_constants[0] == 0x428a2f98d728ae22 &&
              sha512_round_constants[1] == 0x7137449123ef65cd &&
              sha512_round_constants[64] == 0xca273eceea26619c &&
              sha512_round_constants[79] == 0x6c44198c4a475817);
static_assert(sha256_initial_value[0] == 0x6a09e667 && sha256_initial_value[7] == 0x5be0cd19);
static_assert(sha224_initial_value[0] == 0xc1059ed8 && sha224_initial_value[7] == 0xbefa4fa4);
static_assert(sha512_initial_value[0] == 0x6a09e667f3bcc908 && sha512_initial_value[7] == 0x5be0cd19137e2179);
static_assert(sha384_initial_value[0] == 0xcbbb9d5dc1059ed8 && sha384_initial_value[7] == 0x47b5481dbefa4fa4);
static_assert(sha512_224_initial_value[0] == 0x8c3d37c819544da2 &&
              sha512_224_initial_value[7] == 0x1112e6ad91d692a1);
static_assert(sha512_256_initial_value[0] == 0x22312194fc2bf72c &&
              sha512_256_initial_value[7] == 0x0eb72ddc81c52ca2);

}  // namespace vesk::hash
