// Allocation failure in every provider operation: key generation, import, export, encoding and
// decoding (plain and encrypted), signing and verification (one-shot and streamed), encapsulation
// and decapsulation over ML-KEM and each hybrid, and a TLS 1.3 handshake over each group. Each
// case is swept as sweep.h describes; the sanitizer configurations add the leak check at exit.
#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/tls1.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/alloc/sweep.h"
#include "tests/provider/provider_env.h"
#include "tests/provider/tls_pair.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<unsigned char>;

// gtest accepts only letters, digits and underscores in a parameterised test's name, so
// "ML-KEM-768" becomes "ML_KEM_768". The argument is taken by value because it is edited in place.
std::string sanitized(std::string name) {
  for (char &c : name) {
    if (c == '-') {
      c = '_';
    }
  }
  return name;
}

// The get1 call hands over a buffer that the caller must free, so the bytes are copied out first.
// A failed call returns length 0, which gives an empty vector; callers see the failure as a share
// that matches nothing. The const_cast is there because the OpenSSL function takes a non-const
// key.
Bytes encoded_public(const EVP_PKEY *key) {
  unsigned char *pub = nullptr;
  const std::size_t len = EVP_PKEY_get1_encoded_public_key(const_cast<EVP_PKEY *>(key), &pub);
  Bytes out(pub, pub + len);
  OPENSSL_free(pub);
  return out;
}

// A key made by the operation, checked against the reference key (same key material, unarmed).
std::string same_key(Pkey &made, const EVP_PKEY *reference, bool with_private) {
  // Success reported without a key is itself a fault, and octets() below needs a real key.
  if (made == nullptr) {
    return "no key";
  }
  std::string wrong;
  if (octets(made.get(), "pub") != octets(reference, "pub")) {
    wrong = "another public key";
  }
  // A key made from public data alone has no private part to compare, so callers pass false for
  // it. When both parts differ, the private message replaces the public one.
  if (with_private && octets(made.get(), "priv") != octets(reference, "priv")) {
    wrong = "another private key";
  }
  // The key is released here so that nothing made by one run is still held when the next run of
  // the sweep starts.
  made.reset();
  return wrong;
}

// ---- OSSL_ENCODER and OSSL_DECODER ----------------------------------------------------------------

struct KeyFile {
  // Used for encoding as well as decoding, so a file is read back with the same key parts that
  // were written.
  int selection;
  const char *type;       // DER, PEM
  const char *structure;  // PrivateKeyInfo, EncryptedPrivateKeyInfo, SubjectPublicKeyInfo
  const char *pass;       // for the encrypted structure
};
// The first entry has a role of its own: Decoding picks it by address for the chain over every key
// type. An entry with a pass phrase must select the key pair, because the Encoding check then
// compares the private part too.
const KeyFile kKeyFiles[] = {
    {EVP_PKEY_KEYPAIR, "PEM", "PrivateKeyInfo", nullptr},
    {EVP_PKEY_KEYPAIR, "DER", "EncryptedPrivateKeyInfo", "a pass phrase"},
    {EVP_PKEY_PUBLIC_KEY, "DER", "SubjectPublicKeyInfo", nullptr},
};

bool encode(const EVP_PKEY *key, const KeyFile &f, std::string &out) {
  OSSL_ENCODER_CTX *ctx = OSSL_ENCODER_CTX_new_for_pkey(key, f.selection, f.type, f.structure, nullptr);
  // OpenSSL returns a context even when no encoder matches the request, so a non-null pointer is
  // not enough; the count tells whether there is anything to run.
  bool ok = ctx != nullptr && OSSL_ENCODER_CTX_get_num_encoders(ctx) > 0;
  if (ok && f.pass != nullptr) {
    ok = OSSL_ENCODER_CTX_set_cipher(ctx, "AES-256-CBC", nullptr) == 1 &&
         OSSL_ENCODER_CTX_set_passphrase(ctx, reinterpret_cast<const unsigned char *>(f.pass),
                                         std::strlen(f.pass)) == 1;
  }
  // The null pointer asks OSSL_ENCODER_to_data to allocate the output itself. It also makes the
  // free below harmless when an earlier step failed and nothing was produced.
  unsigned char *data = nullptr;
  std::size_t len = 0;
  ok = ok && OSSL_ENCODER_to_data(ctx, &data, &len) == 1;
  if (ok) {
    // Assigning into the caller's string reuses its capacity; Encoding reserves enough beforehand,
    // so this copy adds no allocation to the run being counted.
    out.assign(reinterpret_cast<char *>(data), len);
  }
  OPENSSL_free(data);
  OSSL_ENCODER_CTX_free(ctx);
  return ok;
}

// keytype: the algorithm name, or null for a decoder chain over every key type (as PEM_read does).
bool decode(const std::string &data, const KeyFile &f, Pkey &out, const char *keytype = nullptr) {
  EVP_PKEY *key = nullptr;
  // The context keeps the address of key and stores the decoded key there, so key has to outlive
  // the context. No input structure is named, which leaves the chain open to any structure of that
  // type.
  OSSL_DECODER_CTX *ctx =
      OSSL_DECODER_CTX_new_for_pkey(&key, f.type, nullptr, keytype, f.selection, libctx(), nullptr);
  bool ok = ctx != nullptr;
  if (ok && f.pass != nullptr) {
    ok = OSSL_DECODER_CTX_set_passphrase(ctx, reinterpret_cast<const unsigned char *>(f.pass),
                                         std::strlen(f.pass)) == 1;
  }
  // OSSL_DECODER_from_data advances the pointer and lowers the length as it consumes input, so it
  // works on local copies and leaves data untouched for the next run.
  const auto *p = reinterpret_cast<const unsigned char *>(data.data());
  std::size_t len = data.size();
  ok = ok && OSSL_DECODER_from_data(ctx, &p, &len) == 1 && key != nullptr;
  OSSL_DECODER_CTX_free(ctx);
  if (ok) {
    out.reset(key);
  } else {
    // A key can have been stored even though the call as a whole is counted as failed; it is freed
    // here and out keeps what it held. Freeing null does nothing.
    EVP_PKEY_free(key);
  }
  return ok;
}

// ---- Keys: generation, import, export, encoding, decoding -------------------------------------

struct KeyAlg {
  const char *name;
  std::size_t seed_len;
};
// The entry at index 0 is also the one algorithm that Decoding runs through the chain over every
// key type, so reordering this table moves that case to another algorithm.
const KeyAlg kKeyAlgs[] = {{"ML-KEM-768", 64}, {"ML-DSA-65", 32}, {"SLH-DSA-SHAKE-128f", 48}};

// Holds a reference key generated with nothing refused. The tests either use it as the input of
// the operation or compare the operation's result with it.
class ProviderKeyAlloc : public ::testing::TestWithParam<KeyAlg> {
 protected:
  void SetUp() override {
    // A fixed seed makes generation repeatable: the same bytes give the same key, so Generation
    // can compare every key it makes with the reference, private part included.
    seed_.assign(GetParam().seed_len, 0x5C);
    reference_ = generate(GetParam().name, &seed_);
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
    // reference_ without checking it again.
    ASSERT_NE(reference_, nullptr) << ossl_errors();
  }
  std::string name(const char *what) const { return std::string(GetParam().name) + " " + what; }
  Bytes seed_;
  Pkey reference_;
};

TEST_P(ProviderKeyAlloc, Generation) {
  Pkey made;
  // The three callables are the run, the check after a success and the clean-up after a failure.
  // Only the run has allocations refused: sweep disarms the allocator before calling either of the
  // others, so those may allocate freely. With a step of 7, the refused allocations would be
  // numbers 1, 8, 15 and so on until a run ends before reaching its number.
  sweep(name("key generation from a seed"),
        {[&] { return (made = generate(GetParam().name, &seed_)) != nullptr; },
         [&] { return same_key(made, reference_.get(), true); },
         [&] {
           // After a failure the result must be empty again and OpenSSL's error queue must hold a
           // reason; openssl_error_queued() also clears the queue, so an old error cannot vouch
           // for a later run.
           made.reset();
           return openssl_error_queued();
         }});
}

// EVP_PKEY_fromdata, the parameters made beforehand.
Pkey import(const char *alg, int selection, OSSL_PARAM *params) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(libctx(), alg, nullptr));
  EVP_PKEY *key = nullptr;
  if (ctx == nullptr || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, selection, params) <= 0) {
    return nullptr;
  }
  return Pkey(key);
}

TEST_P(ProviderKeyAlloc, Import) {
  // The OSSL_PARAM entries below point into these two vectors rather than copying them, so both
  // must stay alive and unresized through the sweep.
  Bytes pub = octets(reference_.get(), "pub"), priv = octets(reference_.get(), "priv");
  for (const int selection : {EVP_PKEY_KEYPAIR, EVP_PKEY_PUBLIC_KEY}) {
    const bool with_private = selection == EVP_PKEY_KEYPAIR;
    OSSL_PARAM params[] = {OSSL_PARAM_construct_octet_string("pub", pub.data(), pub.size()),
                           OSSL_PARAM_construct_octet_string("priv", priv.data(), priv.size()),
                           OSSL_PARAM_construct_end()};
    if (!with_private) {
      // An end marker in the second slot cuts the list short: the import sees only "pub", and the
      // "priv" entry is gone.
      params[1] = OSSL_PARAM_construct_end();
    }
    Pkey made;
    sweep(name(with_private ? "import of a key pair" : "import of a public key"),
          {[&] { return (made = import(GetParam().name, selection, params)) != nullptr; },
           [&] { return same_key(made, reference_.get(), with_private); },
           [&] {
             made.reset();
             return openssl_error_queued();
           }});
  }
}

TEST_P(ProviderKeyAlloc, Export) {
  // Each successful run has OpenSSL allocate a new array here. Both callbacks free it and set the
  // pointer back to null, otherwise the next run would overwrite the only pointer to it.
  OSSL_PARAM *params = nullptr;
  sweep(name("export"), {[&] { return EVP_PKEY_todata(reference_.get(), EVP_PKEY_KEYPAIR, &params) == 1; },
                         [&] {
                           std::string wrong;
                           for (const char *field : {"pub", "priv"}) {
                             const OSSL_PARAM *p = OSSL_PARAM_locate_const(params, field);
                             const Bytes want = octets(reference_.get(), field);
                             // The sizes are compared first, so memcmp reads want.size() bytes
                             // only when the exported field has exactly that many.
                             if (p == nullptr || p->data_size != want.size() ||
                                 std::memcmp(p->data, want.data(), want.size()) != 0) {
                               wrong = std::string("no or another ") + field;
                             }
                           }
                           OSSL_PARAM_free(params);
                           params = nullptr;
                           return wrong;
                         },
                         [&] {
                           OSSL_PARAM_free(params);
                           params = nullptr;
                           return openssl_error_queued();
                         }});
}

TEST_P(ProviderKeyAlloc, Encoding) {
  for (const KeyFile &f : kKeyFiles) {
    std::string want;
    // Encoded once with nothing refused, this gives both the expected bytes for the plain files
    // and the size from which the output buffer is reserved.
    ASSERT_TRUE(encode(reference_.get(), f, want)) << ossl_errors();
    std::string out;
    out.reserve(2 * want.size() + 1024);  // no allocation of the test's own while armed
    sweep(name("encoding ") + f.type + " " + f.structure,
          {[&] { return encode(reference_.get(), f, out); },
           [&] {
             // An encrypted file differs each time (salt and IV): it must decode to the key.
             if (f.pass == nullptr) {
               // The plain structures hold no random part, so encoding the same key again must
               // give identical bytes.
               return out == want ? std::string() : "other bytes";
             }
             Pkey back;
             if (!decode(out, f, back)) {
               return std::string("a file that does not decode");
             }
             return same_key(back, reference_.get(), true);
           },
           [&] { return openssl_error_queued(); }});
  }
}

// Each file through a decoder chain for its key type; the first file of the first algorithm also
// through the chain over every key type that PEM_read builds, in which every decoder of the
// provider has its context made.
TEST_P(ProviderKeyAlloc, Decoding) {
  for (const KeyFile &f : kKeyFiles) {
    std::string file;
    ASSERT_TRUE(encode(reference_.get(), f, file)) << ossl_errors();
    // The cast gives both list elements the type const char *; with a bare nullptr the type of the
    // list could not be deduced.
    for (const char *keytype : {GetParam().name, static_cast<const char *>(nullptr)}) {
      // Both comparisons are of addresses, not contents. They hold because f is a reference into
      // kKeyFiles and gtest's copy of the parameter keeps the same name pointer. The result is
      // four sweeps for ML-KEM-768 and three for each of the others.
      if (keytype == nullptr && (&f != &kKeyFiles[0] || GetParam().name != kKeyAlgs[0].name)) {
        continue;
      }
      Pkey made;
      sweep(name("decoding ") + f.type + " " + f.structure + (keytype == nullptr ? ", any key type" : ""),
            {[&] { return decode(file, f, made, keytype); },
             [&] { return same_key(made, reference_.get(), f.selection == EVP_PKEY_KEYPAIR); },
             [&] {
               made.reset();
               return openssl_error_queued();
             }});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Algorithms, ProviderKeyAlloc, ::testing::ValuesIn(kKeyAlgs),
                         [](const auto &info) { return sanitized(info.param.name); });

// ---- Signatures ---------------------------------------------------------------------------------

const unsigned char kMessage[] = "a message signed while allocations fail";

// The first EVP_PKEY_sign, with a null buffer, only reports how much room a signature may need;
// the second writes it and sets len to the length used, to which sig is then cut. A failure
// between the two can leave sig filled with zeros.
bool sign_once(EVP_PKEY *key, Bytes &sig) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  std::size_t len = 0;
  if (ctx == nullptr || EVP_PKEY_sign_init(ctx.get()) <= 0 ||
      EVP_PKEY_sign(ctx.get(), nullptr, &len, kMessage, sizeof kMessage) <= 0) {
    return false;
  }
  sig.assign(len, 0);
  if (EVP_PKEY_sign(ctx.get(), sig.data(), &len, kMessage, sizeof kMessage) <= 0) {
    return false;
  }
  sig.resize(len);
  return true;
}

// EVP_PKEY_verify returns 0 for a bad signature and a negative value for other errors, so only 1
// counts as valid. SignAndVerify also uses this function to check signatures made by the streamed
// path.
bool verify_once(EVP_PKEY *key, const Bytes &sig) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  return ctx != nullptr && EVP_PKEY_verify_init(ctx.get()) > 0 &&
         EVP_PKEY_verify(ctx.get(), sig.data(), sig.size(), kMessage, sizeof kMessage) == 1;
}

// Through EVP_DigestSign/VerifyUpdate and Final, in two pieces (the final step duplicates the
// context).
bool sign_streamed(EVP_PKEY *key, Bytes &sig) {
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  std::size_t len = 0;
  // sizeof kMessage counts the terminating zero, so 40 bytes are signed, in pieces of 10 and 30.
  // That is the same message as in the one-shot functions, which lets the two ways check each
  // other. The last call here only asks for the signature's size.
  bool ok = md != nullptr &&
            EVP_DigestSignInit_ex(md, nullptr, nullptr, libctx(), nullptr, key, nullptr) == 1 &&
            EVP_DigestSignUpdate(md, kMessage, 10) == 1 &&
            EVP_DigestSignUpdate(md, kMessage + 10, sizeof kMessage - 10) == 1 &&
            EVP_DigestSignFinal(md, nullptr, &len) == 1;
  if (ok) {
    sig.assign(len, 0);
    ok = EVP_DigestSignFinal(md, sig.data(), &len) == 1;
    sig.resize(len);
  }
  EVP_MD_CTX_free(md);
  return ok;
}

// Uses the same split as sign_streamed. The result is true only when every step returns 1, so a
// refused allocation and a rejected signature both come back as false; the error queue tells them
// apart.
bool verify_streamed(EVP_PKEY *key, const Bytes &sig) {
  EVP_MD_CTX *md = EVP_MD_CTX_new();
  const bool ok = md != nullptr &&
                  EVP_DigestVerifyInit_ex(md, nullptr, nullptr, libctx(), nullptr, key, nullptr) == 1 &&
                  EVP_DigestVerifyUpdate(md, kMessage, 10) == 1 &&
                  EVP_DigestVerifyUpdate(md, kMessage + 10, sizeof kMessage - 10) == 1 &&
                  EVP_DigestVerifyFinal(md, sig.data(), sig.size()) == 1;
  EVP_MD_CTX_free(md);
  return ok;
}

class ProviderSignatureAlloc : public ::testing::TestWithParam<const char *> {};

TEST_P(ProviderSignatureAlloc, SignAndVerify) {
  Pkey key = generate(GetParam());
  ASSERT_NE(key, nullptr) << ossl_errors();
  // Pairs each way of signing with its way of verifying, so both sweeps below are written once and
  // run for each.
  const struct {
    const char *how;
    bool (*sign)(EVP_PKEY *, Bytes &);
    bool (*verify)(EVP_PKEY *, const Bytes &);
  } ways[] = {{"one-shot", sign_once, verify_once}, {"streamed", sign_streamed, verify_streamed}};
  for (const auto &way : ways) {
    Bytes sig;
    // EVP_PKEY_get_size gives the largest signature the key can make, so the assign and resize
    // calls in the signing functions stay within this capacity.
    sig.reserve(EVP_PKEY_get_size(key.get()));  // no allocation of the test's own while armed
    sweep(std::string(GetParam()) + " signing, " + way.how,
          {[&] { return way.sign(key.get(), sig); },
           [&] { return verify_once(key.get(), sig) ? std::string() : "a signature that does not verify"; },
           [&] { return openssl_error_queued(); }});
    // Refused runs write to sig as well and can leave it unusable, so the verification sweep
    // starts from a signature made with nothing refused.
    ASSERT_TRUE(way.sign(key.get(), sig)) << ossl_errors();
    // A refused verification must say why: a valid signature called invalid, with no error
    // queued, would be a wrong answer.
    sweep(std::string(GetParam()) + " verification, " + way.how,
          {[&] { return way.verify(key.get(), sig); }, [] { return std::string(); },
           [&] { return openssl_error_queued(); }});
  }
}

INSTANTIATE_TEST_SUITE_P(Algorithms, ProviderSignatureAlloc,
                         ::testing::Values("ML-DSA-65", "SLH-DSA-SHAKE-128f"),
                         [](const auto &info) { return sanitized(info.param); });

// ---- Key encapsulation: ML-KEM and the hybrids ------------------------------------------------------

bool encapsulate(EVP_PKEY *key, Bytes &ct, Bytes &ss) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  // The first call passes null buffers to learn both sizes. The second takes the lengths as the
  // room available and returns the bytes written, hence the resizes at the end.
  std::size_t ct_len = 0, ss_len = 0;
  if (ctx == nullptr || EVP_PKEY_encapsulate_init(ctx.get(), nullptr) <= 0 ||
      EVP_PKEY_encapsulate(ctx.get(), nullptr, &ct_len, nullptr, &ss_len) <= 0) {
    return false;
  }
  ct.assign(ct_len, 0);
  ss.assign(ss_len, 0);
  if (EVP_PKEY_encapsulate(ctx.get(), ct.data(), &ct_len, ss.data(), &ss_len) <= 0) {
    return false;
  }
  ct.resize(ct_len);
  ss.resize(ss_len);
  return true;
}

// ML-KEM answers a wrong ciphertext with a different secret instead of an error. A true result
// therefore does not show that the secret is right, and the callers compare it with the
// encapsulated one.
bool decapsulate(EVP_PKEY *key, const Bytes &ct, Bytes &ss) {
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(libctx(), key, nullptr));
  std::size_t len = 0;
  if (ctx == nullptr || EVP_PKEY_decapsulate_init(ctx.get(), nullptr) <= 0 ||
      EVP_PKEY_decapsulate(ctx.get(), nullptr, &len, ct.data(), ct.size()) <= 0) {
    return false;
  }
  ss.assign(len, 0);
  if (EVP_PKEY_decapsulate(ctx.get(), ss.data(), &len, ct.data(), ct.size()) <= 0) {
    return false;
  }
  ss.resize(len);
  return true;
}

class ProviderKemAlloc : public ::testing::TestWithParam<const char *> {};

// The calls libssl makes for a key share, in order: the client's key generation, the server's
// import of the share and encapsulation, the client's decapsulation.
TEST_P(ProviderKemAlloc, BothDirections) {
  const char *alg = GetParam();
  Pkey client = generate(alg);
  ASSERT_NE(client, nullptr) << ossl_errors();
  // The client's public share is taken once and serves as the fixed input of the import sweep and
  // of the server key used for encapsulation.
  const Bytes share = encoded_public(client.get());
  Pkey made;
  sweep(std::string(alg) + " key generation",
        {[&] { return (made = generate(alg)) != nullptr; },
         [&] {
           // The key must work: its share takes an encapsulation that it decapsulates.
           Pkey server = peer_key(alg, encoded_public(made.get()));
           Bytes ct, ss, ss2;
           // The steps run in order and stop at the first that fails, so a null server is never
           // used. made must still be alive here because it does the decapsulation; it is released
           // just after.
           const bool works = server != nullptr && encapsulate(server.get(), ct, ss) &&
                              decapsulate(made.get(), ct, ss2) && ss == ss2;
           made.reset();
           return works ? std::string() : "a key that does not decapsulate its own encapsulation";
         },
         [&] {
           made.reset();
           return openssl_error_queued();
         }});
  sweep(std::string(alg) + " import of a key share",
        {[&] { return (made = peer_key(alg, share)) != nullptr; },
         [&] {
           // Encoding the imported key again must reproduce the share it was made from, byte for
           // byte.
           const bool same = encoded_public(made.get()) == share;
           made.reset();
           return same ? std::string() : "another share";
         },
         [&] {
           made.reset();
           return openssl_error_queued();
         }});
  Pkey server = peer_key(alg, share);
  ASSERT_NE(server, nullptr) << ossl_errors();
  Bytes ct, ss;
  // These are upper bounds, not exact sizes. The largest case, SecP384r1MLKEM1024, has a
  // ciphertext of 1568 + 97 = 1665 bytes and a secret of 32 + 48 = 80.
  ct.reserve(4096), ss.reserve(128);  // no allocation of the test's own while armed
  sweep(std::string(alg) + " encapsulation", {[&] { return encapsulate(server.get(), ct, ss); },
                                              [&] {
                                                Bytes back;
                                                return decapsulate(client.get(), ct, back) && back == ss
                                                           ? std::string()
                                                           : "a secret the key pair does not share";
                                              },
                                              [&] { return openssl_error_queued(); }});
  // ct and ss must come from one and the same successful call, since the next sweep expects
  // decapsulating ct to give ss. Refused runs may have left them mismatched, so both are made
  // again.
  ASSERT_TRUE(encapsulate(server.get(), ct, ss)) << ossl_errors();
  Bytes got;
  got.reserve(128);
  sweep(std::string(alg) + " decapsulation", {[&] { return decapsulate(client.get(), ct, got); },
                                              [&] { return got == ss ? std::string() : "another secret"; },
                                              [&] { return openssl_error_queued(); }});
}

INSTANTIATE_TEST_SUITE_P(Groups, ProviderKemAlloc,
                         ::testing::Values("ML-KEM-768", "X25519MLKEM768", "SecP256r1MLKEM768",
                                           "SecP384r1MLKEM1024"),
                         [](const auto &info) { return sanitized(info.param); });

// ---- TLS 1.3 ------------------------------------------------------------------------------------

struct Group {
  const char *name;
  int id;
};
// These are TLS group names, which differ from the algorithm names used above: "MLKEM768" here,
// "ML-KEM-768" there. Each id is the group's number in the TLS handshake and must belong to the
// name beside it.
const Group kGroups[] = {{"X25519MLKEM768", 0x11EC},     {"SecP256r1MLKEM768", 0x11EB},
                         {"SecP384r1MLKEM1024", 0x11ED}, {"MLKEM512", 0x0200},
                         {"MLKEM768", 0x0201},           {"MLKEM1024", 0x0202}};

class ProviderTlsAlloc : public ::testing::TestWithParam<Group> {};

// A whole connection: both endpoints made, the handshake, the negotiated group. A handshake that
// completes must carry data both ways.
TEST_P(ProviderTlsAlloc, Handshake) {
  const Group &g = GetParam();
  // The contexts are built once, outside the sweep, so the refused allocations fall in the making
  // of the connection and its handshake.
  TlsContexts ctx(libctx());
  ASSERT_TRUE(ctx.ok()) << ossl_errors();
  // Both sides are offered the same single group, so the handshake can only complete over the one
  // under test.
  ASSERT_TRUE(ctx.set_groups(g.name, g.name)) << ossl_errors();
  std::optional<TlsConnection> conn;  // made in place: no allocation of the test's own while armed
  sweep(std::string("TLS 1.3 handshake over ") + g.name,
        {[&] {
           conn.emplace(ctx);
           return conn->handshake();
         },
         [&] {
           std::string wrong;
           char buf[8] = {0};
           // OpenSSL reports a group it has no NID for as its TLS number combined with
           // TLSEXT_nid_unknown, so 0x11EC is expected as 0x10011EC.
           if (SSL_get_negotiated_group(conn->client) != (TLSEXT_nid_unknown | g.id)) {
             wrong = "another group";
           } else if (SSL_write(conn->client, "ping", 4) != 4 ||
                      SSL_read(conn->server, buf, sizeof buf) != 4 || std::memcmp(buf, "ping", 4) != 0 ||
                      SSL_write(conn->server, "pong", 4) != 4 ||
                      SSL_read(conn->client, buf, sizeof buf) != 4 || std::memcmp(buf, "pong", 4) != 0) {
             wrong = "a connection that does not carry data";
           }
           // Both endpoints are destroyed whether the run succeeded or failed, so each run builds
           // its connection from nothing.
           conn.reset();
           return wrong;
         },
         [&] {
           conn.reset();
           return openssl_error_queued();
         }});
}

// These names consist of letters and digits alone, so they serve as test names unchanged.
INSTANTIATE_TEST_SUITE_P(Groups, ProviderTlsAlloc, ::testing::ValuesIn(kGroups),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vesk::test
