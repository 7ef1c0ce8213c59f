// Makes OpenSSL's RAND_bytes fail for the lifetime of the object (a legacy RAND_METHOD whose
// bytes callback reports failure), so that the random-source failure paths can be exercised.
#pragma once

namespace vesk::test {

class FailingRandom {
 public:
  FailingRandom();
  ~FailingRandom();
  FailingRandom(const FailingRandom &) = delete;
  FailingRandom &operator=(const FailingRandom &) = delete;
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

}  // namespace vesk::test
