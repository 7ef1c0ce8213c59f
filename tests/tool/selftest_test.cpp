// The tool's self-test constants are digests of library outputs. This suite first checks, against
// the outside vector files, every library path the self-test uses, and then recomputes each
// expected digest from those checked paths.
#include "tools/selftest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/vectors.h"
#include "tools/algorithms.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

using vesk::test::Bytes;
using vesk::test::to_hex;
using vesk::test::vector_path;

// Checks the first test of the first group in the key-generation file and the first valid case in
// the encapsulation file, once per parameter set. The output buffers are sized by the library's
// queries and the expected values by the vectors, so the comparisons also catch a wrong size.
TEST(SelftestPaths, MlKemKeyGenerationFromSeedAndDerandomizedEncapsulation) {
  for (int32_t level : {1, 3, 5}) {
    // Level 3 becomes 768, so the files read are mlkem_768_keygen_seed_test.json and
    // mlkem_768_encaps_test.json.
    const int bits = level == 1 ? 512 : level == 3 ? 768 : 1024;
    SCOPED_TRACE(bits);
    const auto keygen = vesk::test::read_json(
        vector_path("wycheproof/mlkem_" + std::to_string(bits) + "_keygen_seed_test.json"));
    const auto &t = keygen["testGroups"][0]["tests"][0];
    const Bytes seed = *vesk::test::json_bytes(t, "seed");
    Bytes pk(VESK_KEM_get_public_key_size(level)), sk(VESK_KEM_get_secret_key_size(level));
    ASSERT_EQ(VESK_KEM_keypair_from_seed(level, pk.data(), sk.data(), seed.data()), 0);
    EXPECT_EQ(pk, *vesk::test::json_bytes(t, "ek"));
    EXPECT_EQ(sk, *vesk::test::json_bytes(t, "dk"));

    const auto encaps =
        vesk::test::read_json(vector_path("wycheproof/mlkem_" + std::to_string(bits) + "_encaps_test.json"));
    // Set by the first valid case; the loops then skip whatever follows. It is asserted after them
    // because a file without a valid case would otherwise let the test pass with nothing compared.
    bool checked = false;
    for (const auto &group : encaps["testGroups"]) {
      for (const auto &c : group["tests"]) {
        if (checked || c["result"] != "valid") {
          continue;
        }
        const Bytes ek = *vesk::test::json_bytes(c, "ek"), m = *vesk::test::json_bytes(c, "m");
        Bytes ct(VESK_KEM_get_ciphertext_size(level)), ss(32);
        VESK_KEM *h = VESK_KEM_new_by_level(level);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(VESK_KEM_encaps_derand(h, ct.data(), ss.data(), ek.data(), m.data()), 0);
        VESK_KEM_free(h);
        EXPECT_EQ(ct, *vesk::test::json_bytes(c, "c"));
        EXPECT_EQ(ss, *vesk::test::json_bytes(c, "K"));
        checked = true;
      }
    }
    EXPECT_TRUE(checked);
  }
}

// Each row pairs the number used in the vector file names with that set's two internal functions,
// so one loop body serves all three. Only the first block of each file is used, and the buffers
// take their sizes from the expected values.
TEST(SelftestPaths, MlDsaKeyGenerationAndInternalSigning) {
  struct Set {
    int id;
    int32_t (*keypair)(uint8_t *, uint8_t *, const uint8_t *);
    int32_t (*sign)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                    const uint8_t *, const uint8_t *, int);
  };
  ASSERT_EQ(VESK_MLDSA_init(), 0);
  for (const Set &s : {Set{44, VESK_MLDSA_ML_DSA_44_keypair_internal, VESK_MLDSA_ML_DSA_44_sign_internal},
                       Set{65, VESK_MLDSA_ML_DSA_65_keypair_internal, VESK_MLDSA_ML_DSA_65_sign_internal},
                       Set{87, VESK_MLDSA_ML_DSA_87_keypair_internal, VESK_MLDSA_ML_DSA_87_sign_internal}}) {
    SCOPED_TRACE(s.id);
    const auto kg =
        vesk::test::read_blocks(vector_path("nist/mldsa_nist_keygen_" + std::to_string(s.id) + "_tests.txt"));
    ASSERT_FALSE(kg.empty());
    const Bytes pub = kg[0].bytes("pub"), priv = kg[0].bytes("priv");
    Bytes pk(pub.size()), sk(priv.size());
    ASSERT_EQ(s.keypair(pk.data(), sk.data(), kg[0].bytes("seed").data()), 0);
    EXPECT_EQ(pk, pub);
    EXPECT_EQ(sk, priv);

    const auto sg =
        vesk::test::read_blocks(vector_path("nist/mldsa_nist_siggen_" + std::to_string(s.id) + "_tests.txt"));
    ASSERT_FALSE(sg.empty());
    const Bytes key = sg[0].bytes("sk"), msg = sg[0].bytes("message"), expected = sg[0].bytes("signature");
    Bytes sig(expected.size());
    uint64_t siglen = 0;
    // FIPS 204 puts 32 zero bytes in the place of fresh randomness for deterministic signing,
    // which makes the signature repeatable and comparable byte for byte.
    const uint8_t rnd[32] = {0};
    ASSERT_EQ(s.sign(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, rnd, key.data(), 0), 0);
    EXPECT_EQ(sig, expected);
  }
}

TEST(SelftestPaths, SlhDsaKeyGenerationFromSeedsAndDeterministicSigning) {
  for (int32_t set = 1; set <= 12; ++set) {
    const std::string name = slhdsa_get_algorithm_name(set);
    SCOPED_TRACE(name);
    std::string file = name.substr(8);  // "SHA2-128s"
    // Lower-cases the name and turns '-' into '_': "SHA2-128s" becomes "sha2_128s", which selects
    // slhdsa_sha2_128s_keygen.txt. The cast is needed because tolower is undefined for negative
    // char values.
    for (char &ch : file) {
      ch = ch == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const auto kg = vesk::test::read_blocks(vector_path("cross/slhdsa_" + file + "_keygen.txt"));
    ASSERT_FALSE(kg.empty());
    const Bytes seed = kg[0].bytes("seed");
    // The vector joins three seeds of equal length n. With 48 bytes n is 16, and the parts start
    // at offsets 0, 16 and 32.
    const size_t n = seed.size() / 3;
    VESK_SLHDSA *h = VESK_SLHDSA_new(name.c_str());
    ASSERT_NE(h, nullptr);
    Bytes pk(slhdsa_get_public_key_bytes(set)), sk(slhdsa_get_secret_key_bytes(set));
    ASSERT_EQ(VESK_SLHDSA_keypair_internal(h, pk.data(), sk.data(), seed.data(), seed.data() + n,
                                           seed.data() + 2 * n),
              0);
    EXPECT_EQ(pk, kg[0].bytes("pub"));
    EXPECT_EQ(sk, kg[0].bytes("priv"));
    // The size test keeps the unsigned file.size() - 4 from wrapping round on a short name.
    // Signatures are compared only for sets ending in 128f; the others stop after key generation.
    if (file.size() > 3 && file.compare(file.size() - 4, 4, "128f") == 0) {
      for (const auto &b : vesk::test::read_blocks(vector_path("cross/slhdsa_" + file + "_sign.txt"))) {
        // Looks for a pure case without addrnd, matching the null randomness argument passed
        // below, and leaves the loop after the first one.
        if (b.text("kind") != "pure" || !b.bytes("addrnd").empty()) {
          continue;
        }
        const Bytes msg = b.bytes("msg"), ctx = b.bytes("context"), expected = b.bytes("sig");
        Bytes sig(expected.size());
        uint64_t siglen = 0;
        ASSERT_EQ(VESK_SLHDSA_sign_ex(h, sig.data(), &siglen, msg.data(), msg.size(), ctx.data(), ctx.size(),
                                      nullptr, b.bytes("priv").data()),
                  0);
        EXPECT_EQ(sig, expected);
        break;
      }
    }
    VESK_SLHDSA_free(h);
  }
}

// Read the result together with the tests above: when they pass, a mismatch points first to the
// stored constant or to the way selftest_digest combines the library's outputs.
TEST(SelftestDigests, EveryExpectedValueIsRecomputedFromTheCheckedPaths) {
  ASSERT_EQ(VESK_MLDSA_init(), 0);
  for (const tool::SelftestCase &c : tool::selftest_cases()) {
    SCOPED_TRACE(c.algorithm);
    uint8_t digest[32];
    ASSERT_TRUE(tool::selftest_digest(c.algorithm, digest));
    EXPECT_EQ(to_hex(digest, 32), c.expected);
  }
  // The loop sees only the cases that exist. Comparing the counts makes an algorithm added to the
  // table without a case fail.
  EXPECT_EQ(tool::selftest_cases().size(), tool::all_algorithms().size())
      << "every algorithm has a self-test";
}

}  // namespace
