// The SLH-DSA engine below the vectors: parameter records, the hash slots of both
// instantiations, WOTS+ digits, XMSS nodes, tamper and length handling, digest splitting, the
// random-source key generation, message framing, contexts and pre-hash names.
#include <gtest/gtest.h>

#include <cstring>

#include "slhdsa/engine/address.h"
#include "slhdsa/engine/tree.h"
#include "tests/slhdsa/slhdsa_cases.h"

namespace vesk::test::slh {
namespace {

// Keys of a set from fixed seeds 0x01.., 0x41.., 0x81...
struct Keys {
  Bytes sk, pk;
  // The sizes are 4n bytes for sk and 2n for pk, the layout the record test below checks.
  explicit Keys(const slh_param *prm) : sk(slh_sk_sz(prm)), pk(slh_pk_sz(prm)) {
    Bytes seeds(3 * prm->n);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
      // One count runs through all three seeds, so for n = 16 they begin at 0x01, 0x11 and 0x21.
      // The longest run is 96 bytes, so no value wraps.
      seeds[i] = static_cast<std::uint8_t>(i + 1);
    }
    EXPECT_EQ(slh_keygen_internal(sk.data(), pk.data(), seeds.data(), seeds.data() + prm->n,
                                  seeds.data() + 2 * prm->n, prm),
              0);
  }
};

// Without addrnd the signature is deterministic, which lets tests compare whole signatures byte
// for byte.
Bytes sign_pure(const slh_param *prm, const Keys &keys, const Bytes &msg, const Bytes &ctx,
                const std::uint8_t *addrnd = nullptr) {
  Bytes sig(slh_sig_sz(prm));
  EXPECT_EQ(slh_sign(sig.data(), ptr_or_null(msg), msg.size(), ptr_or_null(ctx), ctx.size(), keys.sk.data(),
                     addrnd, prm),
            sig.size());
  return sig;
}

// Passes on the raw result, 1 or 0, so callers can test refusals as well as acceptance.
int verify_pure(const slh_param *prm, const Keys &keys, const Bytes &msg, const Bytes &sig,
                const Bytes &ctx) {
  return slh_verify(ptr_or_null(msg), msg.size(), sig.data(), sig.size(), ptr_or_null(ctx), ctx.size(),
                    keys.pk.data(), prm);
}

TEST(Records, HoldTheirTableRows) {
  struct Row {
    const slh_param *prm;
    const char *name;
    // The last two columns follow from the others. For 128s, m is 21 bytes for k * a = 168 bits, 7
    // for the 54 tree bits and 2 for the 9 leaf bits, 30 in all. The signature is R, k * (a + 1)
    // FORS nodes, d WOTS+ signatures of 35 values and h path nodes: (1 + 182 + 245 + 63) * 16 =
    // 7856.
    std::uint32_t n, h, d, hp, a, k, m, sig;
  };
  const Row rows[] = {
      {&slh_dsa_sha2_128s, "SLH-DSA-SHA2-128s", 16, 63, 7, 9, 12, 14, 30, 7856},
      {&slh_dsa_sha2_128f, "SLH-DSA-SHA2-128f", 16, 66, 22, 3, 6, 33, 34, 17088},
      {&slh_dsa_sha2_192s, "SLH-DSA-SHA2-192s", 24, 63, 7, 9, 14, 17, 39, 16224},
      {&slh_dsa_sha2_192f, "SLH-DSA-SHA2-192f", 24, 66, 22, 3, 8, 33, 42, 35664},
      {&slh_dsa_sha2_256s, "SLH-DSA-SHA2-256s", 32, 64, 8, 8, 14, 22, 47, 29792},
      {&slh_dsa_sha2_256f, "SLH-DSA-SHA2-256f", 32, 68, 17, 4, 9, 35, 49, 49856},
      {&slh_dsa_shake_128s, "SLH-DSA-SHAKE-128s", 16, 63, 7, 9, 12, 14, 30, 7856},
      {&slh_dsa_shake_128f, "SLH-DSA-SHAKE-128f", 16, 66, 22, 3, 6, 33, 34, 17088},
      {&slh_dsa_shake_192s, "SLH-DSA-SHAKE-192s", 24, 63, 7, 9, 14, 17, 39, 16224},
      {&slh_dsa_shake_192f, "SLH-DSA-SHAKE-192f", 24, 66, 22, 3, 8, 33, 42, 35664},
      {&slh_dsa_shake_256s, "SLH-DSA-SHAKE-256s", 32, 64, 8, 8, 14, 22, 47, 29792},
      {&slh_dsa_shake_256f, "SLH-DSA-SHAKE-256f", 32, 68, 17, 4, 9, 35, 49, 49856},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_STREQ(slh_alg_id(r.prm), r.name);
    EXPECT_EQ(r.prm->n, r.n);
    EXPECT_EQ(r.prm->h, r.h);
    EXPECT_EQ(r.prm->d, r.d);
    EXPECT_EQ(r.prm->hp, r.hp);
    EXPECT_EQ(r.prm->a, r.a);
    EXPECT_EQ(r.prm->k, r.k);
    EXPECT_EQ(r.prm->lg_w, 4u);
    EXPECT_EQ(r.prm->m, r.m);
    EXPECT_EQ(slh_sig_sz(r.prm), r.sig);
    // The public key is PK.seed and PK.root; the secret key puts SK.seed and SK.prf in front of
    // those two.
    EXPECT_EQ(slh_pk_sz(r.prm), 2 * r.n);
    EXPECT_EQ(slh_sk_sz(r.prm), 4 * r.n);
    const bool shake = std::strstr(r.name, "SHAKE") != nullptr;
    // Comparing the function pointers catches a record wired to the other hash family. The SHA2
    // sets use SHA-256 for F and the chain at every n.
    EXPECT_EQ(r.prm->chain, shake ? shake_chain : sha2_256_chain);
    EXPECT_EQ(r.prm->f, shake ? shake_f : sha2_256_f);
    if (!shake) {
      // H is where the SHA2 sets part: SHA-256 for n = 16, SHA-512 for n = 24 and 32.
      EXPECT_EQ(r.prm->h_op, r.n == 16 ? sha2_256_h : sha2_512_h);
    }
  }
}

// Calls the hash functions of a record directly, on a prepared slh_var whose address the tests
// then adjust field by field.
class Slots : public testing::TestWithParam<SetCase> {
 protected:
  void SetUp() override {
    prm = GetParam().prm;
    // The slots need key bytes, not a valid key pair (whose root costs a whole XMSS tree).
    for (std::size_t i = 0; i < sizeof sk; ++i) {
      // The product is cut to its low byte, giving 0x03, 0x5E, 0xB9 and so on, so neighbouring key
      // parts differ.
      sk[i] = static_cast<std::uint8_t>(0x5B * i + 3);
    }
    // This has to come before the address setters, which write through var.adrs. The public key
    // may be null because the secret key contains its two parts.
    prm->mk_var(&var, nullptr, sk, prm);
    slhdsa::clear_address(var.adrs);
    slhdsa::set_layer(var.adrs, 3);
    // The value needs more than 32 bits, so the upper part of the tree field is in use too.
    slhdsa::set_tree(var.adrs, 0x0123456789ULL);
    slhdsa::set_key_pair(var.adrs, 5);
    slhdsa::set_chain(var.adrs, 7);
  }
  const slh_param *prm = nullptr;
  // Room for the largest secret key, 4 * 32 bytes; smaller sets read only the front.
  std::uint8_t sk[128];
  slh_var var{};
};

// The fused chain equals single applications of F with hash addresses start, start + 1, ...
TEST_P(Slots, ChainEqualsRepeatedF) {
  const std::size_t n = prm->n;
  std::uint8_t in[32] = {}, expected[32] = {}, out[32] = {};
  for (std::size_t i = 0; i < n; ++i) {
    in[i] = static_cast<std::uint8_t>(0xA0 + i);
  }
  // The last two arguments are the start position and the number of steps.
  prm->chain(&var, out, in, 4, 0);
  EXPECT_EQ(0, std::memcmp(out, in, n)) << "zero steps copy the input";
  // From start 4, 11 steps use hash addresses 4 to 14 and end at position 15, the top of a chain
  // for 4-bit digits.
  for (std::uint32_t steps : {1u, 2u, 11u}) {
    std::memcpy(expected, in, n);
    for (std::uint32_t s = 0; s < steps; ++s) {
      // F takes its hash address from var, so it must be set before each application; the fused
      // chain gets its start as an argument instead.
      slhdsa::set_hash(var.adrs, 4 + s);
      prm->f(&var, expected, expected);
    }
    // The previous round left its result in out, so the input is restored before the in-place
    // call.
    std::memcpy(out, in, n);
    prm->chain(&var, out, out, 4, steps);  // in place
    EXPECT_EQ(to_hex(out, n), to_hex(expected, n)) << steps << " steps";
  }
}

// wots_chain and fors_hash are PRF at the secret address followed by the chain or by F.
TEST_P(Slots, FusedOperationsMatchTheirParts) {
  const std::size_t n = prm->n;
  std::uint8_t fused[32], expected[32];
  // The fused call runs first and must choose the address types itself; the separate steps below
  // set each type by hand.
  prm->wots_chain(&var, fused, 6);
  slhdsa::set_type(var.adrs, slhdsa::kWotsPrf);
  // The secret value belongs to the chain as a whole, so PRF runs at hash address 0. The six chain
  // steps then start from 0 as well.
  slhdsa::set_hash(var.adrs, 0);
  prm->prf(&var, expected);
  slhdsa::set_type(var.adrs, slhdsa::kWotsHash);
  prm->chain(&var, expected, expected, 0, 6);
  EXPECT_EQ(to_hex(fused, n), to_hex(expected, n));

  // fors_hash finds its leaf through this index, and the separate PRF and F calls below use the
  // same one.
  slhdsa::set_tree_index(var.adrs, 77);
  prm->fors_hash(&var, fused, 1);
  slhdsa::set_type(var.adrs, slhdsa::kForsPrf);
  // In the FIPS 205 address layout the tree height takes the word of the chain address, so the
  // chain number 7 from SetUp has to give way to height 0.
  slhdsa::set_tree_height(var.adrs, 0);
  prm->prf(&var, expected);
  std::uint8_t secret[32];
  // F overwrites expected in place, so the secret value is kept aside for the mode 0 comparison.
  std::memcpy(secret, expected, n);
  slhdsa::set_type(var.adrs, slhdsa::kForsTree);
  prm->f(&var, expected, expected);
  EXPECT_EQ(to_hex(fused, n), to_hex(expected, n));
  prm->fors_hash(&var, fused, 0);
  EXPECT_EQ(to_hex(fused, n), to_hex(secret, n)) << "mode 0 gives the secret value";
}

// With a context length of 0 the two framing bytes 0x00 0x00 are still hashed; with 256 the
// message is taken as already framed. H_msg writes exactly m bytes.
TEST_P(Slots, MessageFraming) {
  const std::size_t n = prm->n, m = prm->m;
  const std::uint8_t r[32] = {9, 8, 7};
  const Bytes msg = {0x61, 0x62, 0x63};
  Bytes framed = {0x00, 0x00};
  framed.insert(framed.end(), msg.begin(), msg.end());
  // 64 bytes exceed the largest m, 49, which leaves a tail in a to show any write past the end.
  std::uint8_t a[64], b[64];
  std::memset(a, 0xEE, sizeof a);
  prm->h_msg(&var, a, r, msg.data(), msg.size(), nullptr, 0);
  // 256 can't be a real context length, since the length is framed in one byte, so it is free to
  // mark input that already carries its frame.
  prm->h_msg(&var, b, r, framed.data(), framed.size(), nullptr, 256);
  EXPECT_EQ(to_hex(a, m), to_hex(b, m));
  for (std::size_t i = m; i < sizeof a; ++i) {
    ASSERT_EQ(a[i], 0xEE) << "h_msg wrote past m = " << m;
  }
  // The counter-check: the same message taken as already framed lacks the two zero bytes and must
  // give another digest.
  prm->h_msg(&var, b, r, msg.data(), msg.size(), nullptr, 256);
  EXPECT_NE(to_hex(a, m), to_hex(b, m));

  // PRF_msg follows the same framing rule but yields n bytes, so only n are compared.
  prm->prf_msg(&var, a, r, msg.data(), msg.size(), nullptr, 0);
  prm->prf_msg(&var, b, r, framed.data(), framed.size(), nullptr, 256);
  EXPECT_EQ(to_hex(a, n), to_hex(b, n));
  const std::uint8_t ctx[2] = {0x10, 0x20};
  // The frame is 0x00, the context length 2, then the two context bytes, all ahead of the message.
  Bytes with_ctx = {0x00, 0x02, 0x10, 0x20};
  with_ctx.insert(with_ctx.end(), msg.begin(), msg.end());
  prm->prf_msg(&var, a, r, msg.data(), msg.size(), ctx, sizeof ctx);
  prm->prf_msg(&var, b, r, with_ctx.data(), with_ctx.size(), nullptr, 256);
  EXPECT_EQ(to_hex(a, n), to_hex(b, n));
}

// Single-bit flips in R, the FORS secret values and authentication paths, and the WOTS+
// signatures and authentication paths of the first and last layers are all rejected, as are
// signatures one byte short or long.
TEST_P(Slots, TamperedSignaturesAreRejected) {
  // The signature comes from a stored test block, so this test verifies many times but never
  // signs.
  const auto &file = blocks(cross_sign_file(GetParam()));
  const Block &b = file[first_pure(file)];
  const Bytes pk = public_key_of(b.bytes("priv")), msg = b.bytes("msg"), ctx = b.bytes("context");
  Bytes sig = b.bytes("sig");
  ASSERT_EQ(sig.size(), slh_sig_sz(prm));
  auto verify = [&](const Bytes &s) {
    return slh_verify(ptr_or_null(msg), msg.size(), s.data(), s.size(), ptr_or_null(ctx), ctx.size(),
                      pk.data(), prm);
  };
  // The untouched signature must pass first, or the refusals below would prove nothing.
  ASSERT_EQ(verify(sig), 1);
  const std::size_t n = prm->n;
  // Offset where the hypertree part begins. For SHA2-128f it is 16 + 33 * 7 * 16 = 3712; 22 layers
  // of (35 + 3) * 16 = 608 bytes then end at 17088, the full size.
  const std::size_t fors = n + slhdsa::fors_signature_bytes(*prm);
  const std::size_t xmss = slhdsa::xmss_signature_bytes(*prm);
  const std::size_t len = slhdsa::wots_len(*prm);
  const std::size_t offsets[] = {0,                               // R
                                 n,                               // first FORS secret value
                                 n + n + 3,                       // FORS authentication node
                                 fors - 1,                        // last FORS node
                                 fors,                            // first WOTS+ chain, layer 0
                                 fors + (len - 1) * n,            // checksum chain, layer 0
                                 fors + len * n,                  // authentication path, layer 0
                                 fors + (prm->d - 1) * xmss + 5,  // WOTS+ of the top layer
                                 sig.size() - 1};                 // last authentication node
  for (std::size_t off : offsets) {
    for (int bit : {0, 7}) {
      sig[off] ^= static_cast<std::uint8_t>(1 << bit);
      EXPECT_EQ(verify(sig), 0) << "bit " << bit << " of byte " << off;
      // Flipping the same bit again restores the byte, so each case has a single error and sig is
      // valid again for the length checks.
      sig[off] ^= static_cast<std::uint8_t>(1 << bit);
    }
  }
  // The first bytes still form a valid signature, so only a check of the exact length can refuse
  // this.
  Bytes longer = sig;
  longer.push_back(0);
  EXPECT_EQ(verify(longer), 0);
  EXPECT_EQ(verify(Bytes(sig.begin(), sig.end() - 1)), 0);
  EXPECT_EQ(slh_verify_internal(msg.data(), msg.size(), longer.data(), longer.size(), pk.data(), prm), 0);
  EXPECT_EQ(hash_slh_verify(msg.data(), msg.size(), longer.data(), sig.size() - 1, nullptr, 0, "SHA2-256",
                            pk.data(), prm),
            0);
}

INSTANTIATE_TEST_SUITE_P(AllSets, Slots, testing::ValuesIn(all_sets()), set_name);

TEST(Sha2Prefix, NoSha512StateForCategoryOne) {
  Keys keys(&slh_dsa_sha2_128f);
  slh_var var;
  // The fill pattern shows which fields sha2_mk_var leaves alone: for n = 16 the SHA-512 state
  // must keep all its 0xAB bytes.
  std::memset(&var, 0xAB, sizeof var);
  sha2_mk_var(&var, nullptr, keys.sk.data(), &slh_dsa_sha2_128f);
  const auto *p = reinterpret_cast<const std::uint8_t *>(&var.sha512_prefix);
  for (std::size_t i = 0; i < sizeof var.sha512_prefix; ++i) {
    ASSERT_EQ(p[i], 0xAB) << i;
  }
  // The address pointer refers to a buffer inside the same struct, so a plain copy of an slh_var
  // would still point into the original.
  EXPECT_EQ(var.adrs, var.adrs_buf);
  // Only the secret key was passed, so this root was read from its last n bytes.
  EXPECT_EQ(0, std::memcmp(var.pk_root, keys.pk.data() + 16, 16));
  // A public key alone loads PK.seed and PK.root.
  slh_var pub;
  sha2_mk_var(&pub, keys.pk.data(), nullptr, &slh_dsa_sha2_128f);
  EXPECT_EQ(0, std::memcmp(pub.pk_seed, keys.pk.data(), 16));
  EXPECT_EQ(0, std::memcmp(pub.pk_root, keys.pk.data() + 16, 16));
  // The SHA-256 prefix depends on PK.seed, so it must be the same whichever key supplied it.
  EXPECT_EQ(0, std::memcmp(&pub.sha256_prefix, &var.sha256_prefix, sizeof pub.sha256_prefix));
}

TEST(Wots, ChecksumOfZeroMessage) {
  for (const slh_param *prm : {&slh_dsa_sha2_128f, &slh_dsa_shake_192s, &slh_dsa_sha2_256f}) {
    // Each message byte gives two 4-bit digits.
    const std::uint32_t len1 = 2 * prm->n;
    const std::uint8_t zeros[32] = {};
    std::uint32_t digits[slhdsa::kMaxLen];
    slhdsa::wots_csum(digits, zeros, *prm);
    for (std::uint32_t i = 0; i < len1; ++i) {
      ASSERT_EQ(digits[i], 0u);
    }
    // Every zero digit adds 15. For n = 16 the sum is 32 * 15 = 480 = 0x1E0, giving the digits 1,
    // 14 and 0; for n = 32 it is 960 = 0x3C0, giving 3, 12 and 0.
    const std::uint32_t csum = len1 * 15;  // as three 4-bit digits
    EXPECT_EQ(digits[len1], (csum >> 8) & 15);
    EXPECT_EQ(digits[len1 + 1], (csum >> 4) & 15);
    EXPECT_EQ(digits[len1 + 2], csum & 15);
  }
  std::uint32_t digits[slhdsa::kMaxLen];
  // The fifteen 0xFF bytes give 30 digits of 15, which add nothing to the checksum, so only the
  // last byte counts.
  const std::uint8_t ones[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x12};
  slhdsa::wots_csum(digits, ones, slh_dsa_sha2_128f);
  // The high half of a byte comes first: 0x12 gives 1, then 2.
  EXPECT_EQ(digits[30], 1u);
  EXPECT_EQ(digits[31], 2u);
  // csum = (15 - 1) + (15 - 2) = 27 = 0x01B
  EXPECT_EQ(digits[32], 0u);
  EXPECT_EQ(digits[33], 1u);
  EXPECT_EQ(digits[34], 11u);
}

// A node of height 1 is H over its two leaves (height 0) at the TREE address of height 1; the
// root of the top tree is PK.root.
TEST(Xmss, NodesComposeAndTopRootIsPublicKey) {
  for (const slh_param *prm : {&slh_dsa_sha2_128f, &slh_dsa_shake_256f}) {
    Keys keys(prm);
    const std::size_t n = prm->n;
    slh_var var;
    prm->mk_var(&var, nullptr, keys.sk.data(), prm);
    slhdsa::clear_address(var.adrs);
    // The top layer has a single tree, so the tree address stays at the zero that clear_address
    // left.
    slhdsa::set_layer(var.adrs, prm->d - 1);
    std::uint8_t root[32], left[32], right[32], parent[32], expected[32];
    // The arguments after the output are the node index and its height; index 0 at height hp is
    // the root.
    slhdsa::xmss_node(&var, root, 0, prm->hp);
    EXPECT_EQ(to_hex(root, n), to_hex(keys.pk.data() + n, n));
    // Leaves 2 and 3 are the children of node 1 at height 1. Using a pair other than 0 and 1 keeps
    // the index from being zero throughout.
    slhdsa::xmss_node(&var, left, 2, 0);
    slhdsa::xmss_node(&var, right, 3, 0);
    slhdsa::xmss_node(&var, parent, 1, 1);
    // The xmss_node calls changed the address, so it is rebuilt for H. The type goes first because
    // setting it clears the fields that the next two lines fill.
    slhdsa::set_type_and_clear(var.adrs, slhdsa::kTree);
    slhdsa::set_tree_height(var.adrs, 1);
    slhdsa::set_tree_index(var.adrs, 1);
    prm->h_op(&var, expected, left, right);
    EXPECT_EQ(to_hex(parent, n), to_hex(expected, n));
  }
}

// Bits of the tree and leaf index bytes above h - h' and h' are ignored; with h - h' = 64 (256f)
// all 64 bits count.
TEST(Hypertree, DigestBitsBeyondIndexWidths) {
  // Builds a fresh slh_var for each call so no address state carries over between the signatures
  // compared.
  auto sign_digest = [](const slh_param *prm, const Keys &keys, const std::uint8_t *digest) {
    slh_var var;
    prm->mk_var(&var, nullptr, keys.sk.data(), prm);
    // R is not part of what sign_digest writes, hence n bytes less than a full signature.
    Bytes sig(slh_sig_sz(prm) - prm->n);
    EXPECT_EQ(slhdsa::sign_digest(&var, sig.data(), digest), sig.size());
    return sig;
  };
  {
    const slh_param *prm = &slh_dsa_sha2_128f;  // 63 tree bits in 8 bytes, 3 leaf bits in 1 byte
    Keys keys(prm);
    std::uint8_t digest[64] = {};
    for (std::uint32_t i = 0; i < prm->m; ++i) {
      digest[i] = static_cast<std::uint8_t>(0x35 * i + 1);
    }
    // For 128f the FORS part takes 33 * 6 = 198 bits, so 25 bytes; the tree index starts at byte
    // 25 and the leaf index at 33, the last of the 34.
    const std::size_t tree_at = slhdsa::md_bytes(*prm), leaf_at = tree_at + 8;
    // Start with the unused bits clear: the top one of the big-endian tree index and the upper
    // five of the leaf byte.
    digest[tree_at] &= 0x7F;
    digest[leaf_at] &= 0x07;
    const Bytes base = sign_digest(prm, keys, digest);
    // Setting those same bits must select the same tree and leaf, and so give the same signature.
    digest[tree_at] |= 0x80;
    digest[leaf_at] |= 0xF8;
    EXPECT_EQ(to_hex(sign_digest(prm, keys, digest)), to_hex(base));
  }
  {
    const slh_param *prm = &slh_dsa_shake_256f;
    Keys keys(prm);
    std::uint8_t digest[64] = {};
    // With k * a = 35 * 9 = 315 bits the FORS part fills 40 bytes. Here h - h' is 68 - 4 = 64, a
    // width at which shifting a 64-bit one to build a mask would be undefined.
    const std::size_t tree_at = slhdsa::md_bytes(*prm);
    const Bytes base = sign_digest(prm, keys, digest);
    digest[tree_at] = 0x80;  // the top bit of the 64-bit tree index
    EXPECT_NE(to_hex(sign_digest(prm, keys, digest)), to_hex(base));
  }
}

TEST(KeyGeneration, RandomSourceFeedsTheSeeds) {
  // Static storage lets the lambda below use the bytes without a capture, so it still converts to
  // a plain function pointer.
  static Bytes g_bytes;
  g_bytes.clear();
  for (int i = 0; i < 96; ++i) {
    // 96 bytes cover three seeds of up to 32, and no two of them are equal, so swapped or shifted
    // seeds would change the keys.
    g_bytes.push_back(static_cast<std::uint8_t>(0xC0 ^ i));
  }
  auto fixed = [](std::uint8_t *buf, std::int32_t len) -> int {
    // Every call copies from the start, so the match below also needs the three seeds to come from
    // one draw of 3n bytes; separate draws would repeat the first seed.
    std::memcpy(buf, g_bytes.data(), static_cast<std::size_t>(len));
    return 0;
  };
  for (const slh_param *prm : {&slh_dsa_sha2_128f, &slh_dsa_shake_192f}) {
    const std::size_t n = prm->n;
    Bytes sk(slh_sk_sz(prm)), pk(slh_pk_sz(prm)), sk2(sk.size()), pk2(pk.size());
    ASSERT_EQ(slh_keygen(sk.data(), pk.data(), fixed, prm), 0);
    ASSERT_EQ(slh_keygen_internal(sk2.data(), pk2.data(), g_bytes.data(), g_bytes.data() + n,
                                  g_bytes.data() + 2 * n, prm),
              0);
    EXPECT_EQ(to_hex(sk), to_hex(sk2));
    EXPECT_EQ(to_hex(pk), to_hex(pk2));
  }
  auto failing = [](std::uint8_t *buf, std::int32_t len) -> int {
    // The source fills the buffer before it fails, so seed bytes used despite the error would show
    // up in the keys.
    std::memset(buf, 0x5A, static_cast<std::size_t>(len));
    return -7;
  };
  Bytes sk(64, 0), pk(32, 0);
  // The error code of the source is returned unchanged.
  EXPECT_EQ(slh_keygen(sk.data(), pk.data(), failing, &slh_dsa_sha2_128f), -7);
  EXPECT_EQ(to_hex(sk), std::string(128, '0')) << "a failed draw leaves no partial key";
  EXPECT_EQ(to_hex(pk), std::string(64, '0'));
}

class Signing : public testing::TestWithParam<const slh_param *> {};

TEST_P(Signing, RandomisationAndFraming) {
  const slh_param *prm = GetParam();
  const std::size_t n = prm->n;
  Keys keys(prm);
  const Bytes msg = {1, 2, 3, 4, 5};
  const Bytes sig = sign_pure(prm, keys, msg, {});
  EXPECT_EQ(to_hex(sign_pure(prm, keys, msg, {})), to_hex(sig)) << "deterministic without addrnd";
  EXPECT_EQ(verify_pure(prm, keys, msg, sig, {}), 1);

  std::uint8_t addrnd[32];
  std::memset(addrnd, 0x33, sizeof addrnd);
  const Bytes hedged = sign_pure(prm, keys, msg, {}, addrnd);
  // R is the first n bytes of a signature, so comparing just those shows that addrnd reached
  // PRF_msg.
  EXPECT_NE(to_hex(hedged.data(), n), to_hex(sig.data(), n)) << "addrnd changes R";
  EXPECT_EQ(verify_pure(prm, keys, msg, hedged, {}), 1);

  // The empty context still frames the message: slh_sign = slh_sign_internal(0x00 0x00 || msg).
  Bytes framed = {0x00, 0x00};
  framed.insert(framed.end(), msg.begin(), msg.end());
  Bytes internal(slh_sig_sz(prm));
  ASSERT_EQ(slh_sign_internal(internal.data(), framed.data(), framed.size(), keys.sk.data(), nullptr, prm),
            internal.size());
  EXPECT_EQ(to_hex(internal), to_hex(sig));
  EXPECT_EQ(slh_verify_internal(framed.data(), framed.size(), sig.data(), sig.size(), keys.pk.data(), prm),
            1);
  // The bare message must be refused, which shows that the two framing bytes are part of what was
  // signed.
  EXPECT_EQ(slh_verify_internal(msg.data(), msg.size(), sig.data(), sig.size(), keys.pk.data(), prm), 0);
}

TEST_P(Signing, ContextLengths) {
  const slh_param *prm = GetParam();
  Keys keys(prm);
  const Bytes msg = {0x42};
  // 255 is the longest context the one-byte length can express; 256 is the first to be refused.
  const Bytes ctx255(255, 0x07), ctx256(256, 0x07);
  const Bytes sig = sign_pure(prm, keys, msg, ctx255);
  EXPECT_EQ(verify_pure(prm, keys, msg, sig, ctx255), 1);
  // The same bytes, one fewer: the context length is signed too.
  EXPECT_EQ(verify_pure(prm, keys, msg, sig, Bytes(254, 0x07)), 0) << "only the context it was made with";
  EXPECT_EQ(verify_pure(prm, keys, msg, sig, {}), 0);
  EXPECT_EQ(verify_pure(prm, keys, msg, sig, ctx256), 0);
  // The fill byte shows whether a refused call touched the buffer. The refusal has to come early,
  // because the hash slots read a context length of 256 as a message already framed.
  Bytes out(slh_sig_sz(prm), 0xCC);
  EXPECT_EQ(slh_sign(out.data(), msg.data(), msg.size(), ctx256.data(), 256, keys.sk.data(), nullptr, prm),
            0u);
  EXPECT_EQ(out, Bytes(out.size(), 0xCC)) << "nothing written";
  EXPECT_EQ(hash_slh_sign(out.data(), msg.data(), msg.size(), ctx256.data(), 256, "SHA2-256", keys.sk.data(),
                          nullptr, prm),
            0u);
  EXPECT_EQ(hash_slh_verify(msg.data(), msg.size(), sig.data(), sig.size(), ctx256.data(), 256, "SHA2-256",
                            keys.pk.data(), prm),
            0);
}

// hash_slh_sign("SHA2-256") signs 0x01 || ctx_len || ctx || OID || SHA-256(msg) internally;
// unknown names and other letter cases are refused.
TEST_P(Signing, PreHashFraming) {
  const slh_param *prm = GetParam();
  Keys keys(prm);
  const Bytes msg = {'a', 'b', 'c'}, ctx = {0xE4, 0x49};
  Bytes sig(slh_sig_sz(prm));
  ASSERT_EQ(hash_slh_sign(sig.data(), msg.data(), msg.size(), ctx.data(), ctx.size(), "SHA2-256",
                          keys.sk.data(), nullptr, prm),
            sig.size());
  // The first four bytes are the pre-hash marker 0x01, the context length 2 and the context; the
  // OID follows, then the 32-byte digest, 47 bytes in all.
  Bytes framed = {0x01, 0x02, 0xE4, 0x49, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
  std::uint8_t digest[32];
  sha2_256(digest, msg.data(), msg.size());
  framed.insert(framed.end(), digest, digest + 32);
  EXPECT_EQ(slh_verify_internal(framed.data(), framed.size(), sig.data(), sig.size(), keys.pk.data(), prm),
            1);
  Bytes internal(sig.size());
  // Both signatures are made without addrnd, so equal framing must give equal bytes, a stricter
  // test than verification.
  slh_sign_internal(internal.data(), framed.data(), framed.size(), keys.sk.data(), nullptr, prm);
  EXPECT_EQ(to_hex(internal), to_hex(sig));
  EXPECT_EQ(hash_slh_verify(msg.data(), msg.size(), sig.data(), sig.size(), ctx.data(), ctx.size(),
                            "SHA2-256", keys.pk.data(), prm),
            1);
  // Another hash name changes both the OID and the digest, so the signature no longer fits.
  EXPECT_EQ(hash_slh_verify(msg.data(), msg.size(), sig.data(), sig.size(), ctx.data(), ctx.size(),
                            "SHA2-384", keys.pk.data(), prm),
            0);
  // Near misses of real names: the match is exact in case, punctuation and trailing space.
  for (const char *bad : {"sha2-256", "SHA256", "SHA2-256 ", "", "SHAKE128"}) {
    Bytes out(sig.size(), 0);
    EXPECT_EQ(
        hash_slh_sign(out.data(), msg.data(), msg.size(), nullptr, 0, bad, keys.sk.data(), nullptr, prm), 0u)
        << bad;
    // The signature is good for this message and context under SHA2-256, so the refusal is due to
    // the name alone.
    EXPECT_EQ(hash_slh_verify(msg.data(), msg.size(), sig.data(), sig.size(), ctx.data(), ctx.size(), bad,
                              keys.pk.data(), prm),
              0)
        << bad;
  }
}

// The signature buffer may hold the message or the context being signed, where R goes (offset
// 0) or where the FORS signature begins (offset n): signing over them, pure and through the
// internal interface, gives the signature that separate buffers give.
TEST_P(Signing, SignatureBufferOverlapsMessageOrContext) {
  const slh_param *prm = GetParam();
  Keys keys(prm);
  const Bytes msg = {'o', 'v', 'e', 'r', 'l', 'a', 'p'}, ctx = {0xC0, 0x47, 0x3E};
  const Bytes expected = sign_pure(prm, keys, msg, ctx);
  // Signing hashes the message twice, first to derive R and then with R to get the digest. At
  // offset 0, writing R in between would destroy the input of the second hash; at offset n the
  // FORS output would, if written before the digest is complete.
  for (const std::size_t offset : {std::size_t{0}, std::size_t{prm->n}}) {
    Bytes over_msg(slh_sig_sz(prm), 0);
    std::memcpy(over_msg.data() + offset, msg.data(), msg.size());
    ASSERT_EQ(slh_sign(over_msg.data(), over_msg.data() + offset, msg.size(), ctx.data(), ctx.size(),
                       keys.sk.data(), nullptr, prm),
              expected.size());
    EXPECT_TRUE(over_msg == expected) << "sig over msg at " << offset;

    Bytes over_ctx(slh_sig_sz(prm), 0);
    // The context is framed into both hashes as well, so it needs the same care as the message.
    std::memcpy(over_ctx.data() + offset, ctx.data(), ctx.size());
    ASSERT_EQ(slh_sign(over_ctx.data(), msg.data(), msg.size(), over_ctx.data() + offset, ctx.size(),
                       keys.sk.data(), nullptr, prm),
              expected.size());
    EXPECT_TRUE(over_ctx == expected) << "sig over ctx at " << offset;
  }
  Bytes framed = {0x00, 0x00};
  framed.insert(framed.end(), msg.begin(), msg.end());
  Bytes internal(slh_sig_sz(prm)), in_place(slh_sig_sz(prm));
  ASSERT_EQ(slh_sign_internal(internal.data(), framed.data(), framed.size(), keys.sk.data(), nullptr, prm),
            internal.size());
  // The internal interface gets the frame as part of its message, so here the frame bytes
  // themselves lie where R will go.
  std::memcpy(in_place.data(), framed.data(), framed.size());
  ASSERT_EQ(slh_sign_internal(in_place.data(), in_place.data(), framed.size(), keys.sk.data(), nullptr, prm),
            in_place.size());
  EXPECT_TRUE(in_place == internal) << "sig over the framed message";
  // Framed with two zero bytes, the result is also the pure signature for an empty context.
  EXPECT_EQ(verify_pure(prm, keys, msg, in_place, {}), 1);
}

INSTANTIATE_TEST_SUITE_P(FastSets, Signing, testing::Values(&slh_dsa_sha2_128f, &slh_dsa_shake_128f),
                         [](const auto &info) {
                           // GoogleTest needs a unique alphanumeric name for each set; with one
                           // set per hash family, the family is enough.
                           return std::string(info.param == &slh_dsa_sha2_128f ? "sha2" : "shake");
                         });

}  // namespace
}  // namespace vesk::test::slh
