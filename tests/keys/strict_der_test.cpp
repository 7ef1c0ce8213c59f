// Every key importer of the three families, DER and PEM, public and private, in every form the
// library writes, reads exactly the DER it names: each malformation of one table is refused
// with -7 by each of them, and the variations PKCS#8 allows (version 1, attributes, a matching
// public key) import to the same key.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <functional>
#include <string>

#include "tests/keys/key_test_support.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace vesk::test::keys {
namespace {

// ---- A key file taken apart, so that one part at a time can be changed ------------------------

struct Tlv {
  // One byte is enough because the tags handled here all have numbers below 31: 0x30, 0x03, 0x04,
  // 0x06 and the like.
  uint8_t tag = 0;
  Bytes content;
};

// Reads one TLV of well-formed DER written by the library's encoders.
Tlv read_tlv(const Bytes &der, std::size_t &at) {
  // Leaves `at` on the first byte after the element, so repeated calls walk through siblings.
  // Header bytes are read with at(), which throws past the end; the content range is taken on the
  // strength of the length, so it must lie within `der`.
  Tlv t;
  t.tag = der.at(at++);
  std::size_t len = der.at(at++);
  // Long form: the low seven bits count the big-endian length bytes that follow. For 82 04 B2 the
  // count is 2 and the loop builds 0x04, then 0x04B2 = 1202.
  if (len & 0x80) {
    const std::size_t count = len & 0x7F;
    len = 0;
    for (std::size_t i = 0; i < count; ++i) {
      len = (len << 8) | der.at(at++);
    }
  }
  t.content.assign(der.begin() + static_cast<long>(at), der.begin() + static_cast<long>(at + len));
  at += len;
  return t;
}
// Splits the content of a constructed element into its direct children; nested elements stay
// unparsed in each child's content. Empty content gives an empty vector.
std::vector<Tlv> children(const Bytes &content) {
  std::vector<Tlv> out;
  // There is no increment because read_tlv advances `at` by at least the two header bytes, which
  // also guarantees that the loop ends.
  for (std::size_t at = 0; at < content.size();) {
    out.push_back(read_tlv(content, at));
  }
  return out;
}

// Length in DER form, or with one needless leading zero byte (the non-minimal form).
Bytes length_bytes(std::size_t len, bool padded) {
  // Big-endian bytes of the length, built by inserting each higher byte in front. A length of 0
  // leaves this empty.
  Bytes digits;
  for (std::size_t v = len; v != 0; v >>= 8) {
    digits.insert(digits.begin(), static_cast<uint8_t>(v));
  }
  // Only a minimal length below 128 may take the short form; a padded one has to go through the
  // long form, since the short form has no room for a zero byte. Length 5 gives 05, or 82 00 05
  // when padded; 300 gives 82 01 2C, or 83 00 01 2C.
  if (!padded && len < 0x80) {
    return {static_cast<uint8_t>(len)};
  }
  if (padded) {
    digits.insert(digits.begin(), 0x00);
  }
  Bytes out = {static_cast<uint8_t>(0x80 | digits.size())};
  out.insert(out.end(), digits.begin(), digits.end());
  return out;
}
// `delta` falsifies only the length that is written; the content always goes out whole. With -1
// the last content byte ends up outside the element, with +1 the element claims the byte that
// follows it. The sum is formed in signed arithmetic so that a negative delta works, and it must
// not drop below zero.
Bytes tlv(uint8_t tag, const Bytes &content, bool padded = false, long delta = 0) {
  Bytes out = {tag};
  const Bytes len = length_bytes(static_cast<std::size_t>(static_cast<long>(content.size()) + delta), padded);
  out.insert(out.end(), len.begin(), len.end());
  out.insert(out.end(), content.begin(), content.end());
  return out;
}
// Empty parts add nothing, so optional fields can be listed unconditionally by the callers.
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &p : parts) {
    out.insert(out.end(), p.begin(), p.end());
  }
  return out;
}

// SubjectPublicKeyInfo: SEQUENCE { SEQUENCE { OID [params] }, BIT STRING }; PKCS#8: SEQUENCE {
// INTEGER, SEQUENCE { OID [params] }, OCTET STRING [, extras] }.
struct Layout {
  // Selects whether encode() writes the version element at all; for a public key, changes to
  // `version` have no effect on the output.
  bool pkcs8 = false;
  // Held as a whole element, not as a number, so that a change can also falsify its tag or its
  // length.
  Bytes version = {0x02, 0x01, 0x00};
  Bytes oid;        // the OID element
  Bytes parameter;  // inside the AlgorithmIdentifier, after the OID
  Bytes between;    // between the AlgorithmIdentifier and the key element
  // The tag is kept from the file, so encode() needs no case distinction. For a BIT STRING the
  // content starts with the unused-bits byte.
  Tlv key;          // BIT STRING or privateKey OCTET STRING
  Bytes after;      // after the key element, inside the outer SEQUENCE
  Bytes trailing;   // after the outer SEQUENCE
  bool padded_outer = false, padded_algorithm = false, padded_key = false;
  // Added to the true content length when the header is written; see tlv().
  long outer_delta = 0, algorithm_delta = 0;

  // Builds from the inside out, and each outer length is computed from the bytes really present
  // inside. A falsified inner header therefore leaves the outer length consistent, so one change
  // produces one defect. With the defaults and an OID and key filled in, the result is the
  // canonical file.
  Bytes encode() const {
    const Bytes algorithm = tlv(0x30, cat({oid, parameter}), padded_algorithm, algorithm_delta);
    const Bytes inner =
        cat({pkcs8 ? version : Bytes{}, algorithm, between, tlv(key.tag, key.content, padded_key), after});
    // A length claiming more than the content is followed by as many bytes, so that it stays
    // within the input and only its consistency is at stake.
    const Bytes filler(outer_delta > 0 ? static_cast<std::size_t>(outer_delta) : 0, 0x00);
    // The filler comes directly after the SEQUENCE because the overlong length has to cover it;
    // `trailing` lies beyond that.
    return cat({tlv(0x30, inner, padded_outer, outer_delta), filler, trailing});
  }
};

// Keeps only the OID and the key element. The version, parameters and anything after the key are
// not copied but left at the Layout defaults, so the result stands for the file only if encode()
// gives the same bytes back, which the malformation test asserts before it changes anything.
Layout take_apart(const Bytes &der, bool pkcs8) {
  std::size_t at = 0;
  const Tlv outer = read_tlv(der, at);
  const std::vector<Tlv> parts = children(outer.content);
  Layout l;
  l.pkcs8 = pkcs8;
  // In PKCS#8 the version comes first and moves the AlgorithmIdentifier to index 1; in a
  // SubjectPublicKeyInfo it is at index 0. The key element follows it in both.
  const std::size_t alg = pkcs8 ? 1 : 0;
  l.oid = tlv(0x06, children(parts.at(alg).content).at(0).content);
  l.key = parts.at(alg + 1);
  return l;
}

// ---- The importers ------------------------------------------------------------------------------

struct Outcome {
  // 0 is success; the tests expect -7 for refused input.
  int32_t status;
  Bytes out;  // what the importer handed back on success (key bytes, then any public key)
  // Compares the output as well as the status, so two successful imports of different keys are
  // unequal.
  bool operator==(const Outcome &o) const { return status == o.status && out == o.out; }
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Outcome. It prints the size in place of the bytes, which keeps failure messages short.
void PrintTo(const Outcome &o, std::ostream *os) {
  *os << "status " << o.status << ", " << o.out.size() << " bytes";
}

// Wraps DER in PEM with 64 characters per line. 48 input bytes are a multiple of 3, so each full
// line encodes to exactly 64 characters without padding, and '=' can appear only on the last one.
std::string armour(const Bytes &der, const std::string &label) {
  std::string text = "-----BEGIN " + label + "-----\n";
  for (std::size_t at = 0; at < der.size(); at += 48) {
    // Must hold the 64 characters and the terminating NUL that EVP_EncodeBlock writes; the
    // returned count leaves the NUL out.
    char line[80];
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(line), der.data() + at,
                                  static_cast<int>(std::min<std::size_t>(48, der.size() - at)));
    text.append(line, static_cast<std::size_t>(n));
    text += '\n';
  }
  return text + "-----END " + label + "-----\n";
}

// `len` is used only on success. A failed import yields empty output whatever it left in the
// buffer or the length, so failures with the same status compare equal.
Outcome key_out(int32_t status, const Bytes &buffer, uint64_t len) {
  return {status, status == 0 ? Bytes(buffer.begin(), buffer.begin() + static_cast<long>(len)) : Bytes{}};
}

using DerImport = std::function<Outcome(const Bytes &)>;
using PemImport = std::function<Outcome(const std::string &)>;

// Each wrapper calls the importer first and reads the lengths it reported afterwards.
Outcome kem_public(const Bytes &d) {
  Bytes k(4096);
  // Goes in as the buffer's capacity and is read back as the length of the key.
  uint64_t len = k.size();
  // The status needs a statement of its own: C++ leaves the evaluation order of function arguments
  // open, so with the import nested in the key_out() call, `len` could be copied before the
  // importer had set it.
  const int32_t status = VESK_KEM_import_public_key_der(d.data(), d.size(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome kem_public_pem(const std::string &t) {
  Bytes k(4096);
  uint64_t len = k.size();
  const int32_t status = VESK_KEM_import_public_key_pem(t.c_str(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome mldsa_public(const Bytes &d) {
  Bytes k(4096);
  uint64_t len = k.size();
  const int32_t status = VESK_MLDSA_import_public_key_der(d.data(), d.size(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome mldsa_public_pem(const std::string &t) {
  Bytes k(4096);
  uint64_t len = k.size();
  const int32_t status = VESK_MLDSA_import_public_key_pem(t.c_str(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome slhdsa_public(const Bytes &d) {
  // Enough for SLH-DSA, whose public keys are at most 64 bytes and private keys at most 128.
  Bytes k(128);
  uint64_t len = k.size();
  const int32_t status = VESK_SLHDSA_import_public_key_der(d.data(), d.size(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome slhdsa_public_pem(const std::string &t) {
  Bytes k(128);
  uint64_t len = k.size();
  // Unlike the ML-KEM and ML-DSA PEM importers, those for SLH-DSA take the text length as well as
  // the pointer.
  const int32_t status = VESK_SLHDSA_import_public_key_pem(t.c_str(), t.size(), k.data(), &len);
  return key_out(status, k, len);
}
// Appends the reported parameter set, or the level for ML-KEM, as one byte, so that comparing
// outcomes also catches a key imported under the wrong set. On failure the output stays empty.
Outcome with_set(int32_t status, const Bytes &k, uint64_t len, int32_t set) {
  Outcome o = key_out(status, k, len);
  if (status == 0) {
    o.out.push_back(static_cast<uint8_t>(set));
  }
  return o;
}
Outcome slhdsa_public_ex(const Bytes &d) {
  Bytes k(128);
  uint64_t len = k.size();
  int32_t set = 0;
  const int32_t status = VESK_SLHDSA_import_public_key_der_ex(d.data(), d.size(), k.data(), &len, &set);
  return with_set(status, k, len, set);
}
Outcome slhdsa_public_pem_ex(const std::string &t) {
  Bytes k(128);
  uint64_t len = k.size();
  int32_t set = 0;
  const int32_t status = VESK_SLHDSA_import_public_key_pem_ex(t.c_str(), t.size(), k.data(), &len, &set);
  return with_set(status, k, len, set);
}
Outcome kem_private(const Bytes &d) {
  // This importer reports no length: the ML-KEM seed is always 64 bytes (d and z, 32 each), hence
  // the constant passed on below.
  Bytes seed(64);
  int32_t level = 0;
  const int32_t status = VESK_KEM_import_private_key_der(d.data(), d.size(), &level, seed.data());
  return with_set(status, seed, 64, level);
}
Outcome kem_private_pem(const std::string &t) {
  Bytes seed(64);
  int32_t level = 0;
  const int32_t status = VESK_KEM_import_private_key_pem(t.c_str(), &level, seed.data());
  return with_set(status, seed, 64, level);
}
// Joins two outputs of one import, the second directly behind the first. Like key_out(), it reads
// neither length unless the import succeeded.
Outcome both_keys(int32_t status, const Bytes &sk, uint64_t sk_len, const Bytes &pk, uint64_t pk_len) {
  Outcome o = key_out(status, sk, sk_len);
  if (status == 0) {
    o.out.insert(o.out.end(), pk.begin(), pk.begin() + static_cast<long>(pk_len));
  }
  return o;
}
Outcome kem_private_ex(const Bytes &d) {
  // The seed buffer starts with a recognisable fill and goes into the outcome in full. If an
  // importer writes no seed, the 0xEE bytes remain and compare equal between two such imports,
  // while a seed written for one file and not for the other shows up as a difference.
  Bytes dk(4096), seed(64, 0xEE);
  uint64_t dk_len = dk.size();
  int32_t level = 0, format = 0;
  const int32_t status = VESK_KEM_import_private_key_der_ex(d.data(), d.size(), &level, dk.data(), &dk_len,
                                                            seed.data(), &format);
  Outcome o = both_keys(status, dk, dk_len, seed, seed.size());
  if (status == 0) {
    // Level and key format take part in the comparison too, so the same key bytes reported under
    // another format do not count as equal.
    o.out.insert(o.out.end(), {static_cast<uint8_t>(level), static_cast<uint8_t>(format)});
  }
  return o;
}
Outcome kem_private_pem_ex(const std::string &t) {
  Bytes dk(4096), seed(64, 0xEE);
  uint64_t dk_len = dk.size();
  int32_t level = 0, format = 0;
  const int32_t status =
      VESK_KEM_import_private_key_pem_ex(t.c_str(), &level, dk.data(), &dk_len, seed.data(), &format);
  Outcome o = both_keys(status, dk, dk_len, seed, seed.size());
  if (status == 0) {
    o.out.insert(o.out.end(), {static_cast<uint8_t>(level), static_cast<uint8_t>(format)});
  }
  return o;
}
Outcome mldsa_private(const Bytes &d) {
  Bytes k(8192);
  uint64_t len = k.size();
  const int32_t status = VESK_MLDSA_import_private_key_der(d.data(), d.size(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome mldsa_private_pem(const std::string &t) {
  Bytes k(8192);
  uint64_t len = k.size();
  const int32_t status = VESK_MLDSA_import_private_key_pem(t.c_str(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome mldsa_private_format(const Bytes &d) {
  // Private and public key have separate buffers and lengths; both end up in the outcome, so a
  // variation that altered only the returned public key would be noticed.
  Bytes sk(8192), pk(4096);
  uint64_t sk_len = sk.size(), pk_len = pk.size();
  const int32_t status =
      VESK_MLDSA_import_private_key_der_format(d.data(), d.size(), sk.data(), &sk_len, pk.data(), &pk_len);
  return both_keys(status, sk, sk_len, pk, pk_len);
}
Outcome mldsa_private_pem_format(const std::string &t) {
  Bytes sk(8192), pk(4096);
  uint64_t sk_len = sk.size(), pk_len = pk.size();
  const int32_t status =
      VESK_MLDSA_import_private_key_pem_format(t.c_str(), sk.data(), &sk_len, pk.data(), &pk_len);
  return both_keys(status, sk, sk_len, pk, pk_len);
}
Outcome slhdsa_private(const Bytes &d) {
  Bytes k(128);
  uint64_t len = k.size();
  const int32_t status = VESK_SLHDSA_import_private_key_der(d.data(), d.size(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome slhdsa_private_pem(const std::string &t) {
  Bytes k(128);
  uint64_t len = k.size();
  const int32_t status = VESK_SLHDSA_import_private_key_pem(t.c_str(), t.size(), k.data(), &len);
  return key_out(status, k, len);
}
Outcome slhdsa_private_ex(const Bytes &d) {
  Bytes k(128);
  uint64_t len = k.size();
  int32_t set = 0;
  const int32_t status = VESK_SLHDSA_import_private_key_der_ex(d.data(), d.size(), k.data(), &len, &set);
  return with_set(status, k, len, set);
}
Outcome slhdsa_private_pem_ex(const std::string &t) {
  Bytes k(128);
  uint64_t len = k.size();
  int32_t set = 0;
  const int32_t status = VESK_SLHDSA_import_private_key_pem_ex(t.c_str(), t.size(), k.data(), &len, &set);
  return with_set(status, k, len, set);
}

// One valid key file and the importers that read it.
struct Subject {
  std::string name;
  // Decides three things: how the file is taken apart, which PEM label it gets, and whether
  // changes marked private_only apply.
  bool pkcs8;
  Bytes der;
  Bytes public_key;  // the key pair's public key (the [1] field of a version-1 private key)
  // The string names the importer in failure messages.
  std::vector<std::pair<std::string, DerImport>> der_importers;
  std::vector<std::pair<std::string, PemImport>> pem_importers;
};

Bytes concat(const Bytes &a, const Bytes &b) { return cat({a, b}); }

// Builds every file through the library's own exporters. The checks are EXPECT, not ASSERT,
// because GoogleTest's fatal assertions can be used only in functions returning void; a failed
// export is reported, but the list is still completed.
std::vector<Subject> subjects() {
  std::vector<Subject> all;
  // ML-KEM-768: a key pair from a fixed seed.
  const Bytes kem_seed = pattern_bytes(64, 3);
  // The ML-KEM-768 sizes of the encapsulation and decapsulation key.
  Bytes kem_pk(1184), kem_sk(2400);
  EXPECT_EQ(VESK_KEM_keypair_from_seed(3, kem_pk.data(), kem_sk.data(), kem_seed.data()), 0);
  Bytes der(4096);
  uint64_t len = der.size();
  EXPECT_EQ(VESK_KEM_export_public_key_der(kem_pk.data(), kem_pk.size(), der.data(), &len), 0);
  all.push_back({"ML-KEM public",
                 false,
                 Bytes(der.begin(), der.begin() + static_cast<long>(len)),
                 kem_pk,
                 {{"der", kem_public}},
                 {{"pem", kem_public_pem}}});
  // The previous export replaced `len` with its output size, so the capacity has to be restored
  // before the buffer is used again. The same holds before each later export.
  len = der.size();
  EXPECT_EQ(VESK_KEM_export_private_key_der(3, kem_seed.data(), der.data(), &len), 0);
  all.push_back({"ML-KEM seed",
                 true,
                 Bytes(der.begin(), der.begin() + static_cast<long>(len)),
                 kem_pk,
                 {{"der", kem_private}, {"der_ex", kem_private_ex}},
                 {{"pem", kem_private_pem}, {"pem_ex", kem_private_pem_ex}}});
  for (const auto &[name, format] : {std::pair{"ML-KEM expandedKey", VESK_KEM_KEY_FORMAT_EXPANDED_KEY},
                                     std::pair{"ML-KEM both", VESK_KEM_KEY_FORMAT_BOTH}}) {
    len = der.size();
    // These two forms are paired with the _ex importers only, which return the decapsulation key
    // and the format besides the seed.
    EXPECT_EQ(VESK_KEM_export_private_key_der_ex(3, format, kem_seed.data(), nullptr, der.data(), &len), 0);
    all.push_back({name,
                   true,
                   Bytes(der.begin(), der.begin() + static_cast<long>(len)),
                   kem_pk,
                   {{"der_ex", kem_private_ex}},
                   {{"pem_ex", kem_private_pem_ex}}});
  }

  // ML-DSA-44: a key pair of the NIST key-generation vectors, in each of the library's forms.
  const auto block =
      vesk::test::read_blocks(vesk::test::vector_path("nist/mldsa_nist_keygen_44_tests.txt")).at(0);
  const Bytes xi = block.bytes("seed"), dsa_pk = block.bytes("pub"), dsa_sk = block.bytes("priv");
  len = der.size();
  EXPECT_EQ(VESK_MLDSA_export_public_key_der(dsa_pk.data(), dsa_pk.size(), der.data(), &len), 0);
  all.push_back({"ML-DSA public",
                 false,
                 Bytes(der.begin(), der.begin() + static_cast<long>(len)),
                 dsa_pk,
                 {{"der", mldsa_public}},
                 {{"pem", mldsa_public_pem}}});
  // Each entry pairs the exporter's input with the format requested. The three RAW entries differ
  // only in that input: for ML-DSA-44 it is 2560 bytes for the expanded key, 2592 with the 32-byte
  // seed in front, and 3872 with the 1312-byte public key behind.
  const std::pair<const char *, std::pair<Bytes, int32_t>> dsa_forms[] = {
      {"ML-DSA expanded", {dsa_sk, VESK_MLDSA_KEY_FORMAT_RAW}},
      {"ML-DSA seed and expanded", {concat(xi, dsa_sk), VESK_MLDSA_KEY_FORMAT_RAW}},
      {"ML-DSA expanded and public", {concat(dsa_sk, dsa_pk), VESK_MLDSA_KEY_FORMAT_RAW}},
      {"ML-DSA nested", {concat(xi, dsa_sk), VESK_MLDSA_KEY_FORMAT_BOTH}},
      {"ML-DSA seed", {concat(xi, dsa_sk), VESK_MLDSA_KEY_FORMAT_SEED}},
      {"ML-DSA expandedKey", {dsa_sk, VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY}},
  };
  Bytes big(16384);
  for (const auto &[name, form] : dsa_forms) {
    len = big.size();
    EXPECT_EQ(VESK_MLDSA_export_private_key_der_format(form.first.data(), form.first.size(), big.data(), &len,
                                                       form.second),
              0);
    all.push_back({name,
                   true,
                   Bytes(big.begin(), big.begin() + static_cast<long>(len)),
                   dsa_pk,
                   {{"der", mldsa_private}, {"der_format", mldsa_private_format}},
                   {{"pem", mldsa_private_pem}, {"pem_format", mldsa_private_pem_format}}});
  }

  // SLH-DSA-SHAKE-192f (set 10), labelled with its own OID.
  const auto slh =
      vesk::test::read_blocks(vesk::test::vector_path("cross/slhdsa_shake_192f_keygen.txt")).at(0);
  const Bytes slh_pk = slh.bytes("pub"), slh_sk = slh.bytes("priv");
  len = der.size();
  // The set number is passed explicitly and must match the vector file read above, here and in the
  // private export below.
  EXPECT_EQ(VESK_SLHDSA_export_public_key_der_ex(10, slh_pk.data(), slh_pk.size(), der.data(), &len), 0);
  all.push_back({"SLH-DSA public",
                 false,
                 Bytes(der.begin(), der.begin() + static_cast<long>(len)),
                 slh_pk,
                 {{"der", slhdsa_public}, {"der_ex", slhdsa_public_ex}},
                 {{"pem", slhdsa_public_pem}, {"pem_ex", slhdsa_public_pem_ex}}});
  len = der.size();
  EXPECT_EQ(VESK_SLHDSA_export_private_key_der_ex(10, slh_sk.data(), slh_sk.size(), der.data(), &len), 0);
  all.push_back({"SLH-DSA private",
                 true,
                 Bytes(der.begin(), der.begin() + static_cast<long>(len)),
                 slh_pk,
                 {{"der", slhdsa_private}, {"der_ex", slhdsa_private_ex}},
                 {{"pem", slhdsa_private_pem}, {"pem_ex", slhdsa_private_pem_ex}}});
  return all;
}

// ---- The malformations --------------------------------------------------------------------------

struct Change {
  const char *what;
  // Set for changes to the version or to fields that only PKCS#8 has. On a public key a version
  // change would not reach the output, and the test's check that the file really differs would
  // fail.
  bool private_only;
  // Edits a fresh copy of the layout, so changes do not add up. The subject is passed for those
  // that need its public key.
  std::function<void(Layout &, const Subject &)> apply;
};

// The [1] publicKey field as an implicitly tagged BIT STRING: tag 0x81, then a zero for "no unused
// bits", then the key. An ML-KEM-768 key of 1184 bytes gives 81 82 04 A1 00 and the key, as 0x04A1
// = 1185.
Bytes public_key_field(const Bytes &key) { return tlv(0x81, concat({0x00}, key)); }
// Changes one bit in the middle and keeps the length, so the field stays well-formed and only a
// comparison with the real key can tell. The input must not be empty.
Bytes flipped(Bytes b) {
  b[b.size() / 2] ^= 0x01;
  return b;
}

// Built once, on first use; the static storage keeps the returned reference valid. Apart from the
// intended defect an entry should leave the file correct, otherwise a refusal says nothing about
// the rule it names.
const std::vector<Change> &malformations() {
  static const std::vector<Change> all = {
      {"non-minimal outer length", false, [](Layout &l, const Subject &) { l.padded_outer = true; }},
      {"non-minimal AlgorithmIdentifier length", false,
       [](Layout &l, const Subject &) { l.padded_algorithm = true; }},
      {"non-minimal key length", false, [](Layout &l, const Subject &) { l.padded_key = true; }},
      {"outer length one too long", false, [](Layout &l, const Subject &) { l.outer_delta = 1; }},
      {"outer length one too short", false, [](Layout &l, const Subject &) { l.outer_delta = -1; }},
      {"AlgorithmIdentifier length one too long", false,
       [](Layout &l, const Subject &) { l.algorithm_delta = 1; }},
      {"AlgorithmIdentifier length one too short", false,
       [](Layout &l, const Subject &) { l.algorithm_delta = -1; }},
      {"a byte after the outer SEQUENCE", false, [](Layout &l, const Subject &) { l.trailing = {0x00}; }},
      {"a megabyte of zeros after the outer SEQUENCE", false,
       [](Layout &l, const Subject &) { l.trailing.assign(1 << 20, 0x00); }},
      {"an element after the key", false,
       [](Layout &l, const Subject &) {
         // A complete, well-formed NULL element, counted in the outer length, so the refusal has
         // to come from its presence and not from a length mismatch.
         l.after = {0x05, 0x00};
       }},
      {"a NULL parameter", false,
       [](Layout &l, const Subject &) {
         l.parameter = {0x05, 0x00};
       }},
      {"a NULL before the key", false,
       [](Layout &l, const Subject &) {
         l.between = {0x05, 0x00};
       }},
      {"an OID with an extra arc", false,
       [](Layout &l, const Subject &) {
         // Skips the tag and a one-byte length, which is right as long as the OID content is
         // shorter than 128 bytes. The added 0x01 has its high bit clear and so forms a complete
         // arc, and tlv() writes a new length that includes it.
         Bytes content(l.oid.begin() + 2, l.oid.end());
         content.push_back(0x01);
         l.oid = tlv(0x06, content);
       }},
      {"version 2", true,
       [](Layout &l, const Subject &) {
         l.version = {0x02, 0x01, 0x02};
       }},
      {"version in two bytes", true,
       [](Layout &l, const Subject &) {
         // Still the value 0, but DER requires the shortest INTEGER encoding.
         l.version = {0x02, 0x02, 0x00, 0x00};
       }},
      {"version -1", true,
       [](Layout &l, const Subject &) {
         // INTEGER content is two's complement, so a single 0xFF byte is -1, not 255.
         l.version = {0x02, 0x01, 0xFF};
       }},
      {"version as an OCTET STRING", true,
       [](Layout &l, const Subject &) {
         // Length and value are those of the valid version; only the tag differs.
         l.version = {0x04, 0x01, 0x00};
       }},
      {"a public key in version 0", true,
       [](Layout &l, const Subject &s) { l.after = public_key_field(s.public_key); }},
      {"another public key in version 1", true,
       [](Layout &l, const Subject &s) {
         // Version 1 permits the field, which leaves the wrong key as the only reason to refuse.
         l.version = {0x02, 0x01, 0x01};
         l.after = public_key_field(flipped(s.public_key));
       }},
      {"a public key one byte short in version 1", true,
       [](Layout &l, const Subject &s) {
         l.version = {0x02, 0x01, 0x01};
         // tlv() computes the length from the shortened key, so the DER is consistent and only the
         // key size is wrong.
         l.after = public_key_field(Bytes(s.public_key.begin(), s.public_key.end() - 1));
       }},
      {"a public key with unused bits", true,
       [](Layout &l, const Subject &s) {
         l.version = {0x02, 0x01, 0x01};
         // The key bytes are the right ones, but the leading 0x01 declares the last bit unused.
         l.after = tlv(0x81, concat({0x01}, s.public_key));
       }},
      {"attributes after the public key", true,
       [](Layout &l, const Subject &s) {
         l.version = {0x02, 0x01, 0x01};
         // Both fields are valid by themselves; the order is wrong, since [0] attributes come
         // before [1] publicKey. The table of allowed variations has the same pair in the right
         // order.
         l.after = concat(public_key_field(s.public_key), tlv(0xA0, {0x30, 0x00}));
       }},
      {"two attribute sets", true,
       [](Layout &l, const Subject &) { l.after = concat(tlv(0xA0, {}), tlv(0xA0, {})); }},
  };
  return all;
}

// The variations the standards allow: each imports to what the canonical file gives.
const std::vector<Change> &allowed() {
  static const std::vector<Change> all = {
      {"version 1", true,
       [](Layout &l, const Subject &) {
         // The public key is optional in version 1, so the higher number alone must be accepted.
         l.version = {0x02, 0x01, 0x01};
       }},
      {"version 1 with the public key", true,
       [](Layout &l, const Subject &s) {
         l.version = {0x02, 0x01, 0x01};
         l.after = public_key_field(s.public_key);
       }},
      {"attributes", true,
       [](Layout &l, const Subject &) {
         // One attribute with OID 1.2.3 and an empty value set: A0 08 30 06 06 02 2A 03 31 00. The
         // first OID byte 0x2A is 42 = 40 * 1 + 2, which stands for the arcs 1.2.
         l.after = tlv(0xA0, tlv(0x30, cat({tlv(0x06, {0x2A, 0x03}), tlv(0x31, {})})));
       }},
      {"version 1 with attributes and the public key", true,
       [](Layout &l, const Subject &s) {
         l.version = {0x02, 0x01, 0x01};
         // An empty attribute set, A0 00, followed by the public key.
         l.after = concat(tlv(0xA0, {}), public_key_field(s.public_key));
       }},
  };
  return all;
}

// The armour has to carry the label that fits the file, so that a PEM refusal is due to the DER
// inside and not to the label.
std::string label_of(const Subject &s) { return s.pkcs8 ? "PRIVATE KEY" : "PUBLIC KEY"; }

TEST(StrictDer, EveryMalformationIsRefusedByEveryImporter) {
  for (const Subject &s : subjects()) {
    const Layout base = take_apart(s.der, s.pkcs8);
    // Without this, a part that take_apart() dropped would make each changed file differ in more
    // than the intended place. Being fatal, a mismatch ends the whole test.
    ASSERT_EQ(base.encode(), s.der) << s.name;  // the layout rebuilds the file exactly
    for (const Change &change : malformations()) {
      if (change.private_only && !s.pkcs8) {
        continue;
      }
      Layout l = base;
      change.apply(l, s);
      const Bytes der = l.encode();
      // Guards against a change without effect, which would leave a valid file that the importers
      // rightly accept.
      ASSERT_NE(der, s.der) << s.name << ": " << change.what;
      for (const auto &[name, import] : s.der_importers) {
        EXPECT_EQ(import(der).status, -7) << s.name << " " << name << ": " << change.what;
      }
      // The armour is correct and encodes the malformed DER exactly, so the PEM importers face the
      // same defect as the DER ones.
      const std::string text = armour(der, label_of(s));
      for (const auto &[name, import] : s.pem_importers) {
        EXPECT_EQ(import(text).status, -7) << s.name << " " << name << ": " << change.what;
      }
    }
  }
}

TEST(StrictDer, AllowedVariationsImportToTheSameKey) {
  for (const Subject &s : subjects()) {
    const Layout base = take_apart(s.der, s.pkcs8);
    for (const Change &change : allowed()) {
      // Every entry of allowed() is private_only at present, so public keys pass through this loop
      // without an import.
      if (change.private_only && !s.pkcs8) {
        continue;
      }
      Layout l = base;
      change.apply(l, s);
      // A stored public key changes nothing: the ML-DSA format-aware imports hand back the
      // public key of every form, the one derived from an expanded key alone included.
      auto expect = [&](const std::string &name, Outcome expected) {
        // Checks that the canonical file really imports. Comparing outcomes alone would also pass
        // if both imports failed with the same status.
        EXPECT_EQ(expected.status, 0) << s.name << " " << name;
        return expected;
      };
      const Bytes der = l.encode();
      for (const auto &[name, import] : s.der_importers) {
        // The reference comes from the same importer, because the importers return different
        // things, such as a seed from one and an expanded key from another.
        EXPECT_EQ(import(der), expect(name, import(s.der))) << s.name << " " << name << ": " << change.what;
      }
      const std::string text = armour(der, label_of(s));
      for (const auto &[name, import] : s.pem_importers) {
        EXPECT_EQ(import(text), expect(name, import(armour(s.der, label_of(s)))))
            << s.name << " " << name << ": " << change.what;
      }
    }
  }
}

// PEM: the begin line must be a line of its own; the body only base64 of exactly the DER.
TEST(StrictPem, ArmourAndBodyRulesHoldForEveryImporter) {
  for (const Subject &s : subjects()) {
    const std::string label = label_of(s);
    const std::string good = armour(s.der, label);
    const std::string begin = "-----BEGIN " + label + "-----";
    // Starts at the first base64 character: the + 1 skips the newline that ends the begin line, so
    // each case can supply its own separator.
    const std::string after_begin = good.substr(begin.size() + 1);
    // The start of the end line. Text inserted here follows the newline of the last base64 line
    // and so forms a line of its own inside the body.
    const std::size_t end_at = good.find("-----END");
    struct Case {
      std::string text;
      bool accepted;
      const char *what;
    };
    // In the case with "AAAA" the extra line is valid base64 for three zero bytes, so it tests
    // excess data, whereas "!!!!" and "-" lie outside the base64 alphabet.
    const Case cases[] = {
        {"Comment: text before\n\n" + good + "text after\n", true, "other lines around the armour"},
        {begin + "\r\n" + after_begin, true, "CR LF after the begin line"},
        {begin + after_begin, false, "begin line glued to the base64"},
        {"junk" + good, false, "junk before the dashes on the begin line"},
        {"text\njunk " + good, false, "junk before the dashes after an earlier line"},
        {begin + " \n" + after_begin, false, "a space after the begin line's dashes"},
        {good.substr(0, end_at) + "AAAA\n" + good.substr(end_at), false, "base64 of more than the DER"},
        {good.substr(0, end_at) + "!!!!\n" + good.substr(end_at), false, "other characters after the base64"},
        {good.substr(0, end_at) + "-\n" + good.substr(end_at), false, "a dash after the base64"},
    };
    for (const Case &c : cases) {
      for (const auto &[name, import] : s.pem_importers) {
        const Outcome o = import(c.text);
        if (c.accepted) {
          // The accepted texts must give the same complete outcome as the unaltered armour, not
          // just the same status.
          EXPECT_EQ(o, import(good)) << s.name << " " << name << ": " << c.what;
        } else {
          EXPECT_EQ(o.status, -7) << s.name << " " << name << ": " << c.what;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vesk::test::keys
