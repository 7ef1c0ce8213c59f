/*
 * A growable byte buffer over a reference-counted block: share takes another reference, and append
 * writes in place only as sole holder with enough room, otherwise moving to a fresh block first.
 */
#include "provider/message.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>

namespace vesk_provider {

void Message::reset() {
  // fetch_sub returns the count before the decrement, so 1 means this was the last holder.
  if (block_ != nullptr && block_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    OPENSSL_clear_free(block_->bytes, block_->cap);
    block_->~Block();
    OPENSSL_free(block_);
  }
  block_ = nullptr;
  len_ = 0;
}

void Message::share(const Message &from) {
  if (&from == this) {
    return;
  }
  reset();
  block_ = from.block_;
  len_ = from.len_;
  if (block_ != nullptr) {
    block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
}

bool Message::append(const std::uint8_t *data, std::size_t len) {
  if (len == 0) {
    return true;
  }
  if (len > SIZE_MAX - len_) {
    return false;
  }
  const std::size_t need = len_ + len;
  // Sharers appending in place would overwrite each other's bytes past the common length, so
  // sharing forces a new block even when capacity suffices.
  const bool shared = block_ != nullptr && block_->refs.load(std::memory_order_acquire) != 1;
  if (block_ == nullptr || shared || need > block_->cap) {
    // A block of its own, twice as large as needed before (or as needed when that overflows).
    std::size_t cap = block_ == nullptr || block_->cap == 0 ? 256 : block_->cap;
    // From cap 256, a need of 700 gives 512, then 1024.
    while (cap < need) {
      cap = cap > SIZE_MAX / 2 ? need : 2 * cap;
    }
    void *raw = OPENSSL_malloc(sizeof(Block));
    auto *bytes = static_cast<std::uint8_t *>(OPENSSL_malloc(cap));
    if (raw == nullptr || bytes == nullptr) {
      OPENSSL_free(raw);
      OPENSSL_free(bytes);
      return false;
    }
    auto *fresh = new (raw) Block{{1}, cap, bytes};
    if (block_ != nullptr && len_ != 0) {
      std::memcpy(fresh->bytes, block_->bytes, len_);
    }
    // reset zeroes len_ and may free the old block, so it runs only after the copy.
    const std::size_t kept = len_;
    reset();
    block_ = fresh;
    len_ = kept;
  }
  std::memcpy(block_->bytes + len_, data, len);
  len_ = need;
  return true;
}

}  // namespace vesk_provider
