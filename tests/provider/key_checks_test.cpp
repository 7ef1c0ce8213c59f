// The provider's key handling against keys built to be wrong: mismatched halves, keys that pass
// the cheap checks but not the pair checks, refused parameter calls, duplicates by selection, the
// library's own ML-DSA layouts, and the reason codes and texts of the errors raised.
#include <gtest/gtest.h>
#include <openssl/core_dispatch.h>
#include <openssl/proverr.h>

#include <cstring>
#include <string>
#include <vector>

#include "provider/provider.h"
#include "tests/provider/provider_env.h"
#include "tests/support/vectors.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"

namespace vesk::test {
namespace {

// True when the error queue holds a provider error of the reason whose text contains `text`;
// the queue is cleared.
::testing::AssertionResult raised(int reason, const std::string &text) {
  std::string seen;
  bool found = false;
  const char *data = nullptr;
  int flags = 0;
  unsigned long e;
  while ((e = ERR_get_error_all(nullptr, nullptr, nullptr, &data, &flags)) != 0) {
    const std::string detail = (flags & ERR_TXT_STRING) != 0 && data != nullptr ? data : "";
    seen += std::to_string(ERR_GET_LIB(e)) + "/" + std::to_string(ERR_GET_REASON(e)) + " '" + detail + "'\n";
    if (ERR_GET_LIB(e) == ERR_LIB_PROV && ERR_GET_REASON(e) == reason &&
        detail.find(text) != std::string::npos) {
      found = true;
    }
  }
  if (found) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "no provider error " << reason << " '" << text << "'; queue:\n"
                                       << seen;
}

// A signature made with the key verifies with it (one-shot, through EVP_DigestSign).
bool signs_and_verifies(EVP_PKEY *key) {
  const Bytes msg(33, 0x5C);
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  std::size_t len = 0;
  Bytes sig;
  bool ok = md != nullptr &&
            EVP_DigestSignInit_ex(md, nullptr, nullptr, libctx(), nullptr, key, nullptr) == 1 &&
            EVP_DigestSign(md, nullptr, &len, msg.data(), msg.size()) == 1;
  if (ok) {
    sig.resize(len);
    ok = EVP_DigestSign(md, sig.data(), &len, msg.data(), msg.size()) == 1;
    sig.resize(len);
  }
  ok = ok && EVP_DigestVerifyInit_ex(md, nullptr, nullptr, libctx(), nullptr, key, nullptr) == 1 &&
       EVP_DigestVerify(md, sig.data(), sig.size(), msg.data(), msg.size()) == 1;
  EVP_MD_CTX_free(md);
  return ok;
}

// The three checks of a key, as EVP_PKEY_public_check, EVP_PKEY_private_check and
// EVP_PKEY_pairwise_check answer them (1 valid, else 0), and EVP_PKEY_check.
struct Checks {
  int pub, priv, pair, all;
};
Checks checks(EVP_PKEY *key) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  Checks c{EVP_PKEY_public_check(ctx.get()), EVP_PKEY_private_check(ctx.get()),
           EVP_PKEY_pairwise_check(ctx.get()), EVP_PKEY_check(ctx.get())};
  return c;
}
bool operator==(const Checks &a, const Checks &b) {
  return a.pub == b.pub && a.priv == b.priv && a.pair == b.pair && a.all == b.all;
}
std::ostream &operator<<(std::ostream &os, const Checks &c) {
  return os << "{pub " << c.pub << ", priv " << c.priv << ", pair " << c.pair << ", all " << c.all << "}";
}
constexpr Checks kValid{1, 1, 1, 1};

const char *const kMlDsaSets[] = {"ML-DSA-44", "ML-DSA-65", "ML-DSA-87"};

// ---- ML-DSA keys from their halves ----------------------------------------------------------------

// The private key of one key pair with the public key of another is refused; the expanded key
// alone gets its public key computed, signs and verifies, and writes a public-key file.
TEST(ProviderKeyChecks, MlDsaHalvesMustMatch) {
  for (const char *alg : kMlDsaSets) {
    SCOPED_TRACE(alg);
    Pkey a = generate(alg), b = generate(alg);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const Bytes priv = octets(a.get(), "priv"), pub = octets(a.get(), "pub");
    EXPECT_EQ(from_data(alg, EVP_PKEY_KEYPAIR, {{"priv", priv}, {"pub", octets(b.get(), "pub")}}), nullptr);
    EXPECT_TRUE(
        raised(PROV_R_INVALID_KEY, std::string("explicit ") + alg + " public key does not match private"));

    Pkey alone = from_data(alg, EVP_PKEY_KEYPAIR, {{"priv", priv}});
    ASSERT_NE(alone, nullptr) << ossl_errors();
    EXPECT_EQ(octets(alone.get(), "pub"), pub);
    EXPECT_TRUE(signs_and_verifies(alone.get())) << ossl_errors();
    const std::string spki = encode(alone.get(), EVP_PKEY_PUBLIC_KEY, "DER", "SubjectPublicKeyInfo");
    EXPECT_EQ(spki, encode(a.get(), EVP_PKEY_PUBLIC_KEY, "DER", "SubjectPublicKeyInfo"));
    EXPECT_NE(from_data(alg, EVP_PKEY_KEYPAIR, {{"priv", priv}, {"pub", pub}}), nullptr);
  }
}

// Expanded keys whose parts disagree are refused with the check that failed: tr (bytes 64-127),
// a coefficient of s1 out of range, t0 (the last bytes).
TEST(ProviderKeyChecks, MlDsaExpandedKeyPartsMustAgree) {
  for (const char *alg : kMlDsaSets) {
    SCOPED_TRACE(alg);
    Pkey key = generate(alg);
    ASSERT_NE(key, nullptr);
    const Bytes priv = octets(key.get(), "priv");
    const bool eta4 = std::string(alg) == "ML-DSA-65";
    struct Case {
      const char *what;
      std::size_t at;
      std::uint8_t value;  // xor mask, or the byte itself for the out-of-range coefficient
      bool set;
      const char *text;
    } cases[] = {
        {"tr", 64 + 7, 0x01, false, "does not hash to its tr"},
        // The first s1 field is 7 (3 bits, eta 2: -5) or 15 (4 bits, eta 4: -11).
        {"s1", 128, static_cast<std::uint8_t>(eta4 ? 0x0F : 0x07), true, "out of range"},
        {"t0", priv.size() - 1, 0x01, false, "t0 does not match"},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.what);
      Bytes bad = priv;
      bad[c.at] = c.set ? static_cast<std::uint8_t>((bad[c.at] & (eta4 ? 0xF0 : 0xF8)) | c.value)
                        : static_cast<std::uint8_t>(bad[c.at] ^ c.value);
      EXPECT_EQ(from_data(alg, EVP_PKEY_KEYPAIR, {{"priv", bad}}), nullptr);
      EXPECT_TRUE(raised(PROV_R_INVALID_KEY, c.text));
      // The library writes it; the decoder refuses it the same way.
      std::uint8_t der[8192];
      uint64_t der_len = sizeof(der);
      ASSERT_EQ(VESK_MLDSA_export_private_key_der_format(bad.data(), bad.size(), der, &der_len,
                                                         VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY),
                0);
      EXPECT_EQ(decode(std::string(reinterpret_cast<char *>(der), der_len), EVP_PKEY_KEYPAIR, "DER"),
                nullptr);
      EXPECT_TRUE(raised(PROV_R_INVALID_KEY, c.text));
    }
  }
}

// The library's layout of the expanded key followed by the public key decodes for every set;
// with another key pair's public key it is refused with an error of its own.
TEST(ProviderKeyChecks, MlDsaExpandedAndPublicLayoutDecodes) {
  for (const char *alg : kMlDsaSets) {
    SCOPED_TRACE(alg);
    Pkey key = generate(alg), other = generate(alg);
    ASSERT_NE(key, nullptr);
    const Bytes priv = octets(key.get(), "priv"), pub = octets(key.get(), "pub");
    Bytes both = priv;
    both.insert(both.end(), pub.begin(), pub.end());
    std::uint8_t good[16384];
    uint64_t der_len = sizeof(good);
    ASSERT_EQ(VESK_MLDSA_export_private_key_der_format(both.data(), both.size(), good, &der_len,
                                                       VESK_MLDSA_KEY_FORMAT_RAW),
              0);
    for (const Bytes &tail : {pub, octets(other.get(), "pub")}) {
      // The library's export refuses halves that disagree, so the file is written by hand: the
      // public key is the last field of the layout.
      std::uint8_t der[16384];
      std::memcpy(der, good, der_len);
      std::memcpy(der + der_len - tail.size(), tail.data(), tail.size());
      Pkey back = decode(std::string(reinterpret_cast<char *>(der), der_len), EVP_PKEY_KEYPAIR, "DER");
      if (tail == pub) {
        ASSERT_NE(back, nullptr) << ossl_errors();
        EXPECT_EQ(octets(back.get(), "priv"), priv);
        EXPECT_EQ(octets(back.get(), "pub"), pub);
      } else {
        EXPECT_EQ(back, nullptr);  // the library's import refuses it (its public key does not hash to tr)
        EXPECT_TRUE(raised(PROV_R_BAD_ENCODING, std::string("invalid ") + alg + " private key file"));
      }
    }
  }
}

// ---- Errors of the signature operations ---------------------------------------------------------

// Refused signature parameters and calls carry the reason code of the case.
TEST(ProviderKeyChecks, SignatureErrorsCarryTheirReason) {
  Pkey key = generate("ML-DSA-44");
  ASSERT_NE(key, nullptr);
  ERR_clear_error();
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(EVP_DigestSignInit_ex(md, nullptr, "SHA256", libctx(), nullptr, key.get(), nullptr), 0);
  EXPECT_TRUE(raised(PROV_R_DIGEST_NOT_ALLOWED, "take no digest"));
  EVP_MD_CTX_reset(md);
  EVP_PKEY_CTX *pctx = nullptr;
  ASSERT_EQ(EVP_DigestSignInit_ex(md, &pctx, nullptr, libctx(), nullptr, key.get(), nullptr), 1);
  unsigned char long_context[256] = {0};
  int encoding = 2;
  OSSL_PARAM too_long[] = {OSSL_PARAM_octet_string("context-string", long_context, sizeof long_context),
                           OSSL_PARAM_END};
  EXPECT_EQ(EVP_PKEY_CTX_set_params(pctx, too_long), 0);
  EXPECT_TRUE(raised(PROV_R_BAD_LENGTH, "context string too long"));
  OSSL_PARAM bad_encoding[] = {OSSL_PARAM_int("message-encoding", &encoding), OSSL_PARAM_END};
  EXPECT_EQ(EVP_PKEY_CTX_set_params(pctx, bad_encoding), 0);
  EXPECT_TRUE(raised(PROV_R_INVALID_MODE, "message-encoding must be 0 or 1"));
  const unsigned char msg[3] = {1, 2, 3};
  unsigned char sig[100];
  std::size_t siglen = sizeof sig;  // below ML-DSA-44's 2420 bytes
  EXPECT_EQ(EVP_DigestSign(md, sig, &siglen, msg, sizeof msg), 0);
  EXPECT_TRUE(raised(PROV_R_OUTPUT_BUFFER_TOO_SMALL, "signature buffer too small"));
  EVP_MD_CTX_free(md);
}

// ---- The bare forms of earlier key drafts -------------------------------------------------------

// A seed stored bare (the octet string holds it with no choice around it, as OpenSSL 3.5's
// bare-seed output format writes it) decodes to the key pair it generates, and the key keeps
// its seed; ML-KEM's bare dk decodes to that dk.
TEST(ProviderKeyChecks, BareSeedAndBareDkDecode) {
  for (const char *alg : {"ML-KEM-512", "ML-KEM-768", "ML-KEM-1024", "ML-DSA-44", "ML-DSA-65", "ML-DSA-87"}) {
    SCOPED_TRACE(alg);
    Pkey key = generate(alg);
    ASSERT_NE(key, nullptr);
    const Bytes seed = octets(key.get(), "seed"), priv = octets(key.get(), "priv");
    // The seed-only file is version, AlgorithmIdentifier, then OCTET STRING { [0] seed }: its
    // first 18 bytes after the outer header are the same in the bare form.
    const std::string seed_only = encode(key.get(), EVP_PKEY_KEYPAIR, "DER", "PrivateKeyInfo");
    const Bytes head(seed_only.begin() + 2, seed_only.begin() + 18);
    for (const Bytes *octet_string : {&seed, std::strncmp(alg, "ML-KEM", 6) == 0 ? &priv : nullptr}) {
      if (octet_string == nullptr) {
        continue;
      }
      Bytes body = head;
      const Bytes inner = der_element(0x04, *octet_string);
      body.insert(body.end(), inner.begin(), inner.end());
      const Bytes der = der_element(0x30, body);
      Pkey back = decode(std::string(der.begin(), der.end()), EVP_PKEY_KEYPAIR, "DER");
      ASSERT_NE(back, nullptr) << (octet_string == &seed ? "bare seed " : "bare dk ") << ossl_errors();
      EXPECT_EQ(octets(back.get(), "priv"), priv);
      EXPECT_EQ(octets(back.get(), "pub"), octets(key.get(), "pub"));
      if (octet_string == &seed) {
        EXPECT_EQ(octets(back.get(), "seed"), seed);
      }
    }
  }
}

// ---- ML-KEM keys -------------------------------------------------------------------------------------

// A decapsulation key whose embedded encapsulation key fails the modulus check is refused even with
// its hash H(ek) fixed up to match; the seed must give the expanded key beside it.
TEST(ProviderKeyChecks, MlKemPrivateKeyChecks) {
  const struct {
    const char *alg;
    std::size_t ek_at, ek_len;
  } sets[] = {{"ML-KEM-512", 768, 800}, {"ML-KEM-768", 1152, 1184}, {"ML-KEM-1024", 1536, 1568}};
  for (const auto &s : sets) {
    SCOPED_TRACE(s.alg);
    Pkey key = generate(s.alg);
    ASSERT_NE(key, nullptr);
    Bytes dk = octets(key.get(), "priv");
    dk[s.ek_at] = 0xFF, dk[s.ek_at + 1] |= 0x0F;  // first coefficient 4095 >= q
    std::size_t h_len = 0;
    ASSERT_EQ(EVP_Q_digest(libctx(), "SHA3-256", nullptr, dk.data() + s.ek_at, s.ek_len,
                           dk.data() + s.ek_at + s.ek_len, &h_len),
              1);
    EXPECT_EQ(from_data(s.alg, EVP_PKEY_KEYPAIR, {{"priv", dk}}), nullptr);
    EXPECT_TRUE(raised(PROV_R_INVALID_KEY, "holds a public key that fails the modulus check"));

    Bytes other = octets(key.get(), "priv");
    other[3] ^= 1;  // in dk_PKE
    EXPECT_EQ(from_data(s.alg, EVP_PKEY_KEYPAIR, {{"seed", octets(key.get(), "seed")}, {"priv", other}}),
              nullptr);
    EXPECT_TRUE(
        raised(PROV_R_INVALID_KEY, std::string("explicit ") + s.alg + " private key does not match seed"));
    other[s.ek_at + 9] ^= 1;  // and in ek: the hash check fails
    EXPECT_EQ(from_data(s.alg, EVP_PKEY_KEYPAIR, {{"priv", other}}), nullptr);
    EXPECT_TRUE(raised(PROV_R_INVALID_KEY, "fails the hash check"));
    EXPECT_EQ(from_data(s.alg, EVP_PKEY_KEYPAIR, {{"seed", Bytes(63, 1)}}), nullptr);
    EXPECT_TRUE(raised(PROV_R_INVALID_SEED_LENGTH, "wrong " + std::string(s.alg) + " seed length"));
    EXPECT_EQ(from_data(s.alg, EVP_PKEY_PUBLIC_KEY, {{"pub", Bytes(s.ek_len - 1, 0)}}), nullptr);
    EXPECT_TRUE(raised(PROV_R_INVALID_KEY_LENGTH, "wrong " + std::string(s.alg) + " public key length"));
  }
}

// ---- validate ------------------------------------------------------------------------------------

// Sound keys of every kind pass every check; keys that pass the cheap checks of the import but
// are not key pairs fail the pair check (and EVP_PKEY_check); a public key has no private part.
TEST(ProviderKeyChecks, ValidateChecksEachSelection) {
  for (const char *alg : {"ML-KEM-512", "ML-DSA-65", "SLH-DSA-SHAKE-128f", "SLH-DSA-SHA2-128s",
                          "X25519MLKEM768", "SecP256r1MLKEM768", "SecP384r1MLKEM1024"}) {
    SCOPED_TRACE(alg);
    Pkey key = generate(alg);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(checks(key.get()), kValid) << ossl_errors();
  }
  // Without a seed: ML-KEM encapsulates and decapsulates, ML-DSA signs and verifies.
  for (const char *alg : {"ML-KEM-768", "ML-DSA-44"}) {
    Pkey key = generate(alg);
    Pkey expanded = from_data(alg, EVP_PKEY_KEYPAIR, {{"priv", octets(key.get(), "priv")}});
    ASSERT_NE(expanded, nullptr) << alg;
    EXPECT_EQ(checks(expanded.get()), kValid) << alg << ossl_errors();
    Pkey pub = from_data(alg, EVP_PKEY_PUBLIC_KEY, {{"pub", octets(key.get(), "pub")}});
    ASSERT_NE(pub, nullptr);
    EXPECT_EQ(checks(pub.get()), (Checks{1, 0, 0, 0})) << alg;
    EXPECT_TRUE(raised(PROV_R_NOT_A_PRIVATE_KEY, std::string("no ") + alg + " private key"));
  }
  {  // SLH-DSA: PK.root that is not the root of the seeds
    Pkey key = generate("SLH-DSA-SHAKE-128f");
    Bytes sk = octets(key.get(), "priv");
    sk.back() ^= 1;
    Pkey bad = from_data("SLH-DSA-SHAKE-128f", EVP_PKEY_KEYPAIR, {{"priv", sk}});
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(checks(bad.get()), (Checks{1, 1, 0, 0}));
    EXPECT_TRUE(raised(PROV_R_INVALID_KEY, "SLH-DSA-SHAKE-128f PK.root is not the root its seeds give"));
  }
  {  // ML-KEM: dk_PKE (the secret vector) changed; ek and H(ek) unchanged, so the hash check passes
    Pkey key = generate("ML-KEM-768");
    Bytes dk = octets(key.get(), "priv");
    dk[10] ^= 0x10;
    Pkey bad = from_data("ML-KEM-768", EVP_PKEY_KEYPAIR, {{"priv", dk}});
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(checks(bad.get()), (Checks{1, 1, 0, 0}));
    EXPECT_TRUE(raised(PROV_R_INVALID_KEY, "ML-KEM-768 private key does not decapsulate"));
  }
  {  // A hybrid peer's share: a public key only
    Pkey client = generate("X25519MLKEM768");
    Pkey peer = peer_key("X25519MLKEM768", encoded_pub(client.get()));
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(checks(peer.get()), (Checks{1, 0, 0, 0}));
  }
  ERR_clear_error();
}

// ---- Refused parameter calls -------------------------------------------------------------------------

// A key that holds material refuses a new encoded public key, whatever its form, and still works;
// a key without material takes it (as libssl's peer key does).
TEST(ProviderKeyChecks, KeysWithMaterialAreNotMutated) {
  for (const char *alg :
       {"ML-KEM-768", "X25519MLKEM768", "SecP384r1MLKEM1024", "ML-DSA-44", "SLH-DSA-SHAKE-128f"}) {
    SCOPED_TRACE(alg);
    const std::string name = alg;
    const bool kem = name.find("MLKEM") != std::string::npos || name.rfind("ML-KEM", 0) == 0;
    const std::string family = name.rfind("ML-KEM", 0) == 0   ? "ML-KEM"
                               : name.rfind("ML-DSA", 0) == 0 ? "ML-DSA"
                               : name.rfind("SLH", 0) == 0    ? "SLH-DSA"
                                                              : name;
    Pkey key = generate(alg);
    ASSERT_NE(key, nullptr);
    const Bytes share = encoded_pub(key.get());
    const Bytes fresh = encoded_pub(generate(alg).get());
    Bytes modulus = share;
    const std::size_t kem_at = name.rfind("SecP", 0) == 0 ? 97 : 0;
    modulus[kem_at] = 0xFF, modulus[kem_at + 1] |= 0x0F;
    for (const Bytes &in : {Bytes(share.begin(), share.end() - 1), modulus, share, fresh}) {
      EXPECT_NE(EVP_PKEY_set1_encoded_public_key(key.get(), in.data(), in.size()), 1);
      EXPECT_TRUE(raised(PROV_R_INVALID_KEY, family + " keys cannot be mutated"));
    }
    EXPECT_EQ(encoded_pub(key.get()), share);
    if (kem) {
      Pkey server = peer_key(alg, share);
      ASSERT_NE(server, nullptr) << ossl_errors();
      Bytes ct(4096), ss(128), ss2(128);
      ASSERT_TRUE(encapsulate(server.get(), ct, ss));
      ASSERT_TRUE(decapsulate(key.get(), ct, ss2)) << "the refused call broke the key";
      EXPECT_EQ(ss, ss2);
      // The peer key now holds a share: it refuses another.
      EXPECT_NE(EVP_PKEY_set1_encoded_public_key(server.get(), fresh.data(), fresh.size()), 1);
      EXPECT_EQ(encoded_pub(server.get()), share);
    } else {
      EXPECT_TRUE(signs_and_verifies(key.get())) << "the refused call broke the key";
    }
  }
  // A key without material: a malformed share is refused with its reason, and the key stays empty.
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(libctx(), "ML-KEM-512", nullptr));
  EVP_PKEY *raw = nullptr;
  ASSERT_TRUE(EVP_PKEY_paramgen_init(ctx.get()) > 0 && EVP_PKEY_paramgen(ctx.get(), &raw) > 0);
  Pkey empty(raw);
  const Bytes short_share(799, 0);
  EXPECT_NE(EVP_PKEY_set1_encoded_public_key(empty.get(), short_share.data(), short_share.size()), 1);
  EXPECT_TRUE(raised(PROV_R_INVALID_KEY_LENGTH, "wrong ML-KEM-512 public key length"));
  Bytes over_q(800, 0xFF);
  EXPECT_NE(EVP_PKEY_set1_encoded_public_key(empty.get(), over_q.data(), over_q.size()), 1);
  EXPECT_TRUE(raised(PROV_R_INVALID_KEY, "ML-KEM-512 public key fails the modulus check"));
  const Bytes good = encoded_pub(generate("ML-KEM-512").get());
  EXPECT_EQ(EVP_PKEY_set1_encoded_public_key(empty.get(), good.data(), good.size()), 1);
}

// ---- Duplicates ------------------------------------------------------------------------------------

// The key management's own functions, fetched from the provider (OpenSSL 3.0 duplicates with
// every part, so the selection is exercised directly).
struct KeyMgmt {
  OSSL_FUNC_keymgmt_gen_init_fn *gen_init = nullptr;
  OSSL_FUNC_keymgmt_gen_fn *gen = nullptr;
  OSSL_FUNC_keymgmt_gen_cleanup_fn *gen_cleanup = nullptr;
  OSSL_FUNC_keymgmt_dup_fn *dup = nullptr;
  OSSL_FUNC_keymgmt_free_fn *free = nullptr;
  void *provctx = nullptr;
};
KeyMgmt keymgmt_of(const char *alg) {
  KeyMgmt m;
  OSSL_PROVIDER *prov = OSSL_PROVIDER_load(libctx(), "vesk");
  int no_cache = 0;
  const OSSL_ALGORITHM *algs = OSSL_PROVIDER_query_operation(prov, OSSL_OP_KEYMGMT, &no_cache);
  m.provctx = OSSL_PROVIDER_get0_provider_ctx(prov);
  for (; algs != nullptr && algs->algorithm_names != nullptr; ++algs) {
    if (std::strcmp(algs->algorithm_description, alg) != 0) {
      continue;
    }
    for (const OSSL_DISPATCH *f = algs->implementation; f->function_id != 0; ++f) {
      switch (f->function_id) {
        case OSSL_FUNC_KEYMGMT_GEN_INIT:
          m.gen_init = OSSL_FUNC_keymgmt_gen_init(f);
          break;
        case OSSL_FUNC_KEYMGMT_GEN:
          m.gen = OSSL_FUNC_keymgmt_gen(f);
          break;
        case OSSL_FUNC_KEYMGMT_GEN_CLEANUP:
          m.gen_cleanup = OSSL_FUNC_keymgmt_gen_cleanup(f);
          break;
        case OSSL_FUNC_KEYMGMT_DUP:
          m.dup = OSSL_FUNC_keymgmt_dup(f);
          break;
        case OSSL_FUNC_KEYMGMT_FREE:
          m.free = OSSL_FUNC_keymgmt_free(f);
          break;
        default:
          break;
      }
    }
  }
  OSSL_PROVIDER_unload(prov);  // the environment keeps its own reference
  return m;
}

bool has_private_part(EVP_PKEY *classical) {
  if (EVP_PKEY_is_a(classical, "X25519")) {
    std::size_t len = 0;
    return EVP_PKEY_get_raw_private_key(classical, nullptr, &len) == 1;
  }
  BIGNUM *d = nullptr;
  const bool has = EVP_PKEY_get_bn_param(classical, OSSL_PKEY_PARAM_PRIV_KEY, &d) == 1;
  BN_clear_free(d);
  return has;
}

// A duplicate with the public selection holds no private key, no seed and, for a hybrid, no
// classical private key; the full duplicate holds them all.
TEST(ProviderKeyChecks, DuplicateHoldsOnlyTheSelection) {
  using vesk_provider::Key;
  for (const char *alg :
       {"X25519MLKEM768", "SecP256r1MLKEM768", "SecP384r1MLKEM1024", "ML-KEM-768", "ML-DSA-44"}) {
    SCOPED_TRACE(alg);
    const KeyMgmt m = keymgmt_of(alg);
    ASSERT_TRUE(m.gen_init && m.gen && m.gen_cleanup && m.dup && m.free);
    void *gen = m.gen_init(m.provctx, OSSL_KEYMGMT_SELECT_KEYPAIR, nullptr);
    auto *key = static_cast<Key *>(m.gen(gen, nullptr, nullptr));
    m.gen_cleanup(gen);
    ASSERT_NE(key, nullptr);
    auto *pub = static_cast<Key *>(m.dup(key, OSSL_KEYMGMT_SELECT_PUBLIC_KEY));
    auto *all = static_cast<Key *>(m.dup(key, OSSL_KEYMGMT_SELECT_ALL));
    ASSERT_NE(pub, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(pub->has_pub);
    EXPECT_FALSE(pub->has_priv || pub->has_seed);
    EXPECT_EQ(Bytes(pub->priv, pub->priv + sizeof(pub->priv)), Bytes(sizeof(pub->priv), 0));
    EXPECT_EQ(Bytes(pub->seed, pub->seed + sizeof(pub->seed)), Bytes(sizeof(pub->seed), 0));
    EXPECT_TRUE(all->has_pub && all->has_priv && all->has_seed);
    if (key->ecdh != nullptr) {
      ASSERT_NE(pub->ecdh, nullptr);
      EXPECT_FALSE(has_private_part(pub->ecdh));
      EXPECT_TRUE(has_private_part(all->ecdh));
    }
    m.free(pub);
    m.free(all);
    m.free(key);
  }
  ERR_clear_error();
}

// ---- Reported sizes -------------------------------------------------------------------------------

// bits as OpenSSL 3.5 reports it (the ML-KEM set's number, also for the hybrids); security-bits
// and max-size unchanged.
TEST(ProviderKeyChecks, BitsAsOpenSsl35) {
  const struct {
    const char *alg;
    int bits, security_bits;
  } cases[] = {{"ML-KEM-512", 512, 128},        {"ML-KEM-768", 768, 192},
               {"ML-KEM-1024", 1024, 256},      {"X25519MLKEM768", 768, 192},
               {"SecP256r1MLKEM768", 768, 192}, {"SecP384r1MLKEM1024", 1024, 256},
               {"ML-DSA-65", 8 * 1952, 192},    {"SLH-DSA-SHA2-128s", 8 * 32, 128}};
  for (const auto &c : cases) {
    Pkey key = generate(c.alg);
    ASSERT_NE(key, nullptr) << c.alg;
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), c.bits) << c.alg;
    EXPECT_EQ(EVP_PKEY_get_security_bits(key.get()), c.security_bits) << c.alg;
  }
}

}  // namespace
}  // namespace vesk::test
