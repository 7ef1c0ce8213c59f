// The DER writer of the key encoders: length forms at their boundaries, nested elements whose
// lengths are measured before they are written, and the key structures read back by the
// strict readers. Measuring a body always gives the number of bytes writing it gives.
#include <gtest/gtest.h>

#include "common/der.h"
#include "tests/keys/key_test_support.h"

namespace {

using vesk::test::Bytes;
namespace der = vesk::der;

// Writes body into an exact-size heap block of its measured size; checks that writing gives
// exactly that many bytes.
template <class Body>
Bytes encode(Body body) {
  const std::size_t size = der::measure(body);
  Bytes out(size);
  EXPECT_EQ(der::write(out.data(), body), size);
  return out;
}

Bytes filled(std::size_t n) { return vesk::test::keys::pattern_bytes(n, 7); }

Bytes cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Sizes are constant expressions where every length is fixed.
static_assert(der::measure([](auto &w) {
                der::octet_string(w, nullptr, 300);
                w.element(der::kTagSequence, [](auto &s) { s.byte(0); });
              }) == 304 + 3);

TEST(DerWriter, LengthFormsAtTheBoundaries) {
  const std::pair<std::size_t, Bytes> cases[] = {
      {0, {0x04, 0x00}},
      {127, {0x04, 0x7F}},
      {128, {0x04, 0x81, 0x80}},
      {255, {0x04, 0x81, 0xFF}},
      {256, {0x04, 0x82, 0x01, 0x00}},
      {65535, {0x04, 0x82, 0xFF, 0xFF}},
      {65536, {0x04, 0x83, 0x01, 0x00, 0x00}},
  };
  for (const auto &[size, header] : cases) {
    const std::size_t n = size;  // clang 14 cannot capture a structured binding
    const Bytes content = filled(n);
    const Bytes out = encode([&](auto &w) { der::octet_string(w, content.data(), n); });
    EXPECT_EQ(out, cat(header, content)) << n;
    EXPECT_EQ(der::element_size(n), out.size()) << n;
    der::Reader in(out.data(), out.size());
    const std::uint8_t *read = nullptr;
    std::size_t read_len = 0;
    EXPECT_TRUE(in.element(der::kTagOctetString, read, read_len) && in.at_end()) << n;
    EXPECT_EQ(read_len, n);
  }
}

// Each scope's length is that of everything written inside it, nested elements included, and
// crosses a length-form boundary at each level here: 30 82 01 09 { 30 81 FE { 04 81 FB <251> },
// 02 01 00, 04 03 <3> }.
TEST(DerWriter, NestedScopesCarryTheLengthOfTheirContent) {
  const Bytes inner = filled(251), tail = filled(3);
  const Bytes out = encode([&](auto &w) {
    w.element(der::kTagSequence, [&](auto &outer) {
      outer.element(der::kTagSequence, [&](auto &middle) { der::octet_string(middle, inner.data(), 251); });
      outer.element(der::kTagInteger, [](auto &version) { version.byte(0x00); });
      der::octet_string(outer, tail.data(), 3);
    });
  });
  Bytes expected = {0x30, 0x82, 0x01, 0x09, 0x30, 0x81, 0xFE, 0x04, 0x81, 0xFB};
  expected = cat(cat(expected, inner), {0x02, 0x01, 0x00, 0x04, 0x03});
  expected = cat(expected, tail);
  EXPECT_EQ(out, expected);
  EXPECT_TRUE(vesk::test::keys::openssl_parses_der(out));
}

// The key structures through the writer and back through the strict readers, for key sizes on
// both sides of every length-form boundary of their nested elements.
TEST(DerWriter, KeyStructuresReadBackThroughTheStrictReaders) {
  const std::uint8_t *oid = der::kOidMlDsa65;
  for (std::size_t n : {0u, 1u, 100u, 108u, 109u, 110u, 126u, 127u, 128u, 236u, 237u, 238u, 254u, 255u, 256u,
                        2592u, 65535u, 65536u}) {
    SCOPED_TRACE(n);
    const Bytes key = filled(n);
    const Bytes spki = encode([&](auto &w) { der::subject_public_key_info(w, oid, key.data(), n); });
    der::SubjectPublicKeyInfo info;
    ASSERT_TRUE(der::read_subject_public_key_info(spki.data(), spki.size(), info));
    EXPECT_TRUE(der::oid_equals(info.oid, oid));
    EXPECT_EQ(Bytes(info.key.data, info.key.data + info.key.size), key);

    const Bytes pkcs8 = encode([&](auto &w) {
      der::one_asymmetric_key(w, oid, [&](auto &k) { der::octet_string(k, key.data(), n); });
    });
    der::OneAsymmetricKey parsed;
    ASSERT_TRUE(der::read_one_asymmetric_key(pkcs8.data(), pkcs8.size(), parsed));
    EXPECT_TRUE(der::oid_equals(parsed.oid, oid));
    EXPECT_TRUE(parsed.public_key.empty());
    der::Reader inside(parsed.private_key.data, parsed.private_key.size);
    const std::uint8_t *read = nullptr;
    std::size_t read_len = 0;
    ASSERT_TRUE(inside.element(der::kTagOctetString, read, read_len) && inside.at_end());
    EXPECT_EQ(Bytes(read, read + read_len), key);
  }
}

}  // namespace
