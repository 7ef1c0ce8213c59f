/*
 * Replays fixed inputs through key generation, encapsulation and signing, and compares a SHA3-256
 * digest of the results with a stored table. run_selftest walks the table and hands each name to
 * selftest_digest, which looks the algorithm up, lets the helper for its family append output
 * bytes to one buffer, and hashes that buffer. The helpers report separately whether their calls
 * and round trips succeeded, so a case passes only when both that flag and the digest are right.
 * The order in which a helper appends its outputs is part of the expected value: swapping two of
 * them changes the digest.
 */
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

// Signed without its terminating zero, since the length comes from strlen. Editing the text
// changes the expected digests of the ML-DSA sets and of the 128f sets, the ones that sign it. The
// extern declaration in the header gives this const array external linkage.
const char kSelftestMessage[] = "vesk-pqc known-answer self-test";

const std::vector<SelftestCase> &selftest_cases() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<SelftestCase> cases = {
      {"ML-KEM-512", "a2b1791ed44711e6f24dc86285ba65e0b3999e39603fcba49d6ffd9bc799e394"},
      {"ML-KEM-768", "b6ab7106620f31a75ec5287ba458b8f3adcca3d2897253f039caf7f06ab51fbb"},
      {"ML-KEM-1024", "c44005b76c5f4e0050d2b8bfea58dde9764b12669d69799720e30fd148de4e5b"},
      {"ML-DSA-44", "fb1a07529331284b339755a99b339b2494f266301422e592baa76d7e3e824ce1"},
      {"ML-DSA-65", "df69e3a98c95a9f250b07d4bbbb1b93d3480e3d20a5c24af2b7c4570500c5c66"},
      {"ML-DSA-87", "eefa28471b7a048d4739abe5293a649fb09f1c51a6f921a56fb0487a37803a04"},
      {"SLH-DSA-SHA2-128s", "c39bb14955b117f5fa8b1694bfa74130a96a3c19a80aefb500774eb4698632f9"},
      {"SLH-DSA-SHA2-128f", "257830c9b60cce479e90829e6621d77b414034785c6930d05e4d81b6e6c06d4d"},
      {"SLH-DSA-SHA2-192s", "247553d41f0c61e839b59289660d89e092f7e6f1fbbf14121e1412c94dd9154d"},
      {"SLH-DSA-SHA2-192f", "2bcdad40a4868c26f5ac3b48831a5ff58fb4eccc9170c8458317468f0621049f"},
      {"SLH-DSA-SHA2-256s", "a92d867f34ecbe37e1d1c0c01f188ce64ce42621a7787b8372c32935425ad8da"},
      {"SLH-DSA-SHA2-256f", "e87e7544adbf8b9f2a20df0a3f5267cc403689312c894b823dcd4d139c2c9b91"},
      {"SLH-DSA-SHAKE-128s", "c5fc8baf4df3a81de4be480b808463495f7b9252874565c06741a44afaf0041e"},
      {"SLH-DSA-SHAKE-128f", "a7d7fc0ca759f982dd69e5c289b9ca31c309f5c16af5af34501ec56666ca5bda"},
      {"SLH-DSA-SHAKE-192s", "dca759f791331007c96b7b06fbcaddb88ab6f4435c0aad7365d5c827c17998ff"},
      {"SLH-DSA-SHAKE-192f", "bf3996cd646fd71937ebef6e4221dffadb5b93ff47775e16136a3d173d189f3c"},
      {"SLH-DSA-SHAKE-256s", "e7a9242d9b8f6a941683309451e82d4b0b1bd92ff0ccd5fd6ffebe5b3c071dff"},
      {"SLH-DSA-SHAKE-256f", "26d8ecb01aba58504eadb5346fec7c1fbba949e4db8bf7231237acedcfec297c"},
  };
  return cases;
}

namespace {

// The sum is cut to a byte and would wrap from ff to 00; the longest runs used here end at 3f, 5f
// and 9f.
void counting(uint8_t *buf, size_t len, uint8_t first) {
  for (size_t i = 0; i < len; ++i) {
    buf[i] = static_cast<uint8_t>(first + i);
  }
}

bool kem_outputs(const Algorithm &a, Bytes &out) {
  uint8_t seed[64], coins[32];
  counting(seed, sizeof seed, 0x00);
  counting(coins, sizeof coins, 0x80);
  Bytes pk(a.public_key), ct(a.output);
  SecretBytes sk(a.secret_key), ss(32), ss2(32);
  VESK_KEM *h = VESK_KEM_new_by_level(a.id);
  // Each step feeds the next, and && stops at the first failure, leaving the later buffers as they
  // were. Only the encapsulation needs the handle; the other calls select the parameter set by
  // a.id.
  bool ok = h != nullptr && VESK_KEM_keypair_from_seed(a.id, pk.data(), sk.data(), seed) == 0 &&
            VESK_KEM_encaps_derand(h, ct.data(), ss.data(), pk.data(), coins) == 0 &&
            VESK_KEM_decapsulate(a.id, ss2.data(), ct.data(), sk.data()) == 0 &&
            std::memcmp(ss.data(), ss2.data(), 32) == 0;
  VESK_KEM_free(h);
  // Appended even after a failure, because the flag alone reports it. ss2 is left out: on success
  // it equals ss.
  out.insert(out.end(), pk.begin(), pk.end());
  out.insert(out.end(), sk.data(), sk.data() + sk.size());
  out.insert(out.end(), ct.begin(), ct.end());
  out.insert(out.end(), ss.data(), ss.data() + ss.size());
  return ok;
}

bool mldsa_outputs(const Algorithm &a, Bytes &out) {
  uint8_t xi[32], rnd[32] = {0};
  counting(xi, sizeof xi, 0x00);
  // The internal signing call takes this prefix ready-made, while the verify calls below are given
  // none, so the signature holds only if verification arrives at the same two bytes.
  const uint8_t pre[2] = {0, 0};  // pure signing, empty context
  const auto *m = reinterpret_cast<const uint8_t *>(kSelftestMessage);
  const uint64_t mlen = std::strlen(kSelftestMessage);
  Bytes pk(a.public_key), sig(a.output);
  SecretBytes sk(a.secret_key);
  uint64_t siglen = 0;
  // An id without a case leaves these at -1 and siglen at 0, which makes the function return
  // false.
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
  // The public key is two n-byte halves, so a 32-byte key gives n = 16 and a 64-byte key gives n =
  // 32, the most the seed arrays hold.
  const size_t n = a.public_key / 2;
  uint8_t sk_seed[32], sk_prf[32], pk_seed[32];
  counting(sk_seed, n, 0x00);
  counting(sk_prf, n, 0x40);
  counting(pk_seed, n, 0x80);
  VESK_SLHDSA *h = VESK_SLHDSA_new(a.name.c_str());
  if (h == nullptr) {
    return false;
  }
  Bytes pk(a.public_key);
  SecretBytes sk(a.secret_key);
  bool ok = VESK_SLHDSA_keypair_internal(h, pk.data(), sk.data(), sk_seed, sk_prf, pk_seed) == 0;
  out.insert(out.end(), pk.begin(), pk.end());
  out.insert(out.end(), sk.data(), sk.data() + sk.size());
  // The size test keeps the subtraction from wrapping. In SLH-DSA-SHAKE-128f, 18 characters long,
  // the comparison starts at position 14. For sets with another ending the digest covers the key
  // pair alone.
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
  // The digest is left unwritten here, so a caller must look at the result before reading it.
  if (a == nullptr) {
    return false;
  }
  Bytes outputs;
  bool ok = false;
  switch (a->family) {
    case Family::MlKem:
      ok = kem_outputs(*a, outputs);
      break;
    case Family::MlDsa:
      ok = mldsa_outputs(*a, outputs);
      break;
    case Family::SlhDsa:
      ok = slhdsa_outputs(*a, outputs);
      break;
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
    // ran is tested first because an unknown name leaves digest unset, and the size before memcmp
    // reads 32 bytes. A table entry that does not parse counts as a failed case.
    const bool ok = ran && parse_hex(c.expected, expected) && expected.size() == 32 &&
                    std::memcmp(expected.data(), digest, 32) == 0;
    if (verbose) {
      std::printf("%-20s %s\n", c.algorithm.c_str(), ok ? "ok" : "FAILED");
    }
    // ok is computed before this line, so a failure does not keep the remaining cases from
    // running.
    all_ok = all_ok && ok;
  }
  if (verbose) {
    std::printf("selftest: %s\n", all_ok ? "passed" : "FAILED");
  }
  return all_ok;
}

}  // namespace tool
