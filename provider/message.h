// The buffered message of a streamed signature operation. OpenSSL duplicates the operation
// context before each final step; the duplicate shares the bytes instead of copying them (a copy
// would double the memory, and OPENSSL_memdup refuses 2 GiB and more). The bytes are copied only
// when a context that shares them takes more input.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vesk_provider {

class Message {
 public:
  Message() = default;
  ~Message() { reset(); }
  Message(const Message &) = delete;
  Message &operator=(const Message &) = delete;

  // Appends len bytes; false (the message unchanged) when memory runs out.
  bool append(const std::uint8_t *data, std::size_t len);
  // This message becomes another reference to the bytes of from (its own are released).
  void share(const Message &from);
  // Releases the bytes (wiped by the last holder).
  void reset();
  const std::uint8_t *data() const { return block_ == nullptr ? nullptr : block_->bytes; }
  std::size_t size() const { return len_; }

 private:
  struct Block {
    std::atomic<unsigned> refs;
    std::size_t cap;
    std::uint8_t *bytes;
  };
  Block *block_ = nullptr;
  std::size_t len_ = 0;  // this holder's length (a sharer may have appended to a copy since)
};

}  // namespace vesk_provider
