// The SHA-2 compression functions (FIPS 180-4, Sections 6.2.2 and 6.4.2), written once over the
// word size. constexpr, so that the SHA-512/t initial values are computed by the compiler with the
// same code that runs at run time; every loop is fully unrolled at run time.
#pragma once

#include <bit>
#include <cstdint>

namespace vesk::hash {

// SHA-256 (and SHA-224): 32-bit words, 64 rounds (FIPS 180-4, Section 4.1.2).
struct Sha256Traits {
  using Word = std::uint32_t;
  static constexpr int kRounds = 64;
  static constexpr Word big_sigma0(Word x) { return std::rotr(x, 2) ^ std::rotr(x, 13) ^ std::rotr(x, 22); }
  static constexpr Word big_sigma1(Word x) { return std::rotr(x, 6) ^ std::rotr(x, 11) ^ std::rotr(x, 25); }
  static constexpr Word small_sigma0(Word x) { return std::rotr(x, 7) ^ std::rotr(x, 18) ^ (x >> 3); }
  static constexpr Word small_sigma1(Word x) { return std::rotr(x, 17) ^ std::rotr(x, 19) ^ (x >> 10); }
};

// SHA-512 (and SHA-384, SHA-512/224, SHA-512/256): 64-bit words, 80 rounds (Section 4.1.3).
struct Sha512Traits {
  using Word = std::uint64_t;
  static constexpr int kRounds = 80;
  static constexpr Word big_sigma0(Word x) { return std::rotr(x, 28) ^ std::rotr(x, 34) ^ std::rotr(x, 39); }
  static constexpr Word big_sigma1(Word x) { return std::rotr(x, 14) ^ std::rotr(x, 18) ^ std::rotr(x, 41); }
  static constexpr Word small_sigma0(Word x) { return std::rotr(x, 1) ^ std::rotr(x, 8) ^ (x >> 7); }
  static constexpr Word small_sigma1(Word x) { return std::rotr(x, 19) ^ std::rotr(x, 61) ^ (x >> 6); }
};

// One compression: the message block w (16 words, already converted from big-endian) is
// expanded in a 16-word circular schedule and mixed into h with the round constants k.
template <class T>
constexpr void compress_words(typename T::Word *h, const typename T::Word *block, const typename T::Word *k) {
  using Word = typename T::Word;
  Word w[16];
#pragma GCC unroll 16
  for (int i = 0; i < 16; ++i) {
    w[i] = block[i];
  }
  Word a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
#pragma GCC unroll 80
  for (int t = 0; t < T::kRounds; ++t) {
    if (t >= 16) {
      w[t & 15] += T::small_sigma1(w[(t - 2) & 15]) + w[(t - 7) & 15] + T::small_sigma0(w[(t - 15) & 15]);
    }
    const Word choose = g ^ (e & (f ^ g));
    // Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)); b ^ c is the previous round's a ^ b.
    const Word majority = b ^ ((a ^ b) & (b ^ c));
    const Word t1 = hh + T::big_sigma1(e) + choose + k[t] + w[t & 15];
    const Word t2 = T::big_sigma0(a) + majority;
    hh = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
}

}  // namespace vesk::hash
