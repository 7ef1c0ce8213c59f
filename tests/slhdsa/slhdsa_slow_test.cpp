// The small-set signatures that the default suite only verifies: every cross vector of the "s"
// sets after the first pure one and the SHA2-128s NIST internal-signing file, on every hashing
// path the processor has, and one randomised signature per small set through its per-set
// front-door functions.
#include <gtest/gtest.h>

#include "tests/slhdsa/slhdsa_cases.h"
#include "vesk/slhdsa.h"

namespace vesk::test::slh {
namespace {

// Each case pairs one small set with one hashing path, so a failure names both.
class SmallSets : public testing::TestWithParam<SetPath> {};

TEST_P(SmallSets, SignsRemainingCrossVectors) {
  // Kept as a named object so that the chosen path lasts for the whole test; an unnamed temporary
  // would be gone before the first signature.
  UsePath path(GetParam().path);
  const SetCase &set = GetParam().set;
  const auto &file = blocks(cross_sign_file(set));
  const std::size_t first = first_pure(file);
  // An index equal to the file size would mean that no pure vector was found. This also stops the
  // test on an empty file, where the loop would pass without checking anything.
  ASSERT_LT(first, file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (i == first) {
      continue;
    }
    const Block &b = file[i];
    EXPECT_EQ(to_hex(sign_block(b, set.prm)), to_hex(b.bytes("sig")))
        << b.text("kind") << " vector at line " << b.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Slow, SmallSets, testing::ValuesIn(sets_on_paths(true)), set_path_name);

// The set is fixed here, so only the hashing path varies.
class NistSha2_128s : public testing::TestWithParam<PathCase> {};

TEST_P(NistSha2_128s, InternalSigning) {
  UsePath path(GetParam());
  const auto &vectors = blocks("nist/slhdsa_sha2_128s_siggen.txt");
  ASSERT_FALSE(vectors.empty());
  for (const Block &b : vectors) {
    const Bytes sk = b.bytes("priv"), msg = b.bytes("msg");
    // Entropy is optional in the file. Vectors without it leave addrnd empty, which selects
    // deterministic signing.
    const Bytes addrnd = b.has("entropy") ? b.bytes("entropy") : Bytes();
    Bytes sig(slh_sig_sz(&slh_dsa_sha2_128s));
    // The internal form takes no context argument, so the file's message goes in as it stands. The
    // return value is the signature's size and must fill the buffer exactly.
    ASSERT_EQ(slh_sign_internal(sig.data(), ptr_or_null(msg), msg.size(), sk.data(), ptr_or_null(addrnd),
                                &slh_dsa_sha2_128s),
              sig.size());
    EXPECT_EQ(to_hex(sig), to_hex(b.bytes("sig"))) << "line " << b.line;
  }
}

INSTANTIATE_TEST_SUITE_P(Slow, NistSha2_128s, testing::ValuesIn(paths_for(&slh_dsa_sha2_128s)),
                         [](const auto &info) { return std::string(info.param.name); });

// The per-set functions of every small set, called by name.
TEST(SmallSetsPerSet, KeypairSignVerify) {
  using Keypair = int32_t (*)(uint8_t *, uint8_t *);
  using Sign = int32_t (*)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
  using Verify = int32_t (*)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
  struct Fns {
    // The s sets have the odd ids 1 to 11. The id is used only to look up buffer sizes, so no
    // handle takes part in this test.
    int32_t set_id;
    Keypair keypair;
    Sign sign;
    Verify verify;
  };
  const Fns table[] = {
      {1, VESK_SLHDSA_SHA2_128s_keypair, VESK_SLHDSA_SHA2_128s_sign, VESK_SLHDSA_SHA2_128s_verify},
      {3, VESK_SLHDSA_SHA2_192s_keypair, VESK_SLHDSA_SHA2_192s_sign, VESK_SLHDSA_SHA2_192s_verify},
      {5, VESK_SLHDSA_SHA2_256s_keypair, VESK_SLHDSA_SHA2_256s_sign, VESK_SLHDSA_SHA2_256s_verify},
      {7, VESK_SLHDSA_SHAKE_128s_keypair, VESK_SLHDSA_SHAKE_128s_sign, VESK_SLHDSA_SHAKE_128s_verify},
      {9, VESK_SLHDSA_SHAKE_192s_keypair, VESK_SLHDSA_SHAKE_192s_sign, VESK_SLHDSA_SHAKE_192s_verify},
      {11, VESK_SLHDSA_SHAKE_256s_keypair, VESK_SLHDSA_SHAKE_256s_sign, VESK_SLHDSA_SHAKE_256s_verify},
  };
  for (const Fns &f : table) {
    // For id 1 this gives 32, 64 and 7856 bytes.
    Bytes pk(slhdsa_get_public_key_bytes(f.set_id)), sk(slhdsa_get_secret_key_bytes(f.set_id)),
        sig(slhdsa_get_signature_bytes(f.set_id));
    std::size_t sig_len = 0;
    ASSERT_EQ(f.keypair(pk.data(), sk.data()), VESK_SLHDSA_SUCCESS);
    // A null message with length 0 is the valid empty message, in signing as in verifying.
    ASSERT_EQ(f.sign(sig.data(), &sig_len, nullptr, 0, sk.data()), VESK_SLHDSA_SUCCESS);
    EXPECT_EQ(sig_len, sig.size());
    EXPECT_EQ(f.verify(nullptr, 0, sig.data(), sig.size(), pk.data()), VESK_SLHDSA_SUCCESS) << f.set_id;
    // Flips one bit in the middle, byte 3928 for id 1. The length stays right, so the refusal must
    // come from the content.
    sig[sig.size() / 2] ^= 0x10;
    EXPECT_EQ(f.verify(nullptr, 0, sig.data(), sig.size(), pk.data()), VESK_SLHDSA_ERROR_VERIFICATION)
        << f.set_id;
  }
}

}  // namespace
}  // namespace vesk::test::slh
