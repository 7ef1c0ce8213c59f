// Signing's packed products (mldsa/engine/sign.h): c s1_i and c s2_i recovered from one inverse
// NTT of NTT(c) o NTT(s1_i + 2^e s2_i) must be the exact schoolbook products, for challenges of
// every sign pattern and for secret coefficients over the whole range skDecode can give
// (including the extremes a malformed key decodes to), under a backend B.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "mldsa/engine/packing.h"
#include "mldsa/engine/params.h"
#include "mldsa/engine/sign.h"

namespace vesk::mldsa::test {

// c s in Z[X]/(X^256 + 1), exactly.
inline void schoolbook(std::int64_t out[kN], const Poly &c, const Poly &s) {
  for (int i = 0; i < kN; ++i) {
    out[i] = 0;
  }
  for (int i = 0; i < kN; ++i) {
    for (int j = 0; j < kN; ++j) {
      const std::int64_t prod = static_cast<std::int64_t>(c.coeffs[i]) * s.coeffs[j];
      if (i + j < kN) {
        out[i + j] += prod;
      } else {
        out[i + j - kN] -= prod;
      }
    }
  }
}

// The most negative coefficient skDecode gives: the decoding of an all-ones field.
template <class P>
std::int32_t decoded_minimum() {
  std::uint8_t ones[P::kPolyEtaPackedBytes];
  for (auto &b : ones) {
    b = 0xFF;
  }
  Poly p;
  polyeta_unpack<P::eta>(p, ones);
  return p.coeffs[0];
}

template <class P, class B>
void check_packed_products() {
  const std::int32_t smax = -decoded_minimum<P>();
  std::mt19937 rng(P::k * 100 + P::l);
  std::uniform_int_distribution<std::int32_t> coeff(-smax, P::eta);
  for (int round = 0; round < 6; ++round) {
    // Round 0: every coefficient at -s_max and c = +1 on 0 .. tau - 1, so coefficient 255 of both
    // products reaches -tau s_max, the bound; round 1: c = -1 there; then random ones.
    PolyVec<P::l> s1{};
    PolyVec<P::k> s2{};
    Poly c{};
    for (int i = 0; i < P::l; ++i) {
      for (auto &x : s1.vec[i].coeffs) {
        x = round < 2 ? -smax : coeff(rng);
      }
    }
    for (int i = 0; i < P::k; ++i) {
      for (auto &x : s2.vec[i].coeffs) {
        x = round < 2 ? -smax : coeff(rng);
      }
    }
    for (int placed = 0; placed < P::tau;) {
      const int pos = round < 2 ? placed : static_cast<int>(rng() % kN);
      if (c.coeffs[pos] != 0) {
        continue;
      }
      c.coeffs[pos] = round == 1 ? -1 : round == 0 ? 1 : static_cast<std::int32_t>(rng() % 2) * 2 - 1;
      ++placed;
    }
    PolyVec<P::l> s1hat = s1;
    PolyVec<P::k> s2hat = s2;
    Poly chat = c;
    for (auto &p : s1hat.vec) {
      B::ntt(p);
    }
    for (auto &p : s2hat.vec) {
      B::ntt(p);
    }
    B::ntt(chat);
    PolyVec<P::l> packed;
    pack_secret_products<P, B>(packed, s1hat, s2hat);
    for (int i = 0; i < P::l; ++i) {
      Poly product, cs1;
      B::pointwise(product, chat, packed.vec[i]);
      B::invntt_tomont(product);
      split_products<P>(cs1, product);
      std::int64_t expected1[kN], expected2[kN];
      schoolbook(expected1, c, s1.vec[i]);
      schoolbook(expected2, c, s2.vec[i]);
      for (int j = 0; j < kN; ++j) {
        ASSERT_EQ(cs1.coeffs[j], expected1[j]) << "round " << round << " poly " << i << " coefficient " << j;
        ASSERT_EQ(product.coeffs[j], expected2[j])
            << "round " << round << " poly " << i << " coefficient " << j;
      }
    }
  }
}

}  // namespace vesk::mldsa::test
