// FIPS 204 byte encodings: the polynomial packers (SimpleBitPack / BitPack and their inverses),
// pkEncode, skEncode, sigEncode with HintBitPack, and their decoders. Decoders never reject,
// except unpack_sig, which refuses a malformed hint area (HintBitUnpack).
#pragma once

#include <cstdint>
#include <cstring>

#include "mldsa/engine/backend.h"
#include "mldsa/engine/params.h"
#include "mldsa/engine/poly.h"

namespace vesk::mldsa {

// The first `bytes` (at most 8) bytes at p as a little-endian word, and back: byte loops that
// the compiler merges into wide loads and stores.
inline std::uint64_t load_le(const std::uint8_t *p, int bytes) noexcept {
  std::uint64_t v = 0;
  for (int k = 0; k < bytes; ++k) {
    v |= std::uint64_t{p[k]} << (8 * k);
  }
  return v;
}
inline void store_le(std::uint8_t *p, std::uint64_t v, int bytes) noexcept {
  for (int k = 0; k < bytes; ++k) {
    p[k] = static_cast<std::uint8_t>(v >> (8 * k));
  }
}

// ---- Set-independent packers ----------------------------------------------------------------
inline void polyt1_pack(std::uint8_t *r, const Poly &a) noexcept {  // 10 bits, [0, 1023]
  for (int i = 0; i < kN / 4; ++i) {
    const std::int32_t *c = &a.coeffs[4 * i];
    r[5 * i + 0] = static_cast<std::uint8_t>(c[0]);
    r[5 * i + 1] = static_cast<std::uint8_t>((c[0] >> 8) | (c[1] << 2));
    r[5 * i + 2] = static_cast<std::uint8_t>((c[1] >> 6) | (c[2] << 4));
    r[5 * i + 3] = static_cast<std::uint8_t>((c[2] >> 4) | (c[3] << 6));
    r[5 * i + 4] = static_cast<std::uint8_t>(c[3] >> 2);
  }
}
inline void polyt1_unpack(Poly &r, const std::uint8_t *a) noexcept {
  // The 5 bytes of four values as one word.
  for (int i = 0; i < kN / 4; ++i) {
    const std::uint64_t v = load_le(a + 5 * i, 5);
    for (int j = 0; j < 4; ++j) {
      r.coeffs[4 * i + j] = static_cast<std::int32_t>((v >> (10 * j)) & 0x3FF);
    }
  }
}

// t0 in [-4095, 4096] stored as 4096 - a in 13 bits: eight values make 104 bits, a 64-bit and a
// 40-bit word.
inline void polyt0_pack(std::uint8_t *r, const Poly &a) noexcept {
  for (int i = 0; i < kN / 8; ++i) {
    std::uint64_t t[8];
    for (int j = 0; j < 8; ++j) {
      t[j] = static_cast<std::uint32_t>((1 << (kD - 1)) - a.coeffs[8 * i + j]);
    }
    store_le(r + 13 * i, t[0] | (t[1] << 13) | (t[2] << 26) | (t[3] << 39) | (t[4] << 52), 8);
    store_le(r + 13 * i + 8, (t[4] >> 12) | (t[5] << 1) | (t[6] << 14) | (t[7] << 27), 5);
  }
}
inline void polyt0_unpack(Poly &r, const std::uint8_t *a) noexcept {
  for (int i = 0; i < kN / 8; ++i) {
    const std::uint64_t low = load_le(a + 13 * i, 8), high = load_le(a + 13 * i + 8, 5);
    const std::uint64_t t[8] = {low,       low >> 13,  low >> 26, low >> 39, (low >> 52) | (high << 12),
                                high >> 1, high >> 14, high >> 27};
    for (int j = 0; j < 8; ++j) {
      r.coeffs[8 * i + j] = (1 << (kD - 1)) - static_cast<std::int32_t>(t[j] & 0x1FFF);
    }
  }
}

// ---- Set-dependent packers --------------------------------------------------------------------
// eta field: stored value eta - a, 3 bits (eta = 2) or 4 bits (eta = 4).
template <int Eta>
void polyeta_pack(std::uint8_t *r, const Poly &a) noexcept {
  if constexpr (Eta == 2) {
    for (int i = 0; i < kN / 8; ++i) {
      std::uint8_t t[8];
      for (int j = 0; j < 8; ++j) {
        t[j] = static_cast<std::uint8_t>(Eta - a.coeffs[8 * i + j]);
      }
      r[3 * i + 0] = static_cast<std::uint8_t>(t[0] | (t[1] << 3) | (t[2] << 6));
      r[3 * i + 1] = static_cast<std::uint8_t>((t[2] >> 2) | (t[3] << 1) | (t[4] << 4) | (t[5] << 7));
      r[3 * i + 2] = static_cast<std::uint8_t>((t[5] >> 1) | (t[6] << 2) | (t[7] << 5));
    }
  } else {
    static_assert(Eta == 4);
    for (int i = 0; i < kN / 2; ++i) {
      r[i] = static_cast<std::uint8_t>((Eta - a.coeffs[2 * i]) | ((Eta - a.coeffs[2 * i + 1]) << 4));
    }
  }
}
template <int Eta>
void polyeta_unpack(Poly &r, const std::uint8_t *a) noexcept {
  if constexpr (Eta == 2) {
    for (int i = 0; i < kN / 8; ++i) {
      const std::uint32_t v =
          a[3 * i] | (std::uint32_t{a[3 * i + 1]} << 8) | (std::uint32_t{a[3 * i + 2]} << 16);
      for (int j = 0; j < 8; ++j) {
        r.coeffs[8 * i + j] = Eta - static_cast<std::int32_t>((v >> (3 * j)) & 7);
      }
    }
  } else {
    for (int i = 0; i < kN / 2; ++i) {
      r.coeffs[2 * i] = Eta - static_cast<std::int32_t>(a[i] & 0x0F);
      r.coeffs[2 * i + 1] = Eta - static_cast<std::int32_t>(a[i] >> 4);
    }
  }
}

// z in (-gamma1, gamma1] stored as gamma1 - a in 18 or 20 bits. The signer packs through the
// backend, which may replace this rule; the decoder is the backend's.
template <std::int32_t Gamma1>
void polyz_pack(std::uint8_t *r, const Poly &a) noexcept {
  if constexpr (Gamma1 == (1 << 17)) {
    for (int i = 0; i < kN / 4; ++i) {
      std::uint32_t t[4];
      for (int j = 0; j < 4; ++j) {
        t[j] = static_cast<std::uint32_t>(Gamma1 - a.coeffs[4 * i + j]);
      }
      std::uint8_t *o = r + 9 * i;
      o[0] = static_cast<std::uint8_t>(t[0]);
      o[1] = static_cast<std::uint8_t>(t[0] >> 8);
      o[2] = static_cast<std::uint8_t>((t[0] >> 16) | (t[1] << 2));
      o[3] = static_cast<std::uint8_t>(t[1] >> 6);
      o[4] = static_cast<std::uint8_t>((t[1] >> 14) | (t[2] << 4));
      o[5] = static_cast<std::uint8_t>(t[2] >> 4);
      o[6] = static_cast<std::uint8_t>((t[2] >> 12) | (t[3] << 6));
      o[7] = static_cast<std::uint8_t>(t[3] >> 2);
      o[8] = static_cast<std::uint8_t>(t[3] >> 10);
    }
  } else {
    static_assert(Gamma1 == (1 << 19));
    for (int i = 0; i < kN / 2; ++i) {
      const std::uint32_t t0 = static_cast<std::uint32_t>(Gamma1 - a.coeffs[2 * i]);
      const std::uint32_t t1 = static_cast<std::uint32_t>(Gamma1 - a.coeffs[2 * i + 1]);
      std::uint8_t *o = r + 5 * i;
      o[0] = static_cast<std::uint8_t>(t0);
      o[1] = static_cast<std::uint8_t>(t0 >> 8);
      o[2] = static_cast<std::uint8_t>((t0 >> 16) | (t1 << 4));
      o[3] = static_cast<std::uint8_t>(t1 >> 4);
      o[4] = static_cast<std::uint8_t>(t1 >> 12);
    }
  }
}

// w1 in [0, 43] (6 bits) or [0, 15] (4 bits).
template <std::int32_t Gamma2>
void polyw1_pack(std::uint8_t *r, const Poly &a) noexcept {
  if constexpr (Gamma2 == (kQ - 1) / 88) {
    for (int i = 0; i < kN / 4; ++i) {
      const std::int32_t *c = &a.coeffs[4 * i];
      r[3 * i + 0] = static_cast<std::uint8_t>(c[0] | (c[1] << 6));
      r[3 * i + 1] = static_cast<std::uint8_t>((c[1] >> 2) | (c[2] << 4));
      r[3 * i + 2] = static_cast<std::uint8_t>((c[2] >> 4) | (c[3] << 2));
    }
  } else {
    for (int i = 0; i < kN / 2; ++i) {
      r[i] = static_cast<std::uint8_t>(a.coeffs[2 * i] | (a.coeffs[2 * i + 1] << 4));
    }
  }
}

// ---- Vector packers -------------------------------------------------------------------------
template <class P>
void polyveck_pack_w1(std::uint8_t *r, const PolyVec<P::k> &w1) noexcept {
  for (int i = 0; i < P::k; ++i) {
    polyw1_pack<P::gamma2>(r + i * P::kPolyW1PackedBytes, w1.vec[i]);
  }
}

// pkEncode: rho || t1.
template <class P>
void pack_pk(std::uint8_t *pk, const std::uint8_t rho[kSeedBytes], const PolyVec<P::k> &t1) noexcept {
  std::memcpy(pk, rho, kSeedBytes);
  for (int i = 0; i < P::k; ++i) {
    polyt1_pack(pk + kSeedBytes + i * kPolyT1PackedBytes, t1.vec[i]);
  }
}
template <class P>
void unpack_pk(std::uint8_t rho[kSeedBytes], PolyVec<P::k> &t1, const std::uint8_t *pk) noexcept {
  std::memcpy(rho, pk, kSeedBytes);
  for (int i = 0; i < P::k; ++i) {
    polyt1_unpack(t1.vec[i], pk + kSeedBytes + i * kPolyT1PackedBytes);
  }
}

// skEncode: rho || K || tr || s1 || s2 || t0.
template <class P>
void pack_sk(std::uint8_t *sk, const std::uint8_t rho[kSeedBytes], const std::uint8_t tr[kTrBytes],
             const std::uint8_t key[kSeedBytes], const PolyVec<P::k> &t0, const PolyVec<P::l> &s1,
             const PolyVec<P::k> &s2) noexcept {
  std::memcpy(sk, rho, kSeedBytes);
  std::memcpy(sk + kSeedBytes, key, kSeedBytes);
  std::memcpy(sk + 2 * kSeedBytes, tr, kTrBytes);
  for (int i = 0; i < P::l; ++i) {
    polyeta_pack<P::eta>(sk + P::kSkS1Offset + i * P::kPolyEtaPackedBytes, s1.vec[i]);
  }
  for (int i = 0; i < P::k; ++i) {
    polyeta_pack<P::eta>(sk + P::kSkS2Offset + i * P::kPolyEtaPackedBytes, s2.vec[i]);
  }
  for (int i = 0; i < P::k; ++i) {
    polyt0_pack(sk + P::kSkT0Offset + i * kPolyT0PackedBytes, t0.vec[i]);
  }
}
template <class P>
void unpack_sk(std::uint8_t rho[kSeedBytes], std::uint8_t tr[kTrBytes], std::uint8_t key[kSeedBytes],
               PolyVec<P::k> &t0, PolyVec<P::l> &s1, PolyVec<P::k> &s2, const std::uint8_t *sk) noexcept {
  std::memcpy(rho, sk, kSeedBytes);
  std::memcpy(key, sk + kSeedBytes, kSeedBytes);
  std::memcpy(tr, sk + 2 * kSeedBytes, kTrBytes);
  for (int i = 0; i < P::l; ++i) {
    polyeta_unpack<P::eta>(s1.vec[i], sk + P::kSkS1Offset + i * P::kPolyEtaPackedBytes);
  }
  for (int i = 0; i < P::k; ++i) {
    polyeta_unpack<P::eta>(s2.vec[i], sk + P::kSkS2Offset + i * P::kPolyEtaPackedBytes);
  }
  for (int i = 0; i < P::k; ++i) {
    polyt0_unpack(t0.vec[i], sk + P::kSkT0Offset + i * kPolyT0PackedBytes);
  }
}

// Stores z_i at its place in the signature as soon as it has passed its norm check.
template <class P, Backend B>
void pack_sig_z(std::uint8_t *sig, const Poly &zi, int i) noexcept {
  // Only the slice of polynomial i is written, so the calls may come in any order. For MlDsa65 and
  // i = 2 it starts at 48 + 2 * 640 = 1328.
  B::template polyz_pack<P::gamma1>(sig + P::kSigZOffset + i * P::kPolyZPackedBytes, zi);
}

// Writes c~ and the hint area (HintBitPack). At most `count` positions are written, so the
// writer stays inside the omega position bytes whatever h holds. Hints are public: they are
// part of the signature that is about to be released.
template <class P>
void pack_sig_c_h(std::uint8_t *sig, const std::uint8_t *ctilde, const PolyVec<P::k> &h,
                  unsigned count) noexcept {
  std::memcpy(sig, ctilde, P::kCtildeBytes);
  std::uint8_t *hint = sig + P::kSigHOffset;
  std::memset(hint, 0, P::kPolyVecHPackedBytes);
  unsigned index = 0;
  // The hints are public here (the signature carries them), and at most omega of the k * 256
  // are set: groups of eight without one are skipped whole.
  for (int i = 0; i < P::k; ++i) {
    const std::int32_t *bits = h.vec[i].coeffs;
    for (int group = 0; group < kN; group += 8) {
      std::int32_t any = 0;
      for (int j = group; j < group + 8; ++j) {
        any |= bits[j];
      }
      if (any == 0) {
        continue;
      }
      for (int j = group; j < group + 8; ++j) {
        if (bits[j] != 0 && index < count) {
          hint[index++] = static_cast<std::uint8_t>(j);
        }
      }
    }
    hint[P::omega + i] = static_cast<std::uint8_t>(index);
  }
}

// sigDecode with HintBitUnpack: 0 for a well-formed signature, 1 for a malformed hint area
// (decreasing or oversized counts, positions not strictly ascending within a polynomial, or a
// non-zero byte after the last used position). z is decoded by the backend's decoder.
template <class P, Backend B>
int unpack_sig(std::uint8_t *ctilde, PolyVec<P::l> &z, PolyVec<P::k> &h, const std::uint8_t *sig) noexcept {
  std::memcpy(ctilde, sig, P::kCtildeBytes);
  for (int i = 0; i < P::l; ++i) {
    B::template polyz_unpack<P::gamma1>(z.vec[i], sig + P::kSigZOffset + i * P::kPolyZPackedBytes);
  }
  const std::uint8_t *hint = sig + P::kSigHOffset;
  std::memset(&h, 0, sizeof h);
  unsigned start = 0;
  for (int i = 0; i < P::k; ++i) {
    const unsigned end = hint[P::omega + i];
    if (end < start || end > static_cast<unsigned>(P::omega)) {
      return 1;
    }
    for (unsigned m = start; m < end; ++m) {
      if (m > start && hint[m - 1] >= hint[m]) {
        return 1;
      }
      h.vec[i].coeffs[hint[m]] = 1;
    }
    start = end;
  }
  for (unsigned m = start; m < static_cast<unsigned>(P::omega); ++m) {
    if (hint[m] != 0) {
      return 1;
    }
  }
  return 0;
}

}  // namespace vesk::mldsa
