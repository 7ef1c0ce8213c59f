// The allocation-failure sweep: an operation runs once with its Nth allocation refused, for N = 1,
// 1 + step, 1 + 2 step, ... until a run completes without reaching the refused allocation. A run
// that reached it must either report its failure or succeed with its complete, correct output.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vesk::test {

struct Operation {
  // The operation under test, the only part that runs with the allocator armed: true when it
  // reports success.
  std::function<bool()> run;
  // After a success: an empty string when the output is complete and right, else what is wrong.
  // Releases what run made.
  std::function<std::string()> check;
  // After a reported failure: an empty string when the failure was reported as it must be (an
  // OpenSSL error queued, say), else what is missing. Releases what run made and clears the error
  // queue.
  std::function<std::string()> after_failure;
};

struct SweepResult {
  std::uint64_t openssl = 0;  // allocations of one complete run, through OpenSSL's allocator
  std::uint64_t own = 0;      // and through malloc, calloc and realloc
  int runs = 0;               // runs with an allocation refused
  int failed = 0;             // of which reported a failure
  int openssl_faults = 0;     // runs whose fault lies in OpenSSL's own code (see sweep)
};

// Every Nth allocation: VESK_ALLOC_SWEEP_STEP from the environment, else the program's own step
// (16 for the sampled sweep, 1 for the full one).
std::uint64_t sweep_step();

// Sweeps the operation and prints one line of figures under the name. A wrong output or a missing
// report is a GoogleTest failure when our code (the provider module or the library) asked for the
// refused allocation; when OpenSSL's own code did, the fault is OpenSSL's: counted, and its site
// printed.
SweepResult sweep(const std::string &name, const Operation &op);

// after_failure for the provider's operations: an OpenSSL error is queued (then cleared).
std::string openssl_error_queued();

}  // namespace vesk::test
