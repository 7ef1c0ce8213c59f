// The active configuration of a lattice family: the private copy that the last successful apply
// stored. Applies and readers may run on any threads at once: a new copy is made outside the
// lock, the pointer is swapped under it, and the replaced copy is freed after the lock is
// released, when no reader can still hold it, because readers copy the record under the same
// lock. Only apply and its readers take the lock; no operation of the library reads the record.
#pragma once

#include <cstdlib>
#include <mutex>

#include "common/config_file.h"

namespace vesk::config {

template <class Record>
class ActiveRecord {
 public:
  constexpr ActiveRecord() noexcept = default;
  ActiveRecord(const ActiveRecord &) = delete;
  ActiveRecord &operator=(const ActiveRecord &) = delete;

  // Makes a heap copy of record the active one and frees the copy it replaces; false when memory
  // runs out, and then the previous copy stays active.
  bool replace(const Record &record) noexcept {
    Record *copy = new_record(record);
    if (copy == nullptr) {
      return false;
    }
    Record *replaced = nullptr;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      replaced = current_;
      current_ = copy;
    }
    std::free(replaced);
    return true;
  }

  // Copies the active record into out; false, out unwritten, before the first replace.
  bool copy_to(Record &out) const noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (current_ == nullptr) {
      return false;
    }
    out = *current_;
    return true;
  }

 private:
  mutable std::mutex mutex_;
  // Never freed while it is active: the last copy lives until the process ends, as family
  // clean-up leaves it.
  Record *current_ = nullptr;
};

}  // namespace vesk::config
