// Preparation of arbitrary ML-KEM and ML-DSA keys, every set and key form. The first byte picks
// the family, set and form; the rest is XORed over a real key of that form (so the empty
// remainder is the valid key and small inputs stay near it). Whatever a preparation accepts
// must behave exactly as the byte-oriented functions do with the same key bytes:
//  - ML-KEM: an encapsulation key is accepted exactly when it passes the modulus check, a
//    decapsulation key exactly when its ek passes the modulus check and H(ek) the hash check (the
//    seed form always); accepted keys encapsulate and decapsulate as VESK_KEM_encaps_derand and
//    VESK_KEM_decapsulate do on the bytes;
//  - ML-DSA: the unchanged key of every form is accepted; an accepted private key signs as the
//    engine signs with its expanded key (regenerated from the seed for the seed form), and the
//    signature verifies under the public key the form carries; every public key is accepted and
//    verifies as the byte-oriented verification does.
#include <vesk/engine/mldsa.h>
#include <vesk/engine/mlkem.h>
#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/prepared.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void require(bool ok) {
  if (!ok) {
    std::abort();
  }
}

// The input's remainder XORed over base.
Bytes mutate(const Bytes &base, vesk::fuzz::Input &in) {
  Bytes out = base;
  for (std::size_t i = 0; i < out.size() && in.size != 0; ++i) {
    out[i] ^= in.byte();
  }
  return out;
}

// ---- ML-KEM

struct KemSet {
  int32_t level;
  std::size_t pk_bytes, sk_bytes, ct_bytes;
  int (*check_pk)(const std::uint8_t *);
  int (*check_sk)(const std::uint8_t *);
};
constexpr KemSet kKemSets[] = {{1, 800, 1632, 768, mlkem_ref512_check_pk, mlkem_ref512_check_sk},
                               {3, 1184, 2400, 1088, mlkem_ref768_check_pk, mlkem_ref768_check_sk},
                               {5, 1568, 3168, 1568, mlkem_ref1024_check_pk, mlkem_ref1024_check_sk}};

void kem(const KemSet &s, int form, vesk::fuzz::Input &in) {
  Bytes seed(64), pk(s.pk_bytes), sk(s.sk_bytes);
  for (int i = 0; i < 64; ++i) {
    seed[i] = static_cast<std::uint8_t>(5 * i + s.level);
  }
  require(VESK_KEM_keypair_from_seed(s.level, pk.data(), sk.data(), seed.data()) == 0);
  const Bytes key = mutate(form == 0 ? pk : form == 1 ? sk : seed, in);
  int32_t status = 1;
  VESK_KEM_PREPARED *prepared =
      form == 0 ? VESK_KEM_prepare_encapsulation_key(s.level, key.data(), key.size(), &status)
                : VESK_KEM_prepare_decapsulation_key(s.level, key.data(), key.size(), &status);
  // The key and its encapsulation key, in their byte-oriented form.
  Bytes ek = key, dk = key;
  if (form == 2) {
    ek.resize(s.pk_bytes);
    dk.resize(s.sk_bytes);
    require(VESK_KEM_keypair_from_seed(s.level, ek.data(), dk.data(), key.data()) == 0);
  } else if (form == 1) {
    ek.assign(key.begin() + static_cast<long>(s.sk_bytes - 64 - s.pk_bytes), key.end() - 64);
  }
  const bool valid = s.check_pk(ek.data()) == 0 && (form != 1 || s.check_sk(dk.data()) == 0);
  require(valid == (prepared != nullptr));
  require(status == (valid ? 0 : -7));
  if (prepared == nullptr) {
    return;
  }
  const VESK_KEM *record = nullptr;
  require(VESK_KEM_get_algorithm_info(VESK_KEM_get_algorithm_name(s.level), &record) == 0);
  const std::uint8_t coins[32] = {0x5C};
  Bytes ct(s.ct_bytes), ss(32), ct2(s.ct_bytes), ss2(32);
  require(VESK_KEM_prepared_encapsulate_derand(prepared, ct.data(), ss.data(), coins) == 0);
  require(VESK_KEM_encaps_derand(record, ct2.data(), ss2.data(), ek.data(), coins) == 0);
  require(ct == ct2 && ss == ss2);
  if (form != 0) {
    ct[1] ^= static_cast<std::uint8_t>(key[0] & 1);  // sometimes the implicit-rejection path
    require(VESK_KEM_prepared_decapsulate(prepared, ss.data(), ct.data()) == 0);
    require(VESK_KEM_decapsulate(s.level, ss2.data(), ct.data(), dk.data()) == 0);
    require(ss == ss2);
  }
  VESK_KEM_prepared_free(prepared);
}

// ---- ML-DSA

struct DsaSet {
  int level;
  std::size_t pk_bytes, sk_bytes, sig_bytes;
  int (*keypair_internal)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*signature_internal)(std::uint8_t *, std::uint64_t *, const std::uint8_t *, std::uint64_t,
                            const std::uint8_t *, std::uint64_t, const std::uint8_t *, const std::uint8_t *,
                            int);
  int (*verify)(const std::uint8_t *, std::uint64_t, const std::uint8_t *, std::uint64_t,
                const std::uint8_t *, std::uint64_t, const std::uint8_t *);
};
constexpr DsaSet kDsaSets[] = {
    {2, 1312, 2560, 2420, mldsa_ref44_keypair_internal, mldsa_ref44_signature_internal, mldsa_ref44_verify},
    {3, 1952, 4032, 3309, mldsa_ref65_keypair_internal, mldsa_ref65_signature_internal, mldsa_ref65_verify},
    {5, 2592, 4896, 4627, mldsa_ref87_keypair_internal, mldsa_ref87_signature_internal, mldsa_ref87_verify}};

// Forms: 0 public key, 1 seed, 2 expanded, 3 seed and expanded, 4 expanded and public.
void dsa(const DsaSet &s, int form, vesk::fuzz::Input &in) {
  Bytes seed(32), pk(s.pk_bytes), sk(s.sk_bytes);
  for (int i = 0; i < 32; ++i) {
    seed[i] = static_cast<std::uint8_t>(3 * i + s.level);
  }
  require(s.keypair_internal(pk.data(), sk.data(), seed.data()) == 0);
  Bytes base = form == 0 ? pk : form == 1 ? seed : sk;
  if (form == 3) {
    base.insert(base.begin(), seed.begin(), seed.end());
  }
  if (form == 4) {
    base.insert(base.end(), pk.begin(), pk.end());
  }
  const bool unchanged = in.size == 0;
  const Bytes key = mutate(base, in);
  int32_t status = 1;
  VESK_MLDSA_PREPARED *prepared =
      form == 0 ? VESK_MLDSA_prepare_public_key(s.level, key.data(), key.size(), &status)
                : VESK_MLDSA_prepare_private_key(s.level, key.data(), key.size(), &status);
  require(prepared != nullptr || (status == -7 && form != 0 && form != 1));
  require(prepared == nullptr || status == 0);
  if (unchanged) {
    require(prepared != nullptr);
  }
  if (prepared == nullptr) {
    return;
  }
  const std::uint8_t message[] = "prepared", pre[] = {0, 0}, rnd[32] = {0x17};
  Bytes sig(s.sig_bytes), sig2(s.sig_bytes);
  std::uint64_t siglen = sig.size(), siglen2 = 0;
  if (form == 0) {
    require(s.signature_internal(sig.data(), &siglen2, message, sizeof message, pre, 2, rnd, sk.data(), 0) ==
            0);
    const int want =
        s.verify(sig.data(), siglen2, message, sizeof message, nullptr, 0, key.data()) == 0 ? 0 : -6;
    require(VESK_MLDSA_prepared_verify(prepared, sig.data(), siglen2, message, sizeof message, nullptr, 0) ==
            want);
  } else {
    // The expanded key and public key the form stands for.
    Bytes expanded(s.sk_bytes), public_key(s.pk_bytes);
    if (form == 1) {
      require(s.keypair_internal(public_key.data(), expanded.data(), key.data()) == 0);
    } else {
      const std::size_t at = form == 3 ? 32 : 0;
      expanded.assign(key.begin() + static_cast<long>(at), key.begin() + static_cast<long>(at + s.sk_bytes));
      if (form == 4) {
        public_key.assign(key.end() - static_cast<long>(s.pk_bytes), key.end());
      }
    }
    require(VESK_MLDSA_prepared_sign_internal(prepared, sig.data(), &siglen, message, sizeof message, pre, 2,
                                              rnd, 0) == 0);
    require(s.signature_internal(sig2.data(), &siglen2, message, sizeof message, pre, 2, rnd, expanded.data(),
                                 0) == 0);
    require(sig == sig2);
    require(VESK_MLDSA_prepared_verify(prepared, sig.data(), siglen, message, sizeof message, nullptr, 0) ==
            0);
    if (form == 1 || form == 4) {
      require(s.verify(sig.data(), siglen, message, sizeof message, nullptr, 0, public_key.data()) == 0);
    }
  }
  VESK_MLDSA_prepared_free(prepared);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  vesk::fuzz::Input in{data, size};
  const std::uint8_t selector = in.byte();
  const int set = selector % 3;
  const int choice = (selector / 3) % 8;  // 0-2 ML-KEM forms, 3-7 ML-DSA forms
  if (choice < 3) {
    kem(kKemSets[set], choice, in);
  } else {
    dsa(kDsaSets[set], choice - 3, in);
  }
  return 0;
}
