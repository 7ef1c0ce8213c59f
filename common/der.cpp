// DER length rules and the bounds-checked reader.
#include "common/der.h"

#include <cstring>

namespace vesk::der {

int asn1_decode_length(const std::uint8_t *&cursor, const std::uint8_t *end, std::uint64_t &value) noexcept {
  if (cursor == nullptr || cursor >= end) return 0;
  const std::uint8_t first = *cursor++;
  if (first < 0x80) {
    value = first;
    return 1;
  }
  const unsigned count = first & 0x7Fu;
  if (count < 1 || count > 4 || static_cast<std::size_t>(end - cursor) < count) return 0;
  std::uint64_t v = 0;
  for (unsigned i = 0; i < count; ++i) v = (v << 8) | *cursor++;
  value = v;
  return static_cast<int>(count) + 1;
}

std::size_t asn1_encode_length(std::uint8_t *out, std::uint64_t length) noexcept {
  const std::size_t size = encoded_length_size(length);
  if (size == 1) {
    out[0] = static_cast<std::uint8_t>(length);
    return 1;
  }
  if (size == 0) return 0;
  out[0] = static_cast<std::uint8_t>(0x80 | (size - 1));
  for (std::size_t i = 1; i < size; ++i) out[i] = static_cast<std::uint8_t>(length >> (8 * (size - 1 - i)));
  return size;
}

bool Reader::expect(const std::uint8_t *bytes, std::size_t len) noexcept {
  if (len > remaining() || std::memcmp(cursor_, bytes, len) != 0) return false;
  cursor_ += len;
  return true;
}

}  // namespace vesk::der
