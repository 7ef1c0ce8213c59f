// The DER length rules of the key encoders.
#include <gtest/gtest.h>

#include "common/der.h"
#include "tests/keys/key_test_support.h"

namespace {

using vesk::test::Bytes;

struct DecodeCase {
  Bytes input;
  int count;  // 0: failure
  std::uint64_t value;
};

TEST(DerLength, DecodeShortLongAndMalformedForms) {
  const DecodeCase cases[] = {
      {{0x00}, 1, 0},
      {{0x7F}, 1, 127},
      {{0x81, 0x80}, 2, 128},
      {{0x82, 0x01, 0x00}, 3, 256},
      {{0x83, 0x01, 0x00, 0x00}, 4, 65536},
      {{0x84, 0xFF, 0xFF, 0xFF, 0xFF}, 5, 0xFFFFFFFFu},
      {{0x82, 0x05, 0x32, 0xAA}, 3, 0x0532},  // the byte after the length is not consumed
      {{}, 0, 0},                             // nothing to read
      {{0x80}, 0, 0},                         // indefinite form
      {{0x85, 1, 2, 3, 4, 5}, 0, 0},          // more than four length bytes
      {{0xFF}, 0, 0},
      {{0x81}, 0, 0},  // length bytes missing
      {{0x84, 0x01, 0x02, 0x03}, 0, 0},
      // Not the shortest form: DER allows exactly one encoding of each length.
      {{0x81, 0x7F}, 0, 0},
      {{0x81, 0x00}, 0, 0},
      {{0x82, 0x00, 0xFF}, 0, 0},
      {{0x83, 0x00, 0xFF, 0xFF}, 0, 0},
      {{0x84, 0x00, 0xFF, 0xFF, 0xFF}, 0, 0},
  };
  for (const DecodeCase &c : cases) {
    // An exact-size heap block, so that any read past the end is caught by the sanitizer.
    Bytes input = c.input;
    const std::uint8_t *begin = input.empty() ? nullptr : input.data();
    const std::uint8_t *cursor = begin;
    const std::uint8_t *end = begin + input.size();
    std::uint64_t value = 12345;
    const int count = vesk::der::asn1_decode_length(cursor, end, value);
    EXPECT_EQ(count, c.count) << vesk::test::to_hex(c.input);
    if (c.count != 0) {
      EXPECT_EQ(value, c.value) << vesk::test::to_hex(c.input);
      EXPECT_EQ(cursor, begin + c.count);
    }
  }
}

TEST(DerLength, EncodeUsesTheShortestFormAndDecodesBack) {
  const std::pair<std::uint64_t, Bytes> cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x81, 0x80}},
      {255, {0x81, 0xFF}},
      {256, {0x82, 0x01, 0x00}},
      {0xFFFF, {0x82, 0xFF, 0xFF}},
      {0x10000, {0x83, 0x01, 0x00, 0x00}},
      {0xFFFFFF, {0x83, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto &[length, expected] : cases) {
    std::uint8_t out[8] = {};
    const std::size_t written = vesk::der::asn1_encode_length(out, length);
    ASSERT_EQ(written, expected.size()) << length;
    EXPECT_EQ(Bytes(out, out + written), expected) << length;
    EXPECT_EQ(vesk::der::encoded_length_size(length), written);
    const std::uint8_t *cursor = out;
    std::uint64_t value = 0;
    EXPECT_EQ(vesk::der::asn1_decode_length(cursor, out + written, value), static_cast<int>(written));
    EXPECT_EQ(value, length);
  }
  EXPECT_EQ(vesk::der::encoded_length_size(0x1000000), 0u);
}

}  // namespace
