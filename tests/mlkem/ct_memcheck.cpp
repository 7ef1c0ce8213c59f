// Constant-time check of the ML-KEM engines under valgrind's memcheck: the secret inputs (d, z,
// the message m, the decapsulation key's s-hat and z) are marked undefined, so that memcheck
// reports every branch and every memory index that depends on them. Key generation,
// encapsulation and decapsulation of a valid and of a corrupted ciphertext run in every
// instance of both builds, without suppressions: key generation declassifies rho, which goes
// into the public key and whose matrix sampling rejects candidates. The prepared forms run too:
// a decapsulation key prepared from the secret dk, then encapsulation and both decapsulations
// on it. Then the randomised public
// operations run at every level in both builds: the engines mark their random draws secret
// themselves, and the program declassifies the outputs before it uses them as public or compares
// them. The program itself checks that it runs under memcheck and that the secrets reach the
// outputs, so that a silent run proves something.
#include "tests/support/ct_memcheck.h"

#include <valgrind/memcheck.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/impl.h"
#include "mlkem/engine/kem.h"
#include "mlkem/engine/prepared_instances.h"
#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/kem.h"

namespace {

struct Instance {
  const char *name;
  std::size_t pk_bytes, sk_bytes, ct_bytes;
  int (*keypair_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*enc_derand)(std::uint8_t *, std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
  int (*prepare_decaps_key)(void *, const std::uint8_t *);
  int (*prepared_enc_derand)(std::uint8_t *, std::uint8_t *, const void *, const std::uint8_t *);
  int (*prepared_dec)(std::uint8_t *, const std::uint8_t *, const void *);
  bool avx2;
};

#define VESK_CT_PREPARED(prefix) \
  prefix##_prepare_decaps_key, prefix##_prepared_enc_derand, prefix##_prepared_dec

constexpr Instance kInstances[] = {
    {"portable 512", 800, 1632, 768, mlkem_ref512_keypair_derand, mlkem_ref512_enc_derand, mlkem_ref512_dec,
     VESK_CT_PREPARED(mlkem_ref512), false},
    {"portable 768", 1184, 2400, 1088, mlkem_ref768_keypair_derand, mlkem_ref768_enc_derand, mlkem_ref768_dec,
     VESK_CT_PREPARED(mlkem_ref768), false},
    {"portable 1024", 1568, 3168, 1568, mlkem_ref1024_keypair_derand, mlkem_ref1024_enc_derand,
     mlkem_ref1024_dec, VESK_CT_PREPARED(mlkem_ref1024), false},
    {"avx2 512", 800, 1632, 768, mlkem_avx2512_keypair_derand, mlkem_avx2512_enc_derand, mlkem_avx2512_dec,
     VESK_CT_PREPARED(mlkem_avx2512), true},
    {"avx2 768", 1184, 2400, 1088, mlkem_avx2768_keypair_derand, mlkem_avx2768_enc_derand, mlkem_avx2768_dec,
     VESK_CT_PREPARED(mlkem_avx2768), true},
    {"avx2 1024", 1568, 3168, 1568, mlkem_avx21024_keypair_derand, mlkem_avx21024_enc_derand,
     mlkem_avx21024_dec, VESK_CT_PREPARED(mlkem_avx21024), true},
};

using vesk::test::declassify;
using vesk::test::secret;
using vesk::test::tainted;

int failures = 0;
void expect(bool ok, const Instance &in, const char *path, const char *what) {
  if (!ok) {
    std::printf("%s, %s: %s\n", in.name, path, what);
    ++failures;
  }
}

// Fixed inputs, marked secret here.
void run(const Instance &in) {
  static std::uint8_t pk[1568], sk[3168], ct[1568], ss[32], ss2[32], coins[64], m[32];
  for (std::size_t i = 0; i < sizeof coins; ++i) {
    coins[i] = static_cast<std::uint8_t>(7 * i + 1);
  }
  for (std::size_t i = 0; i < sizeof m; ++i) {
    m[i] = static_cast<std::uint8_t>(5 * i + 3);
  }
  auto check = [&](bool ok, const char *what) { expect(ok, in, "fixed inputs", what); };
  // dk = s-hat || ek || H(ek) || z: ek and its hash are public.
  const std::size_t ek_offset = in.sk_bytes - 64 - in.pk_bytes;

  secret(coins, sizeof coins);
  check(in.keypair_derand(pk, sk, coins) == 0, "key generation failed");
  check(tainted(sk, ek_offset) && tainted(sk + in.sk_bytes - 32, 32), "d and z do not reach the key");
  declassify(pk, in.pk_bytes);
  declassify(sk + ek_offset, in.pk_bytes + 32);

  secret(m, sizeof m);
  check(in.enc_derand(ct, ss, pk, m) == 0, "encapsulation failed");
  check(tainted(ss, sizeof ss), "m does not reach the shared secret");
  declassify(ct, in.ct_bytes);

  check(in.dec(ss2, ct, sk) == 0, "decapsulation failed");
  ct[3] ^= 1;  // a ciphertext that does not re-encrypt to itself: the implicit rejection
  check(in.dec(ss2, ct, sk) == 0, "decapsulation of a corrupted ciphertext failed");
  check(tainted(ss2, sizeof ss2), "the decapsulation key does not reach the shared secret");

  // The prepared forms: the key checks at preparation look at public parts only.
  alignas(32) static std::uint8_t prepared[16384];
  static_assert(sizeof(vesk::mlkem::PreparedDecapsKey<vesk::mlkem::MlKem1024>) <= sizeof prepared);
  ct[3] ^= 1;
  check(in.prepare_decaps_key(prepared, sk) == 0, "preparation failed");
  check(in.prepared_enc_derand(ct, ss, prepared, m) == 0, "prepared encapsulation failed");
  check(tainted(ss, sizeof ss), "m does not reach the prepared shared secret");
  declassify(ct, in.ct_bytes);
  check(in.prepared_dec(ss2, ct, prepared) == 0, "prepared decapsulation failed");
  ct[3] ^= 1;
  check(in.prepared_dec(ss2, ct, prepared) == 0, "prepared decapsulation of a corrupted ciphertext failed");
  check(tainted(ss2, sizeof ss2), "the prepared key does not reach the shared secret");
}

// Key generation, encapsulation and decapsulation through the public functions, with the
// randomness the engines draw and mark.
void run_random(std::int32_t level, const Instance &in) {
  static std::uint8_t pk[1568], sk[3168], ct[1568], ss[32], ss2[32];
  auto check = [&](bool ok, const char *what) { expect(ok, in, "random", what); };
  const std::size_t ek_offset = in.sk_bytes - 64 - in.pk_bytes;
  check(VESK_KEM_keypair_generate(level, pk, sk) == 0, "key generation failed");
  check(tainted(sk, ek_offset) && tainted(sk + in.sk_bytes - 32, 32), "the drawn seeds do not reach the key");
  declassify(pk, in.pk_bytes);
  declassify(sk + ek_offset, in.pk_bytes + 32);
  check(VESK_KEM_encapsulate(level, ct, ss, pk) == 0, "encapsulation failed");
  check(tainted(ss, sizeof ss), "the drawn message does not reach the shared secret");
  declassify(ct, in.ct_bytes);
  check(VESK_KEM_decapsulate(level, ss2, ct, sk) == 0, "decapsulation failed");
  declassify(ss, sizeof ss);
  declassify(ss2, sizeof ss2);
  check(std::memcmp(ss, ss2, sizeof ss) == 0, "the shared secrets differ");
}

}  // namespace

int main() {
  if (!RUNNING_ON_VALGRIND) {
    std::printf("must run under valgrind --tool=memcheck\n");
    return 1;
  }
  using vesk::impl::Family, vesk::impl::Variant;
  const std::int32_t levels[] = {1, 3, 5, 1, 3, 5};
  for (std::size_t i = 0; i < sizeof kInstances / sizeof kInstances[0]; ++i) {
    const Instance &in = kInstances[i];
    vesk::impl::ScopedSelection selection;
    if (!vesk::impl::select(Family::kMlKem, in.avx2 ? Variant::kAvx2 : Variant::kPortable)) {
      continue;
    }
    run(in);
    run_random(levels[i], in);
  }
  return failures == 0 ? 0 : 1;
}
