#include "tools/selftest.h"

#include <cstdio>
#include <cstring>

#include "tools/algorithms.h"
#include "tools/commands.h"
#include "tools/files.h"
#include "vesk/hash.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace tool {

const char kSelftestMessage[] = "vesk-pqc known-answer self-test";

const std::vector<SelftestCase> &selftest_cases() {
  static const std::vector<SelftestCase> cases = {
      {"ML-KEM-512", "TBD"},
      {"ML-KEM-768", "TBD"},
      {"ML-KEM-1024", "TBD"},
      {"ML-DSA-44", "TBD"},
      {"ML-DSA-65", "TBD"},
      {"ML-DSA-87", "TBD"},
      {"SLH-DSA-SHA2-128s", "TBD"},
      {"SLH-DSA-SHA2-128f", "TBD"},
      {"SLH-DSA-SHA2-192s", "TBD"},
      {"SLH-DSA-SHA2-192f", "TBD"},
      {"SLH-DSA-SHA2-256s", "TBD"},
      {"SLH-DSA-SHA2-256f", "TBD"},
      {"SLH-DSA-SHAKE-128s", "TBD"},
      {"SLH-DSA-SHAKE-128f", "TBD"},
      {"SLH-DSA-SHAKE-192s", "TBD"},
      {"SLH-DSA-SHAKE-192f", "TBD"},
      {"SLH-DSA-SHAKE-256s", "TBD"},
      {"SLH-DSA-SHAKE-256f", "TBD"},
  };
  return cases;
}

namespace {

void counting(uint8_t *buf, size_t len, uint8_t first) {
  for (size_t i = 0; i < len; ++i) buf[i] = static_cast<uint8_t>(first + i);
}

bool kem_outputs(const Algorithm &a, Bytes &out) {
  uint8_t seed[64], coins[32];
  counting(seed, sizeof seed, 0x00);
  counting(coins, sizeof coins, 0x80);
  Bytes pk(a.public_key), ct(a.output);
  SecretBytes sk(a.secret_key), ss(32), ss2(32);
  VESK_KEM *h = VESK_KEM_new_by_level(a.id);
  bool ok = h != nullptr && VESK_KEM_keypair_from_seed(a.id, pk.data(), sk.data(), seed) == 0 &&
            VESK_KEM_encaps_derand(h, ct.data(), ss.data(), pk.data(), coins) == 0 &&
            VESK_KEM_decapsulate(a.id, ss2.data(), ct.data(), sk.data()) == 0 &&
            std::memcmp(ss.data(), ss2.data(), 32) == 0;
  VESK_KEM_free(h);
  out.insert(out.end(), pk.begin(), pk.end());
  out.insert(out.end(), sk.data(), sk.data() + sk.size());
  out.insert(out.end(), ct.begin(), ct.end());
  out.insert(out.end(), ss.data(), ss.data() + ss.size());
  return ok;
}

bool mldsa_outputs(const Algorithm &a, Bytes &out) {
  uint8_t xi[32], rnd[32] = {0};
  counting(xi, sizeof xi, 0x00);
  const uint8_t pre[2] = {0, 0};  // pure signing, empty context
  const auto *m = reinterpret_cast<const uint8_t *>(kSelftestMessage);
  const uint64_t mlen = std::strlen(kSelftestMessage);
  Bytes pk(a.public_key), sig(a.output);
  SecretBytes sk(a.secret_key);
  uint64_t siglen = 0;
  int32_t kg = -1, sg = -1, vf = -1;
  switch (a.id) {
    case 2:
      kg = VESK_MLDSA_ML_DSA_44_keypair_internal(pk.data(), sk.data(), xi);
      sg = VESK_MLDSA_ML_DSA_44_sign_internal(sig.data(), &siglen, m, mlen, pre, 2, rnd, sk.data(), 0);
      vf = VESK_MLDSA_ML_DSA_44_verify(sig.data(), siglen, m, mlen, pk.data());
      break;
    case 3:
      kg = VESK_MLDSA_ML_DSA_65_keypair_internal(pk.data(), sk.data(), xi);
      sg = VESK_MLDSA_ML_DSA_65_sign_internal(sig.data(), &siglen, m, mlen, pre, 2, rnd, sk.data(), 0);
      vf = VESK_MLDSA_ML_DSA_65_verify(sig.data(), siglen, m, mlen, pk.data());
      break;
    case 5:
      kg = VESK_MLDSA_ML_DSA_87_keypair_internal(pk.data(), sk.data(), xi);
      sg = VESK_MLDSA_ML_DSA_87_sign_internal(sig.data(), &siglen, m, mlen, pre, 2, rnd, sk.data(), 0);
      vf = VESK_MLDSA_ML_DSA_87_verify(sig.data(), siglen, m, mlen, pk.data());
      break;
  }
  out.insert(out.end(), pk.begin(), pk.end());
  out.insert(out.end(), sk.data(), sk.data() + sk.size());
  out.insert(out.end(), sig.begin(), sig.begin() + static_cast<long>(siglen));
  return kg == 0 && sg == 0 && vf == 0 && siglen == a.output;
}

bool slhdsa_outputs(const Algorithm &a, Bytes &out) {
  const size_t n = a.public_key / 2;
  uint8_t sk_seed[32], sk_prf[32], pk_seed[32];
  counting(sk_seed, n, 0x00);
  counting(sk_prf, n, 0x40);
  counting(pk_seed, n, 0x80);
  VESK_SLHDSA *h = VESK_SLHDSA_new(a.name.c_str());
  if (h == nullptr) return false;
  Bytes pk(a.public_key);
  SecretBytes sk(a.secret_key);
  bool ok = VESK_SLHDSA_keypair_internal(h, pk.data(), sk.data(), sk_seed, sk_prf, pk_seed) == 0;
  out.insert(out.end(), pk.begin(), pk.end());
  out.insert(out.end(), sk.data(), sk.data() + sk.size());
  if (ok && a.name.size() > 4 && a.name.compare(a.name.size() - 4, 4, "128f") == 0) {
    const auto *m = reinterpret_cast<const uint8_t *>(kSelftestMessage);
    const uint64_t mlen = std::strlen(kSelftestMessage);
    Bytes sig(a.output);
    uint64_t siglen = 0;
    ok = VESK_SLHDSA_sign_ex(h, sig.data(), &siglen, m, mlen, nullptr, 0, nullptr, sk.data()) == 0 &&
         siglen == a.output && VESK_SLHDSA_verify(h, m, mlen, sig.data(), siglen, pk.data()) == 0;
    out.insert(out.end(), sig.begin(), sig.end());
  }
  VESK_SLHDSA_free(h);
  return ok;
}

}  // namespace

bool selftest_digest(const std::string &algorithm, uint8_t digest[32]) {
  const Algorithm *a = find_algorithm(algorithm);
  if (a == nullptr) return false;
  Bytes outputs;
  bool ok = false;
  switch (a->family) {
    case Family::MlKem: ok = kem_outputs(*a, outputs); break;
    case Family::MlDsa: ok = mldsa_outputs(*a, outputs); break;
    case Family::SlhDsa: ok = slhdsa_outputs(*a, outputs); break;
  }
  sha3(digest, 32, outputs.data(), outputs.size());
  VESK_KEM_secure_zero(outputs.data(), outputs.size());
  return ok;
}

bool run_selftest(bool verbose) {
  bool all_ok = true;
  for (const SelftestCase &c : selftest_cases()) {
    uint8_t digest[32];
    const bool ran = selftest_digest(c.algorithm, digest);
    Bytes expected;
    const bool ok = ran && parse_hex(c.expected, expected) && expected.size() == 32 &&
                    std::memcmp(expected.data(), digest, 32) == 0;
    if (verbose) std::printf("%-20s %s\n", c.algorithm.c_str(), ok ? "ok" : "FAILED");
    all_ok = all_ok && ok;
  }
  if (verbose) std::printf("selftest: %s\n", all_ok ? "passed" : "FAILED");
  return all_ok;
}

}  // namespace tool
