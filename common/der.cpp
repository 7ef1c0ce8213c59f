// DER length rules and the bounds-checked reader.
#include "common/der.h"

#include <cstring>

namespace vesk::der {

int asn1_decode_length(const std::uint8_t *&cursor, const std::uint8_t *end, std::uint64_t &value) noexcept {
  if (cursor == nullptr || cursor >= end) {
    return 0;
  }
  const std::uint8_t first = *cursor++;
  if (first < 0x80) {
    value = first;
    return 1;
  }
  const unsigned count = first & 0x7Fu;
  // A count of 0 is the byte 0x80, BER's indefinite form, which DER forbids. The cap of 4 keeps
  // the value below 2^32, and the test against what remains must come before the next check, which
  // reads *cursor.
  if (count < 1 || count > 4 || static_cast<std::size_t>(end - cursor) < count) {
    return 0;
  }
  // DER: no leading zero byte, and the long form only for lengths the short form cannot hold.
  if (*cursor == 0 || (count == 1 && *cursor < 0x80)) {
    return 0;
  }
  // For 82 01 00 the count is 2, v goes 0x01 then 0x0100, and the call yields 256 and returns 3.
  std::uint64_t v = 0;
  for (unsigned i = 0; i < count; ++i) {
    v = (v << 8) | *cursor++;
  }
  value = v;
  return static_cast<int>(count) + 1;
}

std::size_t asn1_encode_length(std::uint8_t *out, std::uint64_t length) noexcept {
  const std::size_t size = encoded_length_size(length);
  if (size == 1) {
    out[0] = static_cast<std::uint8_t>(length);
    return 1;
  }
  if (size == 0) {
    return 0;
  }
  // For 300 (0x012C) the size is 3, so the first byte is 0x82; the shifts are then 8 and 0, giving
  // 01 2C.
  out[0] = static_cast<std::uint8_t>(0x80 | (size - 1));
  for (std::size_t i = 1; i < size; ++i) {
    out[i] = static_cast<std::uint8_t>(length >> (8 * (size - 1 - i)));
  }
  return size;
}

bool Reader::expect(const std::uint8_t *bytes, std::size_t len) noexcept {
  // The length test runs first so that memcmp never reads past end_; the cursor moves only after a
  // full match.
  if (len > remaining() || std::memcmp(cursor_, bytes, len) != 0) {
    return false;
  }
  cursor_ += len;
  return true;
}

bool Reader::element(std::uint8_t tag, const std::uint8_t *&content, std::size_t &len) noexcept {
  std::uint64_t length = 0;
  // The order follows the encoding: tag, length, content. take() compares the 64-bit length with
  // what remains, so the later cast to size_t loses nothing.
  if (!expect(tag) || asn1_decode_length(cursor_, end_, length) == 0 || !take(length, content)) {
    return false;
  }
  len = static_cast<std::size_t>(length);
  return true;
}

bool Reader::element(std::uint8_t tag, Reader &inside) noexcept {
  const std::uint8_t *content = nullptr;
  std::size_t len = 0;
  if (!element(tag, content, len)) {
    return false;
  }
  // The new reader ends where the content ends, so nested reads cannot run into the elements that
  // follow; the caller has to test at_end() on it to refuse leftovers.
  inside = Reader(content, len);
  return true;
}

bool oid_equals(const Span &oid, const std::uint8_t *expected) noexcept {
  return oid.size == kOidLength && std::memcmp(oid.data, expected, kOidLength) == 0;
}

namespace {

// AlgorithmIdentifier ::= SEQUENCE { algorithm OBJECT IDENTIFIER } (no parameters).
bool read_algorithm(Reader &in, Span &oid) noexcept {
  Reader algorithm(nullptr, 0);
  // The at_end() test is what refuses parameters: even an explicit NULL (05 00) after the OID
  // leaves two bytes unread.
  return in.element(kTagSequence, algorithm) && algorithm.element(kTagOid, oid.data, oid.size) &&
         oid.size > 0 && algorithm.at_end();
}

// BIT STRING content with no unused bits: the bytes after the leading 0x00.
bool bit_string_bytes(const std::uint8_t *content, std::size_t len, Span &bytes) noexcept {
  // Empty content lacks even the unused-bits byte, so the length is tested before content[0].
  // Content of just 0x00 passes, giving a span of size 0 whose data is not null.
  if (len == 0 || content[0] != 0x00) {
    return false;
  }
  bytes.data = content + 1;
  bytes.size = len - 1;
  return true;
}

// The whole input is one SEQUENCE.
bool outer_sequence(const std::uint8_t *der, std::size_t len, Reader &inside) noexcept {
  if (der == nullptr) {
    return false;
  }
  Reader in(der, len);
  return in.element(kTagSequence, inside) && in.at_end();
}

}  // namespace

bool read_subject_public_key_info(const std::uint8_t *der, std::size_t len,
                                  SubjectPublicKeyInfo &out) noexcept {
  Reader info(nullptr, 0);
  // Parsing fills a local copy, so out keeps its old value when any step fails.
  SubjectPublicKeyInfo parsed;
  const std::uint8_t *bits = nullptr;
  std::size_t bits_len = 0;
  if (!outer_sequence(der, len, info) || !read_algorithm(info, parsed.oid) ||
      !info.element(kTagBitString, bits, bits_len) || !info.at_end() ||
      !bit_string_bytes(bits, bits_len, parsed.key)) {
    return false;
  }
  out = parsed;
  return true;
}

bool read_one_asymmetric_key(const std::uint8_t *der, std::size_t len, OneAsymmetricKey &out) noexcept {
  Reader key(nullptr, 0);
  OneAsymmetricKey parsed;
  const std::uint8_t *version = nullptr;
  std::size_t version_len = 0;
  if (!outer_sequence(der, len, key) || !key.element(kTagInteger, version, version_len)) {
    return false;
  }
  // Version ::= INTEGER { v1(0), v2(1) }, in its one-byte DER form.
  if (version_len != 1 || version[0] > 1) {
    return false;
  }
  if (!read_algorithm(key, parsed.oid) ||
      !key.element(kTagOctetString, parsed.private_key.data, parsed.private_key.size)) {
    return false;
  }
  // Both optional elements are recognised by peeking at the tag, attributes first. In the opposite
  // order the attributes would remain unread and the final at_end() test would refuse the key.
  std::uint8_t tag = 0;
  if (key.peek(tag) && tag == kTagAttributes) {
    const std::uint8_t *attributes = nullptr;
    std::size_t attributes_len = 0;
    if (!key.element(kTagAttributes, attributes, attributes_len)) {
      return false;
    }
  }
  if (key.peek(tag) && tag == kTagPublicKey) {
    const std::uint8_t *bits = nullptr;
    std::size_t bits_len = 0;
    if (version[0] != 1 || !key.element(kTagPublicKey, bits, bits_len) ||
        !bit_string_bytes(bits, bits_len, parsed.public_key)) {
      return false;
    }
  }
  if (!key.at_end()) {
    return false;
  }
  out = parsed;
  return true;
}

}  // namespace vesk::der
