// ML-DSA against known answers: the NIST key-generation and signing files, the Wycheproof
// signing (from a seed and from an expanded key) and verification files, and the cross-checked
// HashML-DSA and external-mu file, for every set and every build under test. Each file is read
// once per test.
#include "tests/support/vectors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/mldsa/engines.h"
#include "tests/mldsa/prepared_engines.h"
#include "vesk/mldsa.h"

namespace vesk::test {
namespace {

class MlDsaVectors : public ::testing::TestWithParam<int> {};

Bytes zeros(std::size_t n) { return Bytes(n, 0); }

// The pure-signing prefix 0 || |ctx| || ctx, or false when the context cannot be framed.
bool context_prefix(const Bytes &ctx, Bytes &prefix) {
  if (ctx.size() > 255) {
    return false;
  }
  prefix = {0, static_cast<std::uint8_t>(ctx.size())};
  prefix.insert(prefix.end(), ctx.begin(), ctx.end());
  return true;
}

bool has_flag(const nlohmann::json &test, const char *flag) {
  const auto &flags = test["flags"];
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

TEST_P(MlDsaVectors, NistKeyGeneration) {
  const int set = GetParam();
  const auto blocks =
      read_blocks(vector_path("nist/mldsa_nist_keygen_" + std::to_string(set) + "_tests.txt"));
  ASSERT_FALSE(blocks.empty());
  for (const auto &e : mldsa_engines_and_prepared_for(set)) {
    for (const auto &b : blocks) {
      const Bytes seed = b.bytes("seed");
      ASSERT_EQ(seed.size(), 32u) << "line " << b.line;
      Bytes pk(e.pk_bytes), sk(e.sk_bytes);
      ASSERT_EQ(e.keypair_internal(pk.data(), sk.data(), seed.data()), 0);
      EXPECT_EQ(to_hex(pk), to_hex(b.bytes("pub"))) << e.build << " line " << b.line;
      EXPECT_EQ(to_hex(sk), to_hex(b.bytes("priv"))) << e.build << " line " << b.line;
    }
  }
}

// Sign_internal over the message as M' with rnd = 0.
TEST_P(MlDsaVectors, NistSignatureGeneration) {
  const int set = GetParam();
  const auto blocks =
      read_blocks(vector_path("nist/mldsa_nist_siggen_" + std::to_string(set) + "_tests.txt"));
  ASSERT_FALSE(blocks.empty());
  const Bytes rnd = zeros(32);
  for (const auto &e : mldsa_engines_and_prepared_for(set)) {
    for (const auto &b : blocks) {
      const Bytes sk = b.bytes("sk"), msg = b.bytes("message"), expected = b.bytes("signature");
      ASSERT_EQ(sk.size(), e.sk_bytes) << "line " << b.line;
      Bytes sig(e.sig_bytes);
      uint64_t siglen = 0;
      ASSERT_EQ(e.signature_internal(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, rnd.data(),
                                     sk.data(), 0),
                0);
      EXPECT_EQ(siglen, e.sig_bytes);
      EXPECT_EQ(to_hex(sig), to_hex(expected)) << e.build << " line " << b.line;
    }
  }
}

// Signs one Wycheproof case through sign_internal: the context prefix as pre, or the given mu
// with the external-mu flag. Returns false when the case's context cannot be framed.
bool sign_case(const MlDsaEngine &e, const nlohmann::json &t, const Bytes &sk, Bytes &sig, int &rc) {
  const Bytes rnd = json_bytes(t, "rnd").value_or(zeros(32));
  uint64_t siglen = 0;
  sig.assign(e.sig_bytes, 0);
  if (auto msg = json_bytes(t, "msg")) {
    Bytes prefix;
    if (!context_prefix(json_bytes(t, "ctx").value_or(Bytes{}), prefix)) {
      return false;
    }
    rc = e.signature_internal(sig.data(), &siglen, msg->data(), msg->size(), prefix.data(), prefix.size(),
                              rnd.data(), sk.data(), 0);
  } else {
    const Bytes mu = json_bytes(t, "mu").value();
    rc =
        e.signature_internal(sig.data(), &siglen, mu.data(), mu.size(), nullptr, 0, rnd.data(), sk.data(), 1);
  }
  return true;
}

// Wycheproof signing from a seed: key generation reproduces the public key, signing reproduces
// sig, and the signature verifies. Seeds of a wrong length are refused by the test's size check
// (the interfaces take no seed length); an over-long context is refused by the hedged signer.
TEST_P(MlDsaVectors, WycheproofSignFromSeed) {
  const int set = GetParam();
  const auto doc = read_json(vector_path("wycheproof/mldsa_" + std::to_string(set) + "_sign_seed_test.json"));
  for (const auto &e : mldsa_engines_and_prepared_for(set)) {
    int checked = 0;
    for (const auto &group : doc["testGroups"]) {
      const Bytes seed = json_bytes(group, "privateSeed").value_or(Bytes{});
      if (seed.size() != 32) {
        for (const auto &t : group["tests"]) {
          EXPECT_EQ(t["result"], "invalid") << "tcId " << t["tcId"];
        }
        continue;
      }
      Bytes pk(e.pk_bytes), sk(e.sk_bytes);
      ASSERT_EQ(e.keypair_internal(pk.data(), sk.data(), seed.data()), 0);
      if (auto expected_pk = json_bytes(group, "publicKey")) {
        EXPECT_EQ(to_hex(pk), to_hex(*expected_pk));
      }
      for (const auto &t : group["tests"]) {
        const auto id = t["tcId"].get<int>();
        Bytes sig;
        int rc = 0;
        if (!sign_case(e, t, sk, sig, rc)) {
          EXPECT_EQ(t["result"], "invalid") << "tcId " << id;
          const Bytes msg = json_bytes(t, "msg").value(), ctx = json_bytes(t, "ctx").value();
          uint64_t siglen = 1;
          EXPECT_EQ(
              e.signature(sig.data(), &siglen, msg.data(), msg.size(), ctx.data(), ctx.size(), sk.data()),
              -1);
          EXPECT_EQ(siglen, 0u);
          continue;
        }
        ASSERT_EQ(t["result"], "valid") << "tcId " << id;
        ASSERT_EQ(rc, 0) << "tcId " << id;
        EXPECT_EQ(to_hex(sig), to_hex(json_bytes(t, "sig").value())) << e.build << " tcId " << id;
        if (auto msg = json_bytes(t, "msg")) {
          const Bytes ctx = json_bytes(t, "ctx").value_or(Bytes{});
          EXPECT_EQ(
              e.verify(sig.data(), sig.size(), msg->data(), msg->size(), ctx.data(), ctx.size(), pk.data()),
              0);
        } else {
          EXPECT_EQ(e.verify_extmu(sig.data(), sig.size(), json_bytes(t, "mu")->data(), pk.data()), 0);
        }
        ++checked;
      }
    }
    EXPECT_GT(checked, 50) << e.build;
  }
}

// Wycheproof signing with an expanded key. Keys of a wrong length are refused by the test's size
// check. Keys flagged InvalidPrivateKey have the right length but s1 or s2 coefficients out of
// range; the library does not validate expanded secret keys (its decoders never reject), so for
// those signing must only return a status without crashing or reading out of bounds.
TEST_P(MlDsaVectors, WycheproofSignFromExpandedKey) {
  const int set = GetParam();
  const auto doc =
      read_json(vector_path("wycheproof/mldsa_" + std::to_string(set) + "_sign_noseed_test.json"));
  for (const auto &e : mldsa_engines_and_prepared_for(set)) {
    int checked = 0, unvalidated = 0;
    for (const auto &group : doc["testGroups"]) {
      const Bytes sk = json_bytes(group, "privateKey").value_or(Bytes{});
      for (const auto &t : group["tests"]) {
        const auto id = t["tcId"].get<int>();
        if (sk.size() != e.sk_bytes) {
          EXPECT_EQ(t["result"], "invalid") << "tcId " << id;
          continue;
        }
        Bytes sig;
        int rc = 0;
        if (!sign_case(e, t, sk, sig, rc)) {
          EXPECT_EQ(t["result"], "invalid") << "tcId " << id;
          continue;
        }
        if (has_flag(t, "InvalidPrivateKey")) {
          EXPECT_TRUE(rc == 0 || rc == -1) << "tcId " << id;
          ++unvalidated;
          continue;
        }
        ASSERT_EQ(t["result"], "valid") << "tcId " << id;
        ASSERT_EQ(rc, 0) << "tcId " << id;
        EXPECT_EQ(to_hex(sig), to_hex(json_bytes(t, "sig").value())) << e.build << " tcId " << id;
        ++checked;
      }
    }
    EXPECT_GT(checked, 50) << e.build;
    EXPECT_GT(unvalidated, 0) << e.build;
  }
}

// Wycheproof verification: the verdict of verify (with the case's context) matches `result`.
// Public keys of a wrong length are refused by the test's size check; wrong signature lengths
// go to the verifier, which must refuse them.
TEST_P(MlDsaVectors, WycheproofVerify) {
  const int set = GetParam();
  const auto doc = read_json(vector_path("wycheproof/mldsa_" + std::to_string(set) + "_verify_test.json"));
  for (const auto &e : mldsa_engines_and_prepared_for(set)) {
    int valid = 0, invalid = 0;
    for (const auto &group : doc["testGroups"]) {
      const Bytes pk = json_bytes(group, "publicKey").value_or(Bytes{});
      for (const auto &t : group["tests"]) {
        const auto id = t["tcId"].get<int>();
        if (pk.size() != e.pk_bytes) {
          EXPECT_EQ(t["result"], "invalid") << "tcId " << id;
          continue;
        }
        const Bytes msg = json_bytes(t, "msg").value_or(Bytes{});
        const Bytes ctx = json_bytes(t, "ctx").value_or(Bytes{});
        const Bytes sig = json_bytes(t, "sig").value_or(Bytes{});
        const int rc =
            e.verify(sig.data(), sig.size(), msg.data(), msg.size(), ctx.data(), ctx.size(), pk.data());
        if (t["result"] == "valid") {
          EXPECT_EQ(rc, 0) << e.build << " tcId " << id << " " << t.value("comment", "");
          ++valid;
        } else {
          EXPECT_EQ(rc, -1) << e.build << " tcId " << id << " " << t.value("comment", "");
          ++invalid;
        }
      }
    }
    EXPECT_GT(valid, 50);
    EXPECT_GT(invalid, 50);
  }
}

// HashML-DSA with the engine's hash identifiers and external-mu signing, each with the given
// rnd; the results also pass the matching verifier.
TEST_P(MlDsaVectors, CrossPreHashAndExternalMu) {
  const int set = GetParam();
  const auto blocks = read_blocks(vector_path("cross/mldsa_prehash_extmu.txt"));
  const std::string set_name = "ML-DSA-" + std::to_string(set);
  for (const auto &e : mldsa_engines_and_prepared_for(set)) {
    int prehash = 0, extmu = 0;
    for (const auto &b : blocks) {
      if (b.text("set") != set_name) {
        continue;
      }
      Bytes pk(e.pk_bytes), sk(e.sk_bytes);
      ASSERT_EQ(e.keypair_internal(pk.data(), sk.data(), b.bytes("seed").data()), 0);
      ASSERT_EQ(to_hex(pk), to_hex(b.bytes("pub"))) << "line " << b.line;
      const Bytes rnd = b.bytes("rnd"), expected = b.bytes("sig");
      Bytes sig(e.sig_bytes);
      uint64_t siglen = 0;
      if (b.text("kind") == "prehash") {
        const Bytes digest = b.bytes("digest"), ctx = b.bytes("context");
        const int id = static_cast<int>(b.number("hashid"));
        ASSERT_EQ(e.signature_pre_hash_internal(sig.data(), &siglen, digest.data(), digest.size(), ctx.data(),
                                                ctx.size(), rnd.data(), sk.data(), id),
                  0)
            << "line " << b.line;
        EXPECT_EQ(to_hex(sig), to_hex(expected)) << e.build << " line " << b.line;
        EXPECT_EQ(e.verify_pre_hash_internal(sig.data(), siglen, digest.data(), digest.size(), ctx.data(),
                                             ctx.size(), pk.data(), id),
                  0);
        ++prehash;
      } else {
        ASSERT_EQ(b.text("kind"), "extmu");
        const Bytes mu = b.bytes("mu");
        ASSERT_EQ(e.signature_internal(sig.data(), &siglen, mu.data(), mu.size(), nullptr, 0, rnd.data(),
                                       sk.data(), 1),
                  0);
        EXPECT_EQ(to_hex(sig), to_hex(expected)) << e.build << " line " << b.line;
        EXPECT_EQ(e.verify_extmu(sig.data(), siglen, mu.data(), pk.data()), 0);
        ++extmu;
      }
    }
    EXPECT_GT(prehash, 0);
    EXPECT_GT(extmu, 0);
  }
}

// The same answers through the per-set front-door functions that take the randomness: key
// generation from a seed, sign_internal (plain M', context prefix as pre, or external mu) and
// sign_pre_hash, each with the given rnd; the hedged forms are checked by verifying their output.
struct FrontDoorSet {
  int set;
  std::size_t pk_bytes, sk_bytes, sig_bytes;
  decltype(&VESK_MLDSA_ML_DSA_44_keypair_internal) keypair_internal;
  decltype(&VESK_MLDSA_ML_DSA_44_sign_internal) sign_internal;
  decltype(&VESK_MLDSA_ML_DSA_44_sign_pre_hash) sign_pre_hash;
  decltype(&VESK_MLDSA_ML_DSA_44_verify_pre_hash) verify_pre_hash;
  decltype(&VESK_MLDSA_ML_DSA_44_sign_extmu) sign_extmu;
  decltype(&VESK_MLDSA_ML_DSA_44_verify_extmu) verify_extmu;
};
FrontDoorSet front_door(int set) {
#define VESK_FD(n, pk, sk, sig)                                                                      \
  FrontDoorSet {                                                                                     \
    n, pk, sk, sig, VESK_MLDSA_ML_DSA_##n##_keypair_internal, VESK_MLDSA_ML_DSA_##n##_sign_internal, \
        VESK_MLDSA_ML_DSA_##n##_sign_pre_hash, VESK_MLDSA_ML_DSA_##n##_verify_pre_hash,              \
        VESK_MLDSA_ML_DSA_##n##_sign_extmu, VESK_MLDSA_ML_DSA_##n##_verify_extmu                     \
  }
  if (set == 44) {
    return VESK_FD(44, 1312, 2560, 2420);
  }
  if (set == 65) {
    return VESK_FD(65, 1952, 4032, 3309);
  }
  return VESK_FD(87, 2592, 4896, 4627);
#undef VESK_FD
}

TEST_P(MlDsaVectors, FrontDoorKnownAnswers) {
  const int set = GetParam();
  const FrontDoorSet fd = front_door(set);
  const Bytes zero_rnd = zeros(32);
  // NIST signing over M' with rnd = 0.
  for (const auto &b :
       read_blocks(vector_path("nist/mldsa_nist_siggen_" + std::to_string(set) + "_tests.txt"))) {
    const Bytes sk = b.bytes("sk"), msg = b.bytes("message");
    Bytes sig(fd.sig_bytes);
    uint64_t siglen = 0;
    ASSERT_EQ(fd.sign_internal(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, zero_rnd.data(),
                               sk.data(), 0),
              0);
    EXPECT_EQ(to_hex(sig), to_hex(b.bytes("signature"))) << "line " << b.line;
  }
  // HashML-DSA and external mu with the given rnd; the hedged external-mu signer verifies.
  const std::string set_name = "ML-DSA-" + std::to_string(set);
  int checked = 0;
  for (const auto &b : read_blocks(vector_path("cross/mldsa_prehash_extmu.txt"))) {
    if (b.text("set") != set_name) {
      continue;
    }
    Bytes pk(fd.pk_bytes), sk(fd.sk_bytes), sig(fd.sig_bytes);
    uint64_t siglen = 0;
    ASSERT_EQ(fd.keypair_internal(pk.data(), sk.data(), b.bytes("seed").data()), 0);
    ASSERT_EQ(to_hex(pk), to_hex(b.bytes("pub")));
    const Bytes rnd = b.bytes("rnd");
    if (b.text("kind") == "prehash") {
      const Bytes digest = b.bytes("digest"), ctx = b.bytes("context");
      const int id = static_cast<int>(b.number("hashid"));
      ASSERT_EQ(fd.sign_pre_hash(sig.data(), &siglen, digest.data(), digest.size(), ctx.data(), ctx.size(),
                                 rnd.data(), sk.data(), id),
                0);
      EXPECT_EQ(to_hex(sig), to_hex(b.bytes("sig"))) << "line " << b.line;
      EXPECT_EQ(fd.verify_pre_hash(sig.data(), siglen, digest.data(), digest.size(), ctx.data(), ctx.size(),
                                   pk.data(), id),
                0);
    } else {
      const Bytes mu = b.bytes("mu");
      ASSERT_EQ(
          fd.sign_internal(sig.data(), &siglen, mu.data(), mu.size(), nullptr, 0, rnd.data(), sk.data(), 1),
          0);
      EXPECT_EQ(to_hex(sig), to_hex(b.bytes("sig"))) << "line " << b.line;
      ASSERT_EQ(fd.sign_extmu(sig.data(), &siglen, mu.data(), sk.data()), 0);
      EXPECT_EQ(fd.verify_extmu(sig.data(), siglen, mu.data(), pk.data()), 0);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Sets, MlDsaVectors, ::testing::Values(44, 65, 87),
                         [](const auto &info) { return "MlDsa" + std::to_string(info.param); });

}  // namespace
}  // namespace vesk::test
