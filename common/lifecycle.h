// The initialisation state of a family: a flag that is 0 until initialisation has succeeded and
// 1 after it, until clean-up. Initialisation and clean-up may be called from any threads at
// once: they serialise on the family's mutex, so the start-up steps run in one thread at a time
// and a flag set by one call is seen by the next. The flag is published with release order and
// read with acquire order, so the fast path of an initialised family (one load) needs no lock.
// A failed start-up leaves the flag 0 and can be retried; clean-up then initialisation runs the
// start-up steps again.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace vesk {

class FamilyState {
 public:
  constexpr FamilyState() noexcept = default;
  FamilyState(const FamilyState &) = delete;
  FamilyState &operator=(const FamilyState &) = delete;

  // 0 at once when initialised; otherwise runs start() (which returns 0 or a status) under the
  // lock, sets the flag when it returned 0 and returns its result.
  template <class Start>
  std::int32_t init(Start start) noexcept {
    if (initialized_.load(std::memory_order_acquire) != 0) {
      return 0;
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (initialized_.load(std::memory_order_relaxed) != 0) {
      return 0;
    }
    const std::int32_t status = start();
    if (status == 0) {
      initialized_.store(1, std::memory_order_release);
    }
    return status;
  }

  // When initialised, runs stop() under the lock and clears the flag; otherwise does nothing.
  template <class Stop>
  void cleanup(Stop stop) noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (initialized_.load(std::memory_order_relaxed) != 1) {
      return;
    }
    stop();
    initialized_.store(0, std::memory_order_release);
  }

  // The flag, 0 or 1.
  int is_initialized() const noexcept { return initialized_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::uint8_t> initialized_{0};
  std::mutex mutex_;
};

}  // namespace vesk
