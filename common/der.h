// DER building blocks of the key encoders: the definite-length rules, a bounds-checked reader
// and the object identifiers of the three families.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::der {

// ASN.1 tags the key structures use.
inline constexpr std::uint8_t kTagInteger = 0x02;
inline constexpr std::uint8_t kTagBitString = 0x03;
inline constexpr std::uint8_t kTagOctetString = 0x04;
inline constexpr std::uint8_t kTagNull = 0x05;
inline constexpr std::uint8_t kTagOid = 0x06;
inline constexpr std::uint8_t kTagSequence = 0x30;

// Object identifiers, content bytes only (each is written 06 09 followed by these nine bytes).
// 2.16.840.1.101.3.4 is 60 86 48 01 65 03 04; then 04 n for ML-KEM, 03 n for the signatures.
inline constexpr std::size_t kOidLength = 9;
inline constexpr std::uint8_t OID_ML_KEM_512[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                            0x03, 0x04, 0x04, 0x01};
inline constexpr std::uint8_t OID_ML_KEM_768[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                            0x03, 0x04, 0x04, 0x02};
inline constexpr std::uint8_t OID_ML_KEM_1024[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                             0x03, 0x04, 0x04, 0x03};
inline constexpr std::uint8_t OID_ML_DSA_44[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                           0x03, 0x04, 0x03, 0x11};
inline constexpr std::uint8_t OID_ML_DSA_65[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                           0x03, 0x04, 0x03, 0x12};
inline constexpr std::uint8_t OID_ML_DSA_87[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                           0x03, 0x04, 0x03, 0x13};
// SLH-DSA: 2.16.840.1.101.3.4.3.20 to .31, the last arc being the set id plus 19.
inline constexpr std::uint8_t OID_BASE[8] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x03};

// Reads one DER length at cursor (which must lie before end) and advances past it. A first byte
// below 0x80 is the length; 0x81 to 0x84 announce one to four big-endian length bytes, which must
// lie before end. Returns the number of bytes consumed (1 to 5), or 0 on failure, in which case
// value is unspecified and cursor may have moved. The value is not compared with what remains.
int asn1_decode_length(const std::uint8_t *&cursor, const std::uint8_t *end, std::uint64_t &value) noexcept;

// Writes length in DER form: one byte below 128, else 0x81, 0x82 or 0x83 and one, two or three
// big-endian bytes. Returns the bytes written (1 to 4). Lengths of 2^24 and above cannot be
// written; encoded_length_size reports 0 for them and callers refuse such sizes first.
std::size_t asn1_encode_length(std::uint8_t *out, std::uint64_t length) noexcept;

// The number of bytes asn1_encode_length writes for length; 0 for lengths of 2^24 or more.
constexpr std::size_t encoded_length_size(std::uint64_t length) noexcept {
  return length < 0x80 ? 1 : length < 0x100 ? 2 : length < 0x10000 ? 3 : length < 0x1000000 ? 4 : 0;
}

// A cursor over [begin, end) that never reads outside it. Every method returns false, leaving
// the reader at an unspecified position inside the range, when the input does not hold what
// is asked for.
class Reader {
 public:
  Reader(const std::uint8_t *data, std::size_t len) noexcept : cursor_(data), end_(data + len) {}

  const std::uint8_t *position() const noexcept { return cursor_; }
  std::size_t remaining() const noexcept { return static_cast<std::size_t>(end_ - cursor_); }

  // The next byte equals tag; consumes it.
  bool expect(std::uint8_t tag) noexcept {
    if (cursor_ >= end_ || *cursor_ != tag) return false;
    ++cursor_;
    return true;
  }
  // The next bytes equal bytes[0..len); consumes them.
  bool expect(const std::uint8_t *bytes, std::size_t len) noexcept;
  // One byte, whatever it is.
  bool byte(std::uint8_t &out) noexcept {
    if (cursor_ >= end_) return false;
    out = *cursor_++;
    return true;
  }
  // A DER length (asn1_decode_length).
  bool length(std::uint64_t &value) noexcept { return asn1_decode_length(cursor_, end_, value) != 0; }
  // A length that is also followed by at least that many bytes.
  bool length_within(std::uint64_t &value) noexcept { return length(value) && value <= remaining(); }
  // Moves past count bytes, which must all be there.
  bool skip(std::uint64_t count) noexcept {
    if (count > remaining()) return false;
    cursor_ += count;
    return true;
  }
  // Moves past count bytes and hands back where they start.
  bool take(std::uint64_t count, const std::uint8_t *&start) noexcept {
    start = cursor_;
    return skip(count);
  }

 private:
  const std::uint8_t *cursor_;
  const std::uint8_t *end_;
};

}  // namespace vesk::der
