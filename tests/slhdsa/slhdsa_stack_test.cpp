// Peak stack use of SLH-DSA key generation and signing, on the fast and the portable path: the
// operation runs on a thread whose stack was painted with a pattern beforehand, and the deepest
// byte no longer holding the pattern gives the depth (less the depth of a thread that does
// nothing). The multi-buffer hashing may add at most 8 KiB to the peaks the engine had before
// it (measured then with this method on a g++ 12 Release build): 4392 bytes for key generation
// and 4696 for signing, the largest over all twelve sets. Optimised builds without AddressSanitizer only (its
// redzones and fake stacks change every frame). The same painted stack shows what the SHAKE
// steps leave behind in their frames.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "common/cpu.h"
#include "slhdsa/engine/shake_x4.h"
#include "tests/slhdsa/slhdsa_cases.h"

// The sanitizers (AddressSanitizer's redzones, ThreadSanitizer's fixed thread stacks) change
// stack depths, so the measurement is skipped under both.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VESK_STACK_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VESK_STACK_UNDER_ASAN 1
#endif
#endif

namespace vesk::test::slh {
namespace {

#if defined(VESK_STACK_UNDER_ASAN) || !defined(NDEBUG)
constexpr bool kDepthsMeaningful = false;
#else
constexpr bool kDepthsMeaningful = true;
#endif

constexpr std::size_t kEarlierKeygenPeak = 4392;
constexpr std::size_t kEarlierSignPeak = 4696;
constexpr std::size_t kAllowedGrowth = 8192;

constexpr std::size_t kStackBytes = 256 * 1024;
constexpr std::uint8_t kPaint = 0xA5;

struct Call {
  void (*fn)(const slh_param *);
  const slh_param *prm;
};

void *run_call(void *arg) {
  const Call *call = static_cast<const Call *>(arg);
  if (call->fn != nullptr) {
    call->fn(call->prm);
  }
  return nullptr;
}

// Runs fn(prm) on a thread whose stack was painted beforehand; the stack as the thread left it.
const std::vector<std::uint8_t> &run_on_painted_stack(void (*fn)(const slh_param *), const slh_param *prm) {
  static std::vector<std::uint8_t> stack(kStackBytes);
  std::memset(stack.data(), kPaint, stack.size());
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, stack.data(), stack.size());
  Call call{fn, prm};
  pthread_t thread;
  EXPECT_EQ(pthread_create(&thread, &attr, run_call, &call), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  return stack;
}

// Bytes of the painted stack that the thread overwrote, counted from its top.
std::size_t stack_depth(void (*fn)(const slh_param *), const slh_param *prm) {
  const std::vector<std::uint8_t> &stack = run_on_painted_stack(fn, prm);
  std::size_t untouched = 0;
  while (untouched < stack.size() && stack[untouched] == kPaint) {
    ++untouched;
  }
  return stack.size() - untouched;
}

void keygen(const slh_param *prm) {
  std::uint8_t sk[128], pk[64], seeds[96];
  for (std::size_t i = 0; i < sizeof seeds; ++i) {
    seeds[i] = static_cast<std::uint8_t>(i);
  }
  slh_keygen_internal(sk, pk, seeds, seeds + prm->n, seeds + 2 * prm->n, prm);
}

void sign(const slh_param *prm) {
  static std::uint8_t sig[49856];
  std::uint8_t sk[128] = {3}, msg[10] = {}, addrnd[32] = {9};
  slh_sign(sig, msg, sizeof msg, nullptr, 0, sk, addrnd, prm);
}

class StackPeak : public testing::TestWithParam<SetPath> {};

TEST_P(StackPeak, KeyGenerationAndSigning) {
  if (!kDepthsMeaningful) {
    GTEST_SKIP() << "stack depths are meaningful in optimised builds without the sanitizers";
  }
  UsePath path(GetParam().path);
  const slh_param *prm = GetParam().set.prm;
  const std::size_t idle = stack_depth(nullptr, nullptr);
  const std::size_t keygen_peak = stack_depth(keygen, prm) - idle;
  EXPECT_LE(keygen_peak, kEarlierKeygenPeak + kAllowedGrowth);
  const std::size_t sign_peak = stack_depth(sign, prm) - idle;
  EXPECT_LE(sign_peak, kEarlierSignPeak + kAllowedGrowth);
  RecordProperty("keygen_peak", static_cast<int>(keygen_peak));
  RecordProperty("sign_peak", static_cast<int>(sign_peak));
}

// The fast sets: the small sets of a size run the same frames (every buffer is sized for the
// largest set) and only take longer.
std::vector<SetPath> fast_sets_on_paths() {
  std::vector<SetPath> out;
  for (const SetPath &c : sets_on_paths()) {
    if (!c.set.small) {
      out.push_back(c);
    }
  }
  return out;
}

// Bytes the thread left neither painted nor zero: what its frames kept after they died.
std::size_t residue(void (*fn)(const slh_param *)) {
  const std::vector<std::uint8_t> &stack = run_on_painted_stack(fn, nullptr);
  std::size_t left = 0;
  for (const std::uint8_t byte : stack) {
    left += byte != kPaint && byte != 0 ? 1 : 0;
  }
  return left;
}

void steps(const slh_param *) {
  using vesk::slhdsa::LaneRow, vesk::slhdsa::template_rows, vesk::slhdsa::shake_x4_steps,
      vesk::slhdsa::shake_x4_steps_pair;
  LaneRow tmpl[template_rows(32)], value[8];
  for (std::size_t i = 0; i < 4 * std::size(tmpl); ++i) {
    tmpl[i / 4][i % 4] = 0x0123456789abcdefULL * (i + 1);
  }
  for (std::size_t i = 0; i < 4 * std::size(value); ++i) {
    value[i / 4][i % 4] = 0xfedcba9876543210ULL * (i + 3);
  }
  shake_x4_steps(tmpl, value, 32, 4, 3);
  shake_x4_steps_pair(tmpl, value, tmpl, value + 4, 32, 4, 3);
}

// The AVX2 SHAKE steps stream their states through round buffers in their frames (three 800-byte
// states for a pair), whose inputs include the secret key's chain values: they clear them before
// returning. What else their frames keep (register saves, spilled values) came to about 1.9 KB
// with g++ 12 here, and to 4.3 KB with the buffers left as they were.
TEST(ShakeSteps, ClearTheirRoundBuffers) {
  if (!kDepthsMeaningful || !vesk::cpu::avx2_usable()) {
    GTEST_SKIP() << "optimised builds without the sanitizers, on processors with AVX2";
  }
  const std::size_t idle = residue(nullptr), left = residue(steps) - idle;
  RecordProperty("residue", static_cast<int>(left));
  EXPECT_LT(left, std::size_t{3000});
}

INSTANTIATE_TEST_SUITE_P(FastSets, StackPeak, testing::ValuesIn(fast_sets_on_paths()), set_path_name);

}  // namespace
}  // namespace vesk::test::slh
