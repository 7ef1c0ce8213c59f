// Shared by the harnesses: the first bytes of a fuzz input choose what is called and how large
// the output buffers are; the rest is the text or DER handed to the parser.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vesk::fuzz {

struct Input {
  const std::uint8_t *data;
  std::size_t size;

  std::uint8_t byte() noexcept {
    if (size == 0) {
      return 0;
    }
    --size;
    return *data++;
  }
};

// An output capacity: mostly the largest the call can need, sometimes smaller, so that the
// buffer-too-small paths are reached as well. Buffers are heap blocks of exactly this size, so
// that the address sanitizer sees any write past them.
inline std::size_t capacity(std::uint8_t mode, std::size_t largest) noexcept {
  if (mode < 128) {
    return largest;
  }
  return (largest * (mode - 128)) / 127;
}

}  // namespace vesk::fuzz
