// SLH-DSA against the known-answer files on every hashing path the processor has: key generation
// from seeds for every set, verification of every cross signature, and the NIST files of
// SHA2-128s and SHAKE-256f. Signing the cross
// vectors is in slhdsa_signing_test.cpp; the remaining small-set signatures are re-signed by the
// slow suite.
#include <gtest/gtest.h>

#include "tests/slhdsa/slhdsa_cases.h"
#include "vesk/slhdsa.h"

namespace vesk::test::slh {
namespace {

// For tests that need to run only once per set; those that repeat on each hashing path use the
// fixture below.
class CrossVectors : public testing::TestWithParam<SetCase> {};
class CrossVectorsOnPaths : public testing::TestWithParam<SetPath> {};

TEST_P(CrossVectorsOnPaths, KeyGenerationFromSeeds) {
  UsePath path(GetParam().path);
  const slh_param *prm = GetParam().set.prm;
  const std::size_t n = prm->n;
  const auto &file = blocks(cross_keygen_file(GetParam().set));
  ASSERT_FALSE(file.empty());
  for (const Block &b : file) {
    const Bytes seed = b.bytes("seed");
    // The seed is three n-byte parts back to back. For n = 16 it has 48 bytes, and the parts start
    // at 0, 16 and 32. A shorter seed would make the call below read past its end, so the size is
    // asserted first.
    ASSERT_EQ(seed.size(), 3 * n);
    Bytes sk(slh_sk_sz(prm)), pk(slh_pk_sz(prm));
    ASSERT_EQ(
        slh_keygen_internal(sk.data(), pk.data(), seed.data(), seed.data() + n, seed.data() + 2 * n, prm), 0);
    EXPECT_EQ(to_hex(pk), to_hex(b.bytes("pub"))) << "line " << b.line;
    EXPECT_EQ(to_hex(sk), to_hex(b.bytes("priv"))) << "line " << b.line;
  }
}

// Every signature of the file verifies with the interface of its kind, and fails with a bit
// flipped in its randomiser.
TEST_P(CrossVectorsOnPaths, Verification) {
  UsePath path(GetParam().path);
  const slh_param *prm = GetParam().set.prm;
  for (const Block &b : blocks(cross_sign_file(GetParam().set))) {
    EXPECT_EQ(verify_block(b, prm), 1) << b.text("kind") << " vector at line " << b.line;
    // The parsed blocks are const, so the change is made on a copy.
    Block tampered = b;
    Bytes sig = b.bytes("sig");
    sig[0] ^= 0x01;
    // Fields are stored as text, so the altered signature goes back in as hex for verify_block to
    // decode again.
    tampered.fields["sig"] = to_hex(sig);
    EXPECT_EQ(verify_block(tampered, prm), 0) << "line " << b.line;
  }
}

// The per-set front-door verification accepts the deterministic pure vector with the empty
// context, and the handle rejects it as soon as a context is given.
TEST_P(CrossVectors, FrontDoorVerifiesPureVector) {
  const auto &file = blocks(cross_sign_file(GetParam()));
  const Block *plain = nullptr;
  for (const Block &b : file) {
    if (b.text("kind") == "pure" && b.bytes("context").empty()) {
      plain = &b;
    }
  }
  ASSERT_NE(plain, nullptr);
  const Bytes pk = public_key_of(plain->bytes("priv")), msg = plain->bytes("msg"), sig = plain->bytes("sig");
  VESK_SLHDSA *handle = VESK_SLHDSA_new(slh_alg_id(GetParam().prm));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(handle->verify(ptr_or_null(msg), msg.size(), sig.data(), sig.size(), pk.data()),
            VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_verify(handle, ptr_or_null(msg), msg.size(), sig.data(), sig.size(), pk.data()),
            VESK_SLHDSA_SUCCESS);
  const std::uint8_t ctx[1] = {0};
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(handle, ptr_or_null(msg), msg.size(), sig.data(), sig.size(), ctx,
                                            1, pk.data()),
            VESK_SLHDSA_ERROR_VERIFICATION);
  VESK_SLHDSA_free(handle);
}

INSTANTIATE_TEST_SUITE_P(AllSets, CrossVectors, testing::ValuesIn(all_sets()), set_name);
INSTANTIATE_TEST_SUITE_P(AllSets, CrossVectorsOnPaths, testing::ValuesIn(sets_on_paths()), set_path_name);

// stem goes into both the vector file name and the test name. When sign_in_default_suite is false,
// the signing test only verifies the expected signatures.
struct NistCase {
  const char *stem;
  const slh_param *prm;
  bool sign_in_default_suite;
  PathCase path;
};

class NistVectors : public testing::TestWithParam<NistCase> {
 protected:
  // For stem "sha2_128s" and kind "keygen" this gives nist/slhdsa_sha2_128s_keygen.txt.
  std::string file(const char *kind) const {
    return std::string("nist/slhdsa_") + GetParam().stem + "_" + kind + ".txt";
  }
  // As a fixture member it is constructed before the test body and destroyed after it, so the
  // tests of this class create no path object themselves.
  UsePath path_{GetParam().path};
};

std::vector<NistCase> nist_cases() {
  std::vector<NistCase> out;
  for (const NistCase &c : {NistCase{"sha2_128s", &slh_dsa_sha2_128s, false, {}},
                            NistCase{"shake_256f", &slh_dsa_shake_256f, true, {}}}) {
    for (const PathCase &p : paths_for(c.prm)) {
      out.push_back({c.stem, c.prm, c.sign_in_default_suite, p});
    }
  }
  return out;
}

TEST_P(NistVectors, KeyGeneration) {
  const slh_param *prm = GetParam().prm;
  const std::size_t n = prm->n;
  const auto &vectors = blocks(file("keygen"));
  ASSERT_FALSE(vectors.empty());
  for (const Block &b : vectors) {
    const Bytes seed = b.bytes("seed");
    // Guards the offsets n and 2 * n used below, as in the cross-vector test.
    ASSERT_EQ(seed.size(), 3 * n);
    Bytes sk(slh_sk_sz(prm)), pk(slh_pk_sz(prm));
    ASSERT_EQ(
        slh_keygen_internal(sk.data(), pk.data(), seed.data(), seed.data() + n, seed.data() + 2 * n, prm), 0);
    EXPECT_EQ(to_hex(pk), to_hex(b.bytes("pub"))) << "line " << b.line;
    EXPECT_EQ(to_hex(sk), to_hex(b.bytes("priv"))) << "line " << b.line;
  }
}

// Internal signing over msg as M'. SHAKE-256f signs here; the SHA2-128s signatures are verified
// here and re-signed by the slow suite.
TEST_P(NistVectors, InternalSigning) {
  const slh_param *prm = GetParam().prm;
  const auto &vectors = blocks(file("siggen"));
  ASSERT_FALSE(vectors.empty());
  for (const Block &b : vectors) {
    const Bytes sk = b.bytes("priv"), msg = b.bytes("msg"), expected = b.bytes("sig");
    if (GetParam().sign_in_default_suite) {
      const Bytes addrnd = b.has("entropy") ? b.bytes("entropy") : Bytes();
      Bytes sig(slh_sig_sz(prm));
      ASSERT_EQ(
          slh_sign_internal(sig.data(), ptr_or_null(msg), msg.size(), sk.data(), ptr_or_null(addrnd), prm),
          sig.size());
      EXPECT_EQ(to_hex(sig), to_hex(expected)) << "line " << b.line;
    }
    // The signing file supplies the private key, so the public key for verification is derived
    // from it. Verification runs on the expected signature, whether or not signing was done above.
    const Bytes pk = public_key_of(sk);
    EXPECT_EQ(
        slh_verify_internal(ptr_or_null(msg), msg.size(), expected.data(), expected.size(), pk.data(), prm),
        1)
        << "line " << b.line;
  }
}

TEST_P(NistVectors, InternalVerification) {
  const auto &vectors = blocks(file("sigver"));
  ASSERT_FALSE(vectors.empty());
  int accepted = 0;
  for (const Block &b : vectors) {
    const Bytes pk = b.bytes("pub"), msg = b.bytes("msg"), sig = b.bytes("sig");
    // Any text other than "true" counts as a vector that must be rejected.
    const int expected = b.text("valid") == "true" ? 1 : 0;
    accepted += expected;
    EXPECT_EQ(
        slh_verify_internal(ptr_or_null(msg), msg.size(), sig.data(), sig.size(), pk.data(), GetParam().prm),
        expected)
        << "line " << b.line;
  }
  // At least one vector has to be valid; with only invalid ones, a verifier that rejects
  // everything would pass.
  EXPECT_GT(accepted, 0);
}

INSTANTIATE_TEST_SUITE_P(Nist, NistVectors, testing::ValuesIn(nist_cases()), [](const auto &info) {
  return std::string(info.param.stem) + "_" + info.param.path.name;
});

// The pre-hash file gives the digest as msg: M' = 0x01 || len(ctx) || ctx || OID(hash) || msg.
TEST(NistPreHash, VerifiesOverFramedDigest) {
  const auto &vectors = blocks("nist/slhdsa_sha2_128s_prehash.txt");
  ASSERT_FALSE(vectors.empty());
  for (const Block &b : vectors) {
    const Bytes pk = b.bytes("pub"), digest = b.bytes("msg"), ctx = b.bytes("context"), sig = b.bytes("sig");
    const std::string &hash = b.text("hash");
    // Stops on any other hash, because the OID below treats everything that is not SHA-256 as
    // SHA-384.
    ASSERT_TRUE(hash == "SHA-256" || hash == "SHA-384") << hash;
    // The context length takes a single byte, which limits a context to 255 bytes. An empty
    // context leaves just 0x01 0x00 in front of the OID.
    Bytes framed = {0x01, static_cast<std::uint8_t>(ctx.size())};
    framed.insert(framed.end(), ctx.begin(), ctx.end());
    // Eleven bytes, of which only the last depends on the hash. With an empty context and a
    // 32-byte SHA-256 digest, the framed message is 2 + 11 + 32 = 45 bytes.
    const Bytes oid = {0x06,
                       0x09,
                       0x60,
                       0x86,
                       0x48,
                       0x01,
                       0x65,
                       0x03,
                       0x04,
                       0x02,
                       static_cast<std::uint8_t>(hash == "SHA-256" ? 0x01 : 0x02)};
    framed.insert(framed.end(), oid.begin(), oid.end());
    framed.insert(framed.end(), digest.begin(), digest.end());
    EXPECT_EQ(slh_verify_internal(framed.data(), framed.size(), sig.data(), sig.size(), pk.data(),
                                  &slh_dsa_sha2_128s),
              1)
        << "line " << b.line;
    // The last byte belongs to the digest, so the framing stays well formed and only the signed
    // content changes.
    framed.back() ^= 0x80;
    EXPECT_EQ(slh_verify_internal(framed.data(), framed.size(), sig.data(), sig.size(), pk.data(),
                                  &slh_dsa_sha2_128s),
              0);
  }
}

}  // namespace
}  // namespace vesk::test::slh
