#define OPENSSL_SUPPRESS_DEPRECATED
#include "tests/mlkem/failing_rng.h"

#include <openssl/rand.h>

namespace vesk::test {
namespace {

int fail_bytes(unsigned char *, int) { return 0; }
int fail_status() { return 0; }

const RAND_METHOD kFailingMethod = {nullptr, fail_bytes, nullptr, nullptr, fail_bytes, fail_status};

}  // namespace

FailingRandom::FailingRandom() {
  // The default generator runs once first: OpenSSL 3.0 leaks at exit (in OPENSSL_cleanup) when a
  // process replaced the method before that generator ever ran, which LeakSanitizer reports when
  // a test using this runs in a process of its own.
  unsigned char probe[8];
  (void)RAND_bytes(probe, sizeof probe);
  active_ = RAND_set_rand_method(&kFailingMethod) == 1;
  if (active_ && RAND_bytes(probe, sizeof probe) == 1) {
    active_ = false;
  }
}

FailingRandom::~FailingRandom() { RAND_set_rand_method(nullptr); }

}  // namespace vesk::test
