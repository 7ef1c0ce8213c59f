// ML-KEM decapsulation of arbitrary ciphertexts and decapsulation keys, for every set. The input
// is XORed over a real ciphertext and/or decapsulation key (so that the empty input is the valid
// pair and small inputs stay near it). The front door and the portable engine, and the AVX2 engine
// where the processor has AVX2, must agree on the status and the secret, and the result must be
// what FIPS 203 makes it:
//  - a key whose encapsulation-key part or hash H(ek) changed fails the hash check (status != 0);
//    a key changed only in dk_PKE or z passes it;
//  - under the untouched key, the untouched ciphertext gives the encapsulated secret, and any
//    other ciphertext gives a different one (implicit rejection);
//  - a change of z alone does not change the secret of the valid ciphertext.
#include <vesk/engine/mlkem.h>
#include <vesk/engine/mlkem_avx2.h>
#include <vesk/kem.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace {

using Dec = int (*)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);

struct Set {
  int32_t level;
  std::size_t k;  // module rank: dk_PKE is 384k bytes, ek 384k + 32
  std::size_t pk_bytes, sk_bytes, ct_bytes;
  Dec ref_dec, avx2_dec;
};

constexpr Set kSets[] = {
    {1, 2, 800, 1632, 768, mlkem_ref512_dec, mlkem_avx2512_dec},
    {3, 3, 1184, 2400, 1088, mlkem_ref768_dec, mlkem_avx2768_dec},
    {5, 4, 1568, 3168, 1568, mlkem_ref1024_dec, mlkem_avx21024_dec},
};

struct Pair {
  std::vector<std::uint8_t> pk, sk, ct, ss;
};

const Pair &pair_for(std::size_t index) {
  static Pair pairs[3];
  Pair &p = pairs[index];
  if (p.pk.empty()) {
    const Set &s = kSets[index];
    p.pk.resize(s.pk_bytes);
    p.sk.resize(s.sk_bytes);
    p.ct.resize(s.ct_bytes);
    p.ss.resize(32);
    std::uint8_t seed[64];
    for (int i = 0; i < 64; ++i) {
      seed[i] = static_cast<std::uint8_t>(i * 7 + s.level);
    }
    std::uint8_t coins[32] = {0x42};
    VESK_KEM *kem = VESK_KEM_new_by_level(s.level);
    if (kem == nullptr || VESK_KEM_keypair_from_seed(s.level, p.pk.data(), p.sk.data(), seed) != 0 ||
        VESK_KEM_encaps_derand(kem, p.ct.data(), p.ss.data(), p.pk.data(), coins) != 0) {
      std::abort();
    }
    VESK_KEM_free(kem);
  }
  return p;
}

// XORs the input over buf from offset (a fraction off/256 of its length).
void apply_diff(std::vector<std::uint8_t> &buf, std::uint8_t off, const vesk::fuzz::Input &in) {
  const std::size_t start = buf.size() * off / 256;
  for (std::size_t i = 0; i < in.size && start + i < buf.size(); ++i) {
    buf[start + i] ^= in.data[i];
  }
}

bool same(const std::uint8_t *a, const std::uint8_t *b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  vesk::fuzz::Input in{data, size};
  const std::size_t index = in.byte() % 3;
  const std::uint8_t mode = in.byte();
  const std::uint8_t offset = in.byte();
  const Set &s = kSets[index];
  const Pair &p = pair_for(index);

  // Exact-sized heap copies, so that the address sanitizer sees any read past them.
  std::vector<std::uint8_t> ct = p.ct, sk = p.sk;
  if (mode & 1) {
    apply_diff(ct, offset, in);
  }
  if (mode & 2) {
    apply_diff(sk, offset, in);
  }

  std::vector<std::uint8_t> ss(32, 0xEE), ss_ref(32, 0xDD), ss_avx2(32, 0xCC);
  const int32_t rc = VESK_KEM_decapsulate(s.level, ss.data(), ct.data(), sk.data());
  const int rc_ref = s.ref_dec(ss_ref.data(), ct.data(), sk.data());
  if ((rc == 0) != (rc_ref == 0) || (rc == 0 && ss != ss_ref)) {
    std::abort();
  }
  if (VESK_KEM_has_avx2()) {
    const int rc_avx2 = s.avx2_dec(ss_avx2.data(), ct.data(), sk.data());
    if (rc_avx2 != rc_ref || (rc_ref == 0 && ss_avx2 != ss_ref)) {
      std::abort();
    }
  }

  // sk = dk_PKE (384k bytes) || ek || H(ek) || z (32 bytes).
  const std::size_t dk_pke = 384 * s.k, z_at = s.sk_bytes - 32;
  const bool key_part_intact = same(sk.data() + dk_pke, p.sk.data() + dk_pke, z_at - dk_pke);  // ek || H(ek)
  const bool sk_intact = sk == p.sk;
  const bool pke_and_hash_intact = key_part_intact && same(sk.data(), p.sk.data(), dk_pke);
  const bool ct_intact = ct == p.ct;
  if (key_part_intact != (rc == 0)) {
    std::abort();
  }
  if (sk_intact && ct_intact && ss != p.ss) {
    std::abort();
  }
  if (sk_intact && !ct_intact && ss == p.ss) {
    std::abort();
  }
  if (pke_and_hash_intact && ct_intact && ss != p.ss) {
    std::abort();  // only z changed
  }
  return 0;
}
