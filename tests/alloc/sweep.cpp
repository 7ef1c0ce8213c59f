#include "tests/alloc/sweep.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/err.h>

#include <cstdio>
#include <cstdlib>
#include <map>

#include "tests/alloc/failing_allocator.h"

namespace vesk::test {

std::uint64_t sweep_step() {
  const char *text = std::getenv("VESK_ALLOC_SWEEP_STEP");
  const std::uint64_t step = text != nullptr ? std::strtoull(text, nullptr, 10) : 0;
  return step == 0 ? VESK_ALLOC_DEFAULT_STEP : step;
}

namespace {

// Who asked for the refused allocation: the first frames of its call stack past this program's
// allocator, OpenSSL's CRYPTO_ allocation functions and operator new, as symbol (or offset) and
// module. The asker may be this program itself (an OpenSSL function that allocates by a tail call
// leaves no frame of its own).
struct Asker {
  bool ours = false;  // the provider module or the library
  std::string site;   // the asking frame and its two callers
};

Asker refused_by() {
  void *const *frames = nullptr;
  const int depth = vesk_alloc_refused_frames(&frames);
  Dl_info self{};
  dladdr(reinterpret_cast<void *>(&refused_by), &self);
  Asker asker;
  int shown = 0;
  bool past_allocator = false;  // this program's allocator frames come first
  for (int i = 0; i < depth && shown < 3; ++i) {
    Dl_info info{};
    if (dladdr(frames[i], &info) == 0 || info.dli_fname == nullptr) {
      continue;
    }
    const std::string module = info.dli_fname, symbol = info.dli_sname != nullptr ? info.dli_sname : "";
    if (!past_allocator && module == self.dli_fname) {
      continue;
    }
    past_allocator = true;
    if (shown == 0 &&
        (symbol.rfind("CRYPTO_", 0) == 0 || symbol.rfind("_Znw", 0) == 0 || symbol.rfind("_Zna", 0) == 0)) {
      continue;
    }
    if (shown == 0) {
      asker.ours =
          module.find("/vesk.so") != std::string::npos || module.find("libvesk-pqc") != std::string::npos;
    }
    const std::string base = module.substr(module.rfind('/') + 1);
    char offset[32];
    std::snprintf(offset, sizeof offset, "+0x%zx",
                  static_cast<std::size_t>(static_cast<const char *>(frames[i]) -
                                           static_cast<const char *>(info.dli_fbase)));
    asker.site += (shown != 0 ? " < " : "") + (symbol.empty() ? base + offset : symbol + "(" + base + ")");
    ++shown;
  }
  return asker;
}

}  // namespace

std::string openssl_error_queued() {
  const bool queued = ERR_peek_error() != 0;
  ERR_clear_error();
  return queued ? std::string() : "failed with no error queued";
}

SweepResult sweep(const std::string &name, const Operation &op) {
  SweepResult result;
  if (vesk_alloc_hook_installed() != 1) {
    ADD_FAILURE() << "OpenSSL refused the allocator hook: something allocated before it was installed";
    return result;
  }
  // Twice unrefused: the first run fills OpenSSL's caches (fetched methods, the random
  // generators, the thread's error state), the second gives the count of a run.
  for (int pass = 0; pass < 2; ++pass) {
    vesk_alloc_arm(0);
    const bool ok = op.run();
    const vesk_alloc_counts counts = vesk_alloc_disarm();
    if (!ok) {
      ADD_FAILURE() << name << ": fails without an allocation refused";
      op.after_failure();
      return result;
    }
    const std::string wrong = op.check();
    if (!wrong.empty()) {
      ADD_FAILURE() << name << ": " << wrong << " without an allocation refused";
      return result;
    }
    result.openssl = counts.openssl;
    result.own = counts.own;
  }
  const std::uint64_t step = sweep_step();
  std::map<std::string, int> openssl_sites;
  // The allocations of a run can change after a failure (a cache refilled), so the sweep goes on
  // until a run does not reach the refused allocation, within a bound that catches a runaway.
  const std::uint64_t bound = 4 * (result.openssl + result.own) + 1000;
  for (std::uint64_t n = 1;; n += step) {
    if (n > bound) {
      ADD_FAILURE() << name << ": every run up to allocation " << bound << " reached the refused allocation";
      break;
    }
    vesk_alloc_arm(n);
    const bool ok = op.run();
    const vesk_alloc_counts counts = vesk_alloc_disarm();
    if (!counts.reached) {
      if (!ok) {
        ADD_FAILURE() << name << ": fails without reaching the refused allocation " << n;
        op.after_failure();
      } else if (const std::string wrong = op.check(); !wrong.empty()) {
        ADD_FAILURE() << name << ": " << wrong << " without reaching the refused allocation " << n;
      }
      break;
    }
    ++result.runs;
    std::string fault;
    if (ok) {
      if (const std::string wrong = op.check(); !wrong.empty()) {
        fault = "succeeds but " + wrong;
      }
    } else {
      ++result.failed;
      fault = op.after_failure();
    }
    if (fault.empty()) {
      continue;
    }
    // A fault when our code asked for the allocation; when OpenSSL's own code did, OpenSSL 3.0
    // lost the failure itself (it does, in places), which is counted and its site listed.
    const Asker asker = refused_by();
    if (asker.ours) {
      ADD_FAILURE() << name << ", allocation " << n << " refused by " << asker.site << ": " << fault;
      vesk_alloc_print_refused();
    } else {
      ++result.openssl_faults;
      ++openssl_sites[fault + " at " + asker.site];
    }
  }
  std::printf(
      "allocation sweep %-48s OpenSSL %5llu  own %3llu  refused runs %5d: failed %5d, succeeded %5d\n",
      name.c_str(), static_cast<unsigned long long>(result.openssl),
      static_cast<unsigned long long>(result.own), result.runs, result.failed, result.runs - result.failed);
  for (const auto &[site, count] : openssl_sites) {
    std::printf("  OpenSSL's own, %d run(s): %s\n", count, site.c_str());
  }
  std::fflush(stdout);
  return result;
}

}  // namespace vesk::test
