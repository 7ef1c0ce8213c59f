// The SLH-DSA front door: handles and their fields, argument checks and statuses, contexts,
// randomised and deterministic signing, the per-set functions, tables, texts and the lifecycle.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vesk/engine/slhdsa.h"
#include "vesk/slhdsa.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs first (tests run in file order): nothing needs initialisation.
TEST(Lifecycle, OperationsWorkBeforeInit) {
  // The flag must still be 0 here, so no test that calls init may be placed above this one. The
  // closing cleanup puts it back to 0, and no later test in the file calls init.
  ASSERT_EQ(VESK_SLHDSA_is_initialized(), 0);
  VESK_SLHDSA *h = VESK_SLHDSA_new("SLH-DSA-SHAKE-128f");
  ASSERT_NE(h, nullptr);
  // 32 and 64 are the key sizes of this 128-bit set; the signature size comes from the handle,
  // which fills its size fields without any init.
  Bytes pk(32), sk(64), sig(h->signature_bytes);
  std::size_t sig_len = 0;
  const std::uint8_t msg[1] = {0x55};
  ASSERT_EQ(VESK_SLHDSA_keypair(h, pk.data(), sk.data()), VESK_SLHDSA_SUCCESS);
  ASSERT_EQ(VESK_SLHDSA_sign(h, sig.data(), &sig_len, msg, 1, sk.data()), VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_verify(h, msg, 1, sig.data(), sig_len, pk.data()), VESK_SLHDSA_SUCCESS);
  // Key generation, signing and verifying must not initialise the library behind the caller's
  // back: only init raises the flag.
  EXPECT_EQ(VESK_SLHDSA_is_initialized(), 0);
  VESK_SLHDSA_free(h);

  ASSERT_EQ(VESK_SLHDSA_init(), VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_is_initialized(), 1);
  // A repeated init succeeds, but it is not counted: the single cleanup below undoes both calls,
  // and one more cleanup changes nothing.
  EXPECT_EQ(VESK_SLHDSA_init(), VESK_SLHDSA_SUCCESS);
  VESK_SLHDSA_cleanup();
  EXPECT_EQ(VESK_SLHDSA_is_initialized(), 0);
  VESK_SLHDSA_cleanup();
  EXPECT_EQ(VESK_SLHDSA_is_initialized(), 0);
}

TEST(Handle, FieldsForEveryName) {
  struct Row {
    const char *name;
    int level;
    int bits;
    std::uint64_t pk, sk, sig;
  };
  // Row order is part of the test. Row i holds the set with id i + 1 and table index i, so
  // SLH-DSA-SHAKE-128f in row 7 has id 8 and index 7. Key sizes follow the security bits: 128 bits
  // are 16 bytes, giving a public key of 2 * 16 = 32 and a secret key of 4 * 16 = 64.
  const Row rows[12] = {
      {"SLH-DSA-SHA2-128s", 1, 128, 32, 64, 7856},    {"SLH-DSA-SHA2-128f", 1, 128, 32, 64, 17088},
      {"SLH-DSA-SHA2-192s", 3, 192, 48, 96, 16224},   {"SLH-DSA-SHA2-192f", 3, 192, 48, 96, 35664},
      {"SLH-DSA-SHA2-256s", 5, 256, 64, 128, 29792},  {"SLH-DSA-SHA2-256f", 5, 256, 64, 128, 49856},
      {"SLH-DSA-SHAKE-128s", 1, 128, 32, 64, 7856},   {"SLH-DSA-SHAKE-128f", 1, 128, 32, 64, 17088},
      {"SLH-DSA-SHAKE-192s", 3, 192, 48, 96, 16224},  {"SLH-DSA-SHAKE-192f", 3, 192, 48, 96, 35664},
      {"SLH-DSA-SHAKE-256s", 5, 256, 64, 128, 29792}, {"SLH-DSA-SHAKE-256f", 5, 256, 64, 128, 49856},
  };
  for (int i = 0; i < 12; ++i) {
    const Row &r = rows[i];
    SCOPED_TRACE(r.name);
    VESK_SLHDSA *h = VESK_SLHDSA_new(r.name);
    // Fatal on purpose, since the lines below read through the handle.
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, r.name);
    EXPECT_STREQ(h->standard, "FIPS 205");
    EXPECT_EQ(h->security_level, r.level);
    EXPECT_EQ(h->security_bits, r.bits);
    EXPECT_EQ(h->flags[0], 1);
    EXPECT_EQ(h->flags[1], 0);
    EXPECT_EQ(h->flags[2], 1);
    EXPECT_EQ(h->public_key_bytes, r.pk);
    EXPECT_EQ(h->secret_key_bytes, r.sk);
    EXPECT_EQ(h->signature_bytes, r.sig);
    // Ids start at 1, which leaves 0 free as the answer for an unknown name.
    EXPECT_EQ(h->parameter_set, i + 1);
    EXPECT_NE(h->keypair, nullptr);
    EXPECT_NE(h->sign, nullptr);
    EXPECT_NE(h->sign_with_ctx, nullptr);
    EXPECT_NE(h->verify, nullptr);
    EXPECT_NE(h->verify_with_ctx, nullptr);
    VESK_SLHDSA_free(h);

    // The lookups by name, by id and by index must agree with the handle. Ids count from 1 but
    // alg_identifier counts from 0, hence i + 1 in most calls and plain i in that one.
    EXPECT_EQ(slhdsa_get_parameter_set(r.name), i + 1);
    EXPECT_STREQ(slhdsa_get_algorithm_name(i + 1), r.name);
    EXPECT_STREQ(VESK_SLHDSA_alg_identifier(static_cast<std::uint64_t>(i)), r.name);
    EXPECT_EQ(VESK_SLHDSA_alg_is_enabled(r.name), 1);
    EXPECT_EQ(VESK_SLHDSA_get_security_level(i + 1), r.level);
    EXPECT_EQ(slhdsa_get_nist_level(i + 1), r.level);
    EXPECT_EQ(slhdsa_get_public_key_bytes(i + 1), r.pk);
    EXPECT_EQ(slhdsa_get_secret_key_bytes(i + 1), r.sk);
    EXPECT_EQ(slhdsa_get_signature_bytes(i + 1), r.sig);
  }
  // Names are matched whole and with case: lower case, a missing s or f, a capital F, an empty
  // string and another algorithm's name must all be unknown.
  for (const char *bad : {"slh-dsa-sha2-128s", "SLH-DSA-SHA2-128", "SLH-DSA-SHAKE-256F", "", "ML-DSA-44"}) {
    EXPECT_EQ(VESK_SLHDSA_new(bad), nullptr) << bad;
    EXPECT_EQ(slhdsa_get_parameter_set(bad), 0) << bad;
    EXPECT_EQ(VESK_SLHDSA_alg_is_enabled(bad), 0) << bad;
  }
  // A null name counts as an unknown one and gives the same three answers, without being read.
  EXPECT_EQ(VESK_SLHDSA_new(nullptr), nullptr);
  EXPECT_EQ(slhdsa_get_parameter_set(nullptr), 0);
  EXPECT_EQ(VESK_SLHDSA_alg_is_enabled(nullptr), 0);
  // Freeing null is allowed, so callers can release the result of a failed new without a test.
  VESK_SLHDSA_free(nullptr);
}

TEST(Tables, OutOfRangeAndTexts) {
  EXPECT_EQ(VESK_SLHDSA_alg_count(), 12);
  EXPECT_STREQ(VESK_SLHDSA_alg_identifier(11), "SLH-DSA-SHAKE-256f");
  // With twelve names the last valid index is 11. UINT64_MAX would turn into -1 if the index were
  // narrowed to a signed type, and would then slip past a check of the upper bound alone.
  EXPECT_EQ(VESK_SLHDSA_alg_identifier(12), nullptr);
  EXPECT_EQ(VESK_SLHDSA_alg_identifier(UINT64_MAX), nullptr);
  // Valid ids run from 1 to 12. 0 and 13 are the nearest values outside, and -1 would index before
  // a table if only the upper bound were tested. Numeric lookups answer 0 and the name lookup
  // answers null.
  for (int id : {0, 13, -1}) {
    EXPECT_EQ(VESK_SLHDSA_get_security_level(id), 0);
    EXPECT_EQ(slhdsa_get_nist_level(id), 0);
    EXPECT_EQ(slhdsa_get_algorithm_name(id), nullptr);
    EXPECT_EQ(slhdsa_get_public_key_bytes(id), 0u);
    EXPECT_EQ(slhdsa_get_secret_key_bytes(id), 0u);
    EXPECT_EQ(slhdsa_get_signature_bytes(id), 0u);
  }
  EXPECT_STREQ(VESK_SLHDSA_get_error_string(0), "Success");
  EXPECT_STREQ(VESK_SLHDSA_get_error_string(-5), "RNG failure");
  EXPECT_STREQ(VESK_SLHDSA_get_error_string(-6), "Verification failed");
  EXPECT_STREQ(VESK_SLHDSA_get_error_string(-14), "Invalid signature");
  // Positive codes and codes below -14 share one fallback text, so the function returns a
  // printable string for these too.
  EXPECT_STREQ(VESK_SLHDSA_get_error_string(1), "Unknown error");
  EXPECT_STREQ(VESK_SLHDSA_get_error_string(-15), "Unknown error");
}

// A fast set's handle with a key pair, shared by the operation tests.
class FrontDoor : public testing::Test {
 protected:
  // Runs once for the suite, so every test signs with the same key pair. Key generation takes no
  // seed from the test, so the tests compare signatures with each other or verify them and hold no
  // fixed bytes.
  static void SetUpTestSuite() {
    handle_ = VESK_SLHDSA_new("SLH-DSA-SHA2-128f");
    pk_.assign(handle_->public_key_bytes, 0);
    sk_.assign(handle_->secret_key_bytes, 0);
    ASSERT_EQ(VESK_SLHDSA_keypair(handle_, pk_.data(), sk_.data()), VESK_SLHDSA_SUCCESS);
  }
  // The suite owns the handle, and it is released only after the last test; a test that freed it
  // would leave the others with a dangling pointer.
  static void TearDownTestSuite() { VESK_SLHDSA_free(handle_); }

  // Signs with the suite's key and returns the whole signature. A null addrnd selects
  // deterministic signing, which lets callers compare results byte for byte. The checks are EXPECT
  // because fatal gtest assertions need a function that returns void.
  Bytes sign_ex(const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *ctx, std::size_t ctx_len,
                const std::uint8_t *addrnd) {
    Bytes sig(handle_->signature_bytes);
    std::size_t len = 0;
    EXPECT_EQ(VESK_SLHDSA_sign_ex(handle_, sig.data(), &len, msg, msg_len, ctx, ctx_len, addrnd, sk_.data()),
              VESK_SLHDSA_SUCCESS);
    EXPECT_EQ(len, sig.size());
    return sig;
  }

  // Static because gtest builds a new fixture object for each test. Tests must leave these values
  // as they are; the one that needs a damaged handle changes a copy.
  static VESK_SLHDSA *handle_;
  static Bytes pk_, sk_;
};
VESK_SLHDSA *FrontDoor::handle_ = nullptr;
Bytes FrontDoor::pk_, FrontDoor::sk_;

// Every null pointer gives NULL_POINTER, checked before anything is written.
TEST_F(FrontDoor, NullPointers) {
  const VESK_SLHDSA *h = handle_;
  // One byte is far less than the 32, 64 and 17088 bytes this set writes. These buffers are enough
  // only because each call is refused before it touches its output.
  std::uint8_t sig[1], pk[1], sk[1], seed[32] = {}, msg[1] = {0}, ctx[1] = {0};
  // A recognisable start value: if any refused sign call stored a length, the last check of the
  // test would see it.
  std::size_t len = 12345;
  constexpr int32_t kNull = VESK_SLHDSA_ERROR_NULL_POINTER;
  // Each call has exactly one argument that must be refused and keeps the others non-null, so a
  // failing line names the pointer whose check is absent.
  EXPECT_EQ(VESK_SLHDSA_keypair(nullptr, pk, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair(h, nullptr, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair(h, pk, nullptr), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair_internal(nullptr, pk, sk, seed, seed, seed), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair_internal(h, nullptr, sk, seed, seed, seed), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair_internal(h, pk, nullptr, seed, seed, seed), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair_internal(h, pk, sk, nullptr, seed, seed), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair_internal(h, pk, sk, seed, nullptr, seed), kNull);
  EXPECT_EQ(VESK_SLHDSA_keypair_internal(h, pk, sk, seed, seed, nullptr), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign(nullptr, sig, &len, msg, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign(h, nullptr, &len, msg, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign(h, sig, nullptr, msg, 1, sk), kNull);
  // The length of 1 matters: a null message with length 0 is a valid empty message, as
  // EmptyMessagesAndContexts shows.
  EXPECT_EQ(VESK_SLHDSA_sign(h, sig, &len, nullptr, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign(h, sig, &len, msg, 1, nullptr), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(nullptr, sig, &len, msg, 1, ctx, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(h, nullptr, &len, msg, 1, ctx, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(h, sig, nullptr, msg, 1, ctx, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(h, sig, &len, nullptr, 1, ctx, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(h, sig, &len, msg, 1, nullptr, 5, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(h, sig, &len, msg, 1, ctx, 1, nullptr), kNull);
  // The null addrnd in these calls is legal and is not what gets refused. A null ctx has no line
  // in this group because sign_ex takes it as the empty context.
  EXPECT_EQ(VESK_SLHDSA_sign_ex(nullptr, sig, &len, msg, 1, ctx, 1, nullptr, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_ex(h, nullptr, &len, msg, 1, ctx, 1, nullptr, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_ex(h, sig, nullptr, msg, 1, ctx, 1, nullptr, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_ex(h, sig, &len, nullptr, 1, ctx, 1, nullptr, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_sign_ex(h, sig, &len, msg, 1, ctx, 1, nullptr, nullptr), kNull);
  // A signature length of 1 is wrong as well, and alone would give ERROR_VERIFICATION. Getting
  // NULL_POINTER shows that pointers are checked before the length.
  EXPECT_EQ(VESK_SLHDSA_verify(nullptr, msg, 1, sig, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify(h, nullptr, 1, sig, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify(h, msg, 1, nullptr, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify(h, msg, 1, sig, 1, nullptr), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(nullptr, msg, 1, sig, 1, ctx, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(h, nullptr, 1, sig, 1, ctx, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(h, msg, 1, nullptr, 1, ctx, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(h, msg, 1, sig, 1, nullptr, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(h, msg, 1, sig, 1, ctx, 1, nullptr), kNull);
  // The per-set functions take no handle, so they have one pointer less to check. Key generation,
  // signing and verifying are each tried on a different set.
  EXPECT_EQ(VESK_SLHDSA_SHA2_128f_keypair(nullptr, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHA2_128f_keypair(pk, nullptr), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHAKE_256s_sign(nullptr, &len, msg, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHAKE_256s_sign(sig, nullptr, msg, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHAKE_256s_sign(sig, &len, nullptr, 1, sk), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHAKE_256s_sign(sig, &len, msg, 1, nullptr), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHA2_192s_verify(nullptr, 1, sig, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHA2_192s_verify(msg, 1, nullptr, 1, pk), kNull);
  EXPECT_EQ(VESK_SLHDSA_SHA2_192s_verify(msg, 1, sig, 1, nullptr), kNull);
  EXPECT_EQ(len, 12345u) << "sig_len is written only on success";
}

TEST_F(FrontDoor, BadLengthsAndHandles) {
  std::size_t len = 0;
  Bytes sig(handle_->signature_bytes);
  const std::uint8_t msg[2] = {1, 2};
  // A context may have at most 255 bytes, because SLH-DSA encodes its length in a single byte. 255
  // is therefore the last accepted length and 256 the first refused one.
  const Bytes ctx256(256, 1), ctx255(255, 1);
  constexpr int32_t kInvalid = VESK_SLHDSA_ERROR_INVALID_ARGUMENT;
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(handle_, sig.data(), &len, msg, 2, ctx256.data(), 256, sk_.data()),
            kInvalid);
  EXPECT_EQ(VESK_SLHDSA_sign_ex(handle_, sig.data(), &len, msg, 2, ctx256.data(), 256, nullptr, sk_.data()),
            kInvalid);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(handle_, msg, 2, sig.data(), sig.size(), ctx256.data(), 256,
                                            pk_.data()),
            kInvalid);
  // None of the refused calls may have stored a length. The successful signature below sets len to
  // 17088, which the later checks build on.
  EXPECT_EQ(len, 0u);

  ASSERT_EQ(VESK_SLHDSA_sign_with_ctx_str(handle_, sig.data(), &len, msg, 2, ctx255.data(), 255, sk_.data()),
            VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(handle_, msg, 2, sig.data(), len, ctx255.data(), 255, pk_.data()),
            VESK_SLHDSA_SUCCESS);
  // Context A signed, context B verified.
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(handle_, msg, 2, sig.data(), len, ctx255.data(), 254, pk_.data()),
            VESK_SLHDSA_ERROR_VERIFICATION);
  // The plain form verifies under the empty context, so a signature made with 255 context bytes
  // does not pass.
  EXPECT_EQ(VESK_SLHDSA_verify(handle_, msg, 2, sig.data(), len, pk_.data()), VESK_SLHDSA_ERROR_VERIFICATION);
  // A wrong signature length is a failed verification, not an invalid argument, and the
  // signature is not read beyond the given length.
  for (std::size_t bad_len : {std::size_t{0}, len - 1, len + 1, SIZE_MAX}) {
    // With len at 17088 the tried lengths are 0, 17087, 17089 and SIZE_MAX. The last two reach
    // beyond the buffer, so the length has to be compared before any signature byte is read.
    EXPECT_EQ(
        VESK_SLHDSA_verify_with_ctx_str(handle_, msg, 2, sig.data(), bad_len, ctx255.data(), 255, pk_.data()),
        VESK_SLHDSA_ERROR_VERIFICATION);
    EXPECT_EQ(VESK_SLHDSA_SHA2_128f_verify(msg, 2, sig.data(), bad_len, pk_.data()),
              VESK_SLHDSA_ERROR_VERIFICATION);
  }

  // A handle whose set id or operations the caller has damaged.
  VESK_SLHDSA copy = *handle_;
  // Only the copy is damaged, since the shared handle serves the other tests. 13 is the first id
  // above the valid range, and 0, tried next, is the first below it.
  copy.parameter_set = 13;
  Bytes pk(32), sk(64);
  // Each of the three seeds is 16 bytes for this 128-bit set, so one array can stand in for all of
  // them.
  const std::uint8_t seed[16] = {};
  EXPECT_EQ(VESK_SLHDSA_keypair_internal(&copy, pk.data(), sk.data(), seed, seed, seed), kInvalid);
  EXPECT_EQ(VESK_SLHDSA_sign_ex(&copy, sig.data(), &len, msg, 2, nullptr, 0, nullptr, sk_.data()), kInvalid);
  copy.parameter_set = 0;
  EXPECT_EQ(VESK_SLHDSA_sign_ex(&copy, sig.data(), &len, msg, 2, nullptr, 0, nullptr, sk_.data()), kInvalid);
  // Copied afresh to bring back a valid id; otherwise the refusals below could come from the bad
  // id and not from the missing operations.
  copy = *handle_;
  // Each cleared member belongs to one of the three calls below, which must report an invalid
  // argument and not jump through a null function pointer.
  copy.sign = nullptr;
  copy.verify_with_ctx = nullptr;
  copy.keypair = nullptr;
  EXPECT_EQ(VESK_SLHDSA_sign(&copy, sig.data(), &len, msg, 2, sk_.data()), kInvalid);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(&copy, msg, 2, sig.data(), len, nullptr, 0, pk_.data()),
            kInvalid);
  EXPECT_EQ(VESK_SLHDSA_keypair(&copy, pk.data(), sk.data()), kInvalid);
}

TEST_F(FrontDoor, EmptyMessagesAndContexts) {
  std::size_t len = 0;
  Bytes sig(handle_->signature_bytes);
  // A null message is accepted when its length is 0. The same pointer with length 1 is refused
  // further down, so the two arguments are judged together.
  ASSERT_EQ(VESK_SLHDSA_sign(handle_, sig.data(), &len, nullptr, 0, sk_.data()), VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_verify(handle_, nullptr, 0, sig.data(), len, pk_.data()), VESK_SLHDSA_SUCCESS);
  // The same signature passes with a null context of length 0: signing without a context and
  // signing with an empty one are the same operation.
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(handle_, nullptr, 0, sig.data(), len, nullptr, 0, pk_.data()),
            VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_sign(handle_, sig.data(), &len, nullptr, 1, sk_.data()),
            VESK_SLHDSA_ERROR_NULL_POINTER);

  // ctx NULL with a length: refused by the context form, the empty context for sign_ex.
  const std::uint8_t msg[3] = {7, 7, 7};
  EXPECT_EQ(VESK_SLHDSA_sign_with_ctx_str(handle_, sig.data(), &len, msg, 3, nullptr, 5, sk_.data()),
            VESK_SLHDSA_ERROR_NULL_POINTER);
  // The length 5 is ignored because ctx is null. Verification without a context shows that the
  // empty one was used, and the comparison with length 0 is exact because addrnd is null in both
  // calls.
  const Bytes ex = sign_ex(msg, 3, nullptr, 5, nullptr);
  EXPECT_EQ(VESK_SLHDSA_verify(handle_, msg, 3, ex.data(), ex.size(), pk_.data()), VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(ex, sign_ex(msg, 3, nullptr, 0, nullptr));
}

TEST_F(FrontDoor, DeterministicAndRandomisedSigning) {
  const std::uint8_t msg[4] = {1, 2, 3, 4}, ctx[3] = {9, 9, 9};
  const Bytes a = sign_ex(msg, 4, ctx, 3, nullptr);
  EXPECT_EQ(a, sign_ex(msg, 4, ctx, 3, nullptr)) << "addrnd NULL is deterministic";
  Bytes expected(a.size());
  // The engine is called directly with the same inputs and returns the signature's size. Equal
  // bytes show that the front door passes message, context and key through unchanged.
  ASSERT_EQ(slh_sign(expected.data(), msg, 4, ctx, 3, sk_.data(), nullptr, &slh_dsa_sha2_128f),
            expected.size());
  EXPECT_EQ(a, expected);
  // 16 bytes for this set: 0xAA followed by fifteen zeros. Message, context and key stay the same,
  // so any difference comes from addrnd alone.
  const std::uint8_t addrnd[16] = {0xAA};
  EXPECT_NE(a, sign_ex(msg, 4, ctx, 3, addrnd));

  Bytes s1(a.size()), s2(a.size());
  std::size_t l1 = 0, l2 = 0;
  ASSERT_EQ(VESK_SLHDSA_sign(handle_, s1.data(), &l1, msg, 4, sk_.data()), VESK_SLHDSA_SUCCESS);
  ASSERT_EQ(VESK_SLHDSA_sign(handle_, s2.data(), &l2, msg, 4, sk_.data()), VESK_SLHDSA_SUCCESS);
  EXPECT_NE(s1, s2) << "fresh additional randomness per signature";
  // Both signatures must verify although they differ, since the randomness changes the bytes but
  // not the validity.
  EXPECT_EQ(VESK_SLHDSA_verify(handle_, msg, 4, s1.data(), l1, pk_.data()), VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_verify(handle_, msg, 4, s2.data(), l2, pk_.data()), VESK_SLHDSA_SUCCESS);
}

// Signing into the buffer that holds the message or the context gives a valid signature.
TEST_F(FrontDoor, SignatureBufferOverlapsMessageOrContext) {
  const Bytes msg = {'i', 'n', ' ', 'p', 'l', 'a', 'c', 'e'}, ctx = {4, 5, 6};
  // Made from separate buffers before any overlap, as the reference for the in-place run.
  const Bytes expected = sign_ex(msg.data(), msg.size(), ctx.data(), ctx.size(), nullptr);
  std::size_t len = 0;
  Bytes over_msg(handle_->signature_bytes);
  // The message occupies the first 8 bytes of the output, where an SLH-DSA signature begins with
  // its randomiser. The message is hashed again after that value is known, so writing it straight
  // to the buffer would spoil the message.
  std::memcpy(over_msg.data(), msg.data(), msg.size());
  ASSERT_EQ(VESK_SLHDSA_sign_ex(handle_, over_msg.data(), &len, over_msg.data(), msg.size(), ctx.data(),
                                ctx.size(), nullptr, sk_.data()),
            VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(over_msg, expected);
  Bytes over_ctx(handle_->signature_bytes);
  std::memcpy(over_ctx.data(), ctx.data(), ctx.size());
  // This form takes no addrnd, so the result is verified and not compared with the reference.
  // Verification uses the original ctx, because the copy inside over_ctx has been overwritten by
  // the signature.
  ASSERT_EQ(VESK_SLHDSA_sign_with_ctx_str(handle_, over_ctx.data(), &len, msg.data(), msg.size(),
                                          over_ctx.data(), ctx.size(), sk_.data()),
            VESK_SLHDSA_SUCCESS);
  EXPECT_EQ(VESK_SLHDSA_verify_with_ctx_str(handle_, msg.data(), msg.size(), over_ctx.data(), len, ctx.data(),
                                            ctx.size(), pk_.data()),
            VESK_SLHDSA_SUCCESS);
}

TEST_F(FrontDoor, KeypairInternalMatchesEngine) {
  std::uint8_t seeds[48];
  for (int i = 0; i < 48; ++i) {
    // The values run from 0 to 3 * 47 = 141 without repeating, so the three 16-byte seeds differ
    // and swapping two of them would change the keys.
    seeds[i] = static_cast<std::uint8_t>(3 * i);
  }
  Bytes pk(32), sk(64), pk2(32), sk2(64);
  ASSERT_EQ(VESK_SLHDSA_keypair_internal(handle_, pk.data(), sk.data(), seeds, seeds + 16, seeds + 32),
            VESK_SLHDSA_SUCCESS);
  // Mind the order: the engine takes the secret key first and the public key second, the reverse
  // of the front door.
  slh_keygen_internal(sk2.data(), pk2.data(), seeds, seeds + 16, seeds + 32, &slh_dsa_sha2_128f);
  EXPECT_EQ(pk, pk2);
  EXPECT_EQ(sk, sk2);
}

// The per-set functions of every fast set, and keys shared between them and a handle.
TEST(PerSet, FastSetsInterchangeWithHandles) {
  using Keypair = int32_t (*)(uint8_t *, uint8_t *);
  using Sign = int32_t (*)(uint8_t *, size_t *, const uint8_t *, size_t, const uint8_t *);
  using Verify = int32_t (*)(const uint8_t *, size_t, const uint8_t *, size_t, const uint8_t *);
  struct Fns {
    const char *name;
    Keypair keypair;
    Sign sign;
    Verify verify;
  };
  // Only the f sets are here, as signing with the s sets is much slower; the slow suite has a
  // matching table for those.
  const Fns table[] = {
      {"SLH-DSA-SHA2-128f", VESK_SLHDSA_SHA2_128f_keypair, VESK_SLHDSA_SHA2_128f_sign,
       VESK_SLHDSA_SHA2_128f_verify},
      {"SLH-DSA-SHA2-192f", VESK_SLHDSA_SHA2_192f_keypair, VESK_SLHDSA_SHA2_192f_sign,
       VESK_SLHDSA_SHA2_192f_verify},
      {"SLH-DSA-SHA2-256f", VESK_SLHDSA_SHA2_256f_keypair, VESK_SLHDSA_SHA2_256f_sign,
       VESK_SLHDSA_SHA2_256f_verify},
      {"SLH-DSA-SHAKE-128f", VESK_SLHDSA_SHAKE_128f_keypair, VESK_SLHDSA_SHAKE_128f_sign,
       VESK_SLHDSA_SHAKE_128f_verify},
      {"SLH-DSA-SHAKE-192f", VESK_SLHDSA_SHAKE_192f_keypair, VESK_SLHDSA_SHAKE_192f_sign,
       VESK_SLHDSA_SHAKE_192f_verify},
      {"SLH-DSA-SHAKE-256f", VESK_SLHDSA_SHAKE_256f_keypair, VESK_SLHDSA_SHAKE_256f_sign,
       VESK_SLHDSA_SHAKE_256f_verify},
  };
  const std::uint8_t msg[5] = {'h', 'e', 'l', 'l', 'o'};
  for (const Fns &f : table) {
    SCOPED_TRACE(f.name);
    VESK_SLHDSA *h = VESK_SLHDSA_new(f.name);
    ASSERT_NE(h, nullptr);
    // Two signature buffers are needed: sig keeps the signature made under the first key pair,
    // while pk and sk are later overwritten by the second.
    Bytes pk(h->public_key_bytes), sk(h->secret_key_bytes), sig(h->signature_bytes), sig2(h->signature_bytes);
    std::size_t len = 0;
    // Per-set keys, handle signature, per-set verification.
    ASSERT_EQ(f.keypair(pk.data(), sk.data()), VESK_SLHDSA_SUCCESS);
    ASSERT_EQ(VESK_SLHDSA_sign(h, sig.data(), &len, msg, 5, sk.data()), VESK_SLHDSA_SUCCESS);
    EXPECT_EQ(f.verify(msg, 5, sig.data(), len, pk.data()), VESK_SLHDSA_SUCCESS);
    // Handle keys, per-set signature, handle verification.
    ASSERT_EQ(h->keypair(pk.data(), sk.data()), VESK_SLHDSA_SUCCESS);
    ASSERT_EQ(f.sign(sig2.data(), &len, msg, 5, sk.data()), VESK_SLHDSA_SUCCESS);
    EXPECT_EQ(len, sig2.size());
    EXPECT_EQ(VESK_SLHDSA_verify(h, msg, 5, sig2.data(), len, pk.data()), VESK_SLHDSA_SUCCESS);
    // At this point pk belongs to the second key pair and sig to the first. The length is right,
    // so the refusal comes from the content.
    EXPECT_EQ(f.verify(msg, 5, sig.data(), len, pk.data()), VESK_SLHDSA_ERROR_VERIFICATION) << "other key";
    // One flipped bit is enough. The randomiser takes at most the first 32 bytes in these sets, so
    // byte 100 lies in the FORS part that follows it.
    sig2[100] ^= 1;
    EXPECT_EQ(f.verify(msg, 5, sig2.data(), len, pk.data()), VESK_SLHDSA_ERROR_VERIFICATION);
    VESK_SLHDSA_free(h);
  }
}

}  // namespace
