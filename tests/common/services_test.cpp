// Random bytes, secure memory, constant-time helpers and aligned memory, through all three
// families' exported copies. The random-source failures are provoked with a RAND_METHOD that
// is installed only inside these tests.
#define OPENSSL_API_COMPAT 0x10100000L
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/rand.h>
#include <sys/mman.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/impl.h"
#include "common/secure.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

// Each test is written once against a table of function pointers and run for every family whose
// exported functions fill an entry, so the three copies are held to one contract. Random-source
// tests put a FakeGenerator in scope, which swaps OpenSSL's process-wide method for fake_bytes and
// puts the saved one back when the scope ends; the mode, call count and request sizes pass between
// them through globals. The wipe tests call the engine functions directly and compare every byte
// of a filled buffer, inside the range and around it. The last test asks for more than 4 GiB and
// judges the result by the recorded sizes alone.
struct Services {
  const char *family;
  int32_t (*rb_init)();
  int32_t (*rb)(uint8_t *, uint64_t);
  void (*rb_cleanup)();
  int32_t (*rb_test)();
  void (*zero)(void *, uint64_t);
  void *(*salloc)(uint64_t);
  void (*sfree)(void *, uint64_t);
  int32_t (*compare)(const void *, const void *, uint64_t);
  // ConstantTimeSelect skips an entry whose pointer is null, so a family without this function
  // needs no test of its own.
  void (*select)(void *, const void *, const void *, uint64_t, int32_t);  // null for SLH-DSA
  void *(*aalloc)(uint64_t, uint64_t);
  void (*afree)(void *);
};

const Services kFamilies[] = {
    {"KEM", VESK_KEM_randombytes_init, VESK_KEM_randombytes, VESK_KEM_randombytes_cleanup,
     VESK_KEM_randombytes_test, VESK_KEM_secure_zero, VESK_KEM_secure_alloc, VESK_KEM_secure_free,
     VESK_KEM_constant_time_compare, VESK_KEM_constant_time_select, VESK_KEM_aligned_alloc,
     VESK_KEM_aligned_free},
    {"MLDSA", VESK_MLDSA_randombytes_init, VESK_MLDSA_randombytes, VESK_MLDSA_randombytes_cleanup,
     VESK_MLDSA_randombytes_test, VESK_MLDSA_secure_zero, VESK_MLDSA_secure_alloc, VESK_MLDSA_secure_free,
     VESK_MLDSA_constant_time_compare, VESK_MLDSA_constant_time_select, VESK_MLDSA_aligned_alloc,
     VESK_MLDSA_aligned_free},
    {"SLHDSA", VESK_SLHDSA_randombytes_init, VESK_SLHDSA_randombytes, VESK_SLHDSA_randombytes_cleanup,
     VESK_SLHDSA_randombytes_test, VESK_SLHDSA_secure_zero, VESK_SLHDSA_secure_alloc, VESK_SLHDSA_secure_free,
     VESK_SLHDSA_constant_time_compare, nullptr, VESK_SLHDSA_aligned_alloc, VESK_SLHDSA_aligned_free},
};

// The unprefixed engine source shares the contract; test it as a fourth entry for random bytes.
int32_t engine_randombytes(uint8_t *buf, uint64_t len) { return randombytes(buf, len); }

class FamilyServices : public testing::TestWithParam<Services> {};

// ---- A generator that fails, or one that yields only zeros --------------------------------
enum class Fake { Fail, Zeros, Record };
// These are globals because the RAND_METHOD callback receives only a buffer and a count, with no
// pointer to pass state through. The FakeGenerator constructor resets them, so counts and sizes
// describe the current scope only.
std::vector<int> g_fake_sizes;
Fake g_fake = Fake::Fail;
int g_fake_calls = 0;

int fake_bytes(unsigned char *buf, int num) {
  ++g_fake_calls;
  g_fake_sizes.push_back(num);
  // Record returns before the memset, which lets a test pass a region of several gigabytes without
  // a single page being written.
  if (g_fake == Fake::Record) {
    return 1;  // leaves the buffer untouched
  }
  if (g_fake == Fake::Fail) {
    // Fail queues exactly one error entry, as a failing generator would, so a test can see whether
    // the caller took it off again.
    ERR_raise(ERR_LIB_RAND, ERR_R_INTERNAL_ERROR);
    return 0;
  }
  std::memset(buf, 0, static_cast<size_t>(num));
  return 1;
}
int fake_status() { return 1; }

// The same function fills the bytes and the pseudorandom slot, so either route into the method is
// counted and fails alike.
RAND_METHOD g_fake_method = {nullptr, fake_bytes, nullptr, nullptr, fake_bytes, fake_status};

class FakeGenerator {
 public:
  // The current method is saved before the fake one is installed, and the error queue is emptied
  // so that an entry found later comes from the call under test. Scopes should not overlap: the
  // mode is global, and an outer object would go on with the inner one's mode.
  explicit FakeGenerator(Fake mode) : saved_(RAND_get_rand_method()) {
    g_fake = mode;
    g_fake_calls = 0;
    g_fake_sizes.clear();
    ERR_clear_error();
    RAND_set_rand_method(&g_fake_method);
  }
  ~FakeGenerator() { RAND_set_rand_method(saved_); }

 private:
  const RAND_METHOD *saved_;
};

TEST_P(FamilyServices, RandomBytesContract) {
  const Services &s = GetParam();
  // Init and cleanup are both called twice, so repeating either must be harmless, and the draws
  // below must still work after cleanup.
  EXPECT_EQ(s.rb_init(), 0);
  EXPECT_EQ(s.rb_init(), 0);
  s.rb_cleanup();
  s.rb_cleanup();

  std::array<uint8_t, 64> buf{};
  std::array<uint8_t, 64> untouched{};
  untouched.fill(0xA5);
  // The 0xA5 pattern shows whether a refused call wrote anything. After a successful draw, 64
  // random bytes match it with a chance of only 1 in 2^512.
  buf = untouched;
  EXPECT_EQ(s.rb(buf.data(), 0), -1) << "a zero-length request is a failure";
  EXPECT_EQ(buf, untouched);
  EXPECT_EQ(s.rb(nullptr, 16), -1);
  EXPECT_EQ(s.rb(buf.data(), buf.size()), 0);
  EXPECT_NE(buf, untouched);
  EXPECT_EQ(s.rb_test(), 0);
}

TEST_P(FamilyServices, GeneratorFailureDiscardsOneErrorEntry) {
  const Services &s = GetParam();
  std::array<uint8_t, 32> buf{};
  {
    FakeGenerator fail(Fake::Fail);
    EXPECT_EQ(s.rb(buf.data(), buf.size()), -1);
    // One call for 32 bytes means a failed draw is reported at once and not tried again.
    EXPECT_EQ(g_fake_calls, 1);
    EXPECT_EQ(ERR_peek_error(), 0u) << "the failed draw's error entry must be taken off the queue";
    EXPECT_EQ(s.rb_test(), -1);
    EXPECT_EQ(ERR_peek_error(), 0u);
  }
  {
    FakeGenerator zeros(Fake::Zeros);
    EXPECT_EQ(s.rb(buf.data(), buf.size()), 0) << "zero bytes are a valid draw";
    // The draw itself reports success here, so this -1 can only come from the self-test looking at
    // the content.
    EXPECT_EQ(s.rb_test(), -1) << "32 zero bytes fail the self-test";
  }
  // With both fakes out of scope the real generator is back, and the self-test must pass without a
  // new init.
  EXPECT_EQ(s.rb_test(), 0);
}

TEST_P(FamilyServices, SecureMemory) {
  const Services &s = GetParam();
  s.zero(nullptr, 10);
  uint8_t bytes[5] = {1, 2, 3, 4, 5};
  s.zero(bytes, 0);
  EXPECT_EQ(bytes[0], 1);
  // Four of the five bytes are wiped; the fifth keeps its 5 and shows that the wipe stops at the
  // given length.
  s.zero(bytes, 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{0, 0, 0, 0, 5}));

  EXPECT_EQ(s.salloc(0), nullptr);
  auto *block = static_cast<uint8_t *>(s.salloc(100));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(block[i], 0) << "secure_alloc returns a zeroed block";
  }
  std::memset(block, 0x5A, 100);
  s.sfree(block, 100);
  s.sfree(nullptr, 100);
  // Length 0 frees without wiping (the sanitizer build checks the free itself).
  s.sfree(s.salloc(8), 0);
}

TEST_P(FamilyServices, ConstantTimeCompare) {
  const Services &s = GetParam();
  // With 33 bytes the last one lies just past a 32-byte block, so a comparison done in wide blocks
  // must also cover its tail.
  std::array<uint8_t, 33> a{}, b{};
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = b[i] = static_cast<uint8_t>(i * 7);
  }
  EXPECT_EQ(s.compare(a.data(), b.data(), a.size()), 0);
  b[32] ^= 0x01;
  EXPECT_EQ(s.compare(a.data(), b.data(), a.size()), 1) << "differ only in the last byte";
  // Restoring the last byte leaves byte 0 as the only difference. It differs by 0x80, and the
  // result must still be exactly 1, not the raw difference.
  b[32] ^= 0x01;
  b[0] ^= 0x80;
  EXPECT_EQ(s.compare(a.data(), b.data(), a.size()), 1);
  EXPECT_EQ(s.compare(a.data(), b.data(), 0), 0) << "length 0 reads nothing and compares equal";
  EXPECT_EQ(s.compare(nullptr, b.data(), 4), -1);
  EXPECT_EQ(s.compare(a.data(), nullptr, 4), -1);
  // The null check comes before the length: two null pointers with length 0 give -1, while valid
  // pointers with length 0 give 0.
  EXPECT_EQ(s.compare(nullptr, nullptr, 0), -1);
}

TEST_P(FamilyServices, ConstantTimeSelect) {
  const Services &s = GetParam();
  if (s.select == nullptr) {
    GTEST_SKIP() << s.family << " has no constant-time select";
  }
  const std::array<uint8_t, 4> a{1, 2, 3, 4}, b{9, 8, 7, 6};
  std::array<uint8_t, 4> out{};
  struct Case {
    int32_t condition;
    std::array<uint8_t, 4> expected;
  };
  // Any non-zero condition picks the first source. The value 2 has its lowest bit clear and
  // INT32_MIN has only its top bit set, so a mask made from one bit would fail here.
  for (const Case &c : {Case{1, a}, Case{2, a}, Case{-1, a}, Case{INT32_MIN, a}, Case{0, b}}) {
    out.fill(0xEE);
    s.select(out.data(), a.data(), b.data(), out.size(), c.condition);
    EXPECT_EQ(out, c.expected) << "condition " << c.condition;
  }
  // The output may be one of the sources.
  std::array<uint8_t, 4> in_place = a;
  s.select(in_place.data(), in_place.data(), b.data(), 4, 0);
  EXPECT_EQ(in_place, b);
  // Null pointers or zero length do nothing.
  out.fill(0xEE);
  s.select(out.data(), nullptr, b.data(), 4, 1);
  s.select(out.data(), a.data(), b.data(), 0, 1);
  s.select(nullptr, a.data(), b.data(), 4, 1);
  EXPECT_EQ(out, (std::array<uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_P(FamilyServices, AlignedMemory) {
  const Services &s = GetParam();
  // The size 100 is not a multiple of the alignment 64, and the call must accept it all the same.
  void *p = s.aalloc(64, 100);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
  s.afree(p);
  // An alignment must be a power of two, so 3 and 0 are refused, as is a size of 0.
  EXPECT_EQ(s.aalloc(3, 100), nullptr);
  EXPECT_EQ(s.aalloc(0, 100), nullptr);
  EXPECT_EQ(s.aalloc(64, 0), nullptr);
  s.afree(nullptr);
}

// The family string becomes the test name's suffix, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllFamilies, FamilyServices, testing::ValuesIn(kFamilies),
                         [](const testing::TestParamInfo<Services> &info) { return info.param.family; });

TEST(EngineRandomSource, SameContractAsTheFamilies) {
  std::array<uint8_t, 48> buf{};
  EXPECT_EQ(engine_randombytes(buf.data(), 0), -1);
  EXPECT_EQ(engine_randombytes(nullptr, 8), -1);
  EXPECT_EQ(engine_randombytes(buf.data(), buf.size()), 0);
  FakeGenerator fail(Fake::Fail);
  EXPECT_EQ(engine_randombytes(buf.data(), buf.size()), -1);
  EXPECT_EQ(ERR_peek_error(), 0u);
}

// The engines' wide wipes (the baseline one and, where the processor has AVX2, the AVX2 one)
// clear exactly their range, whatever its alignment and length (the wide-store blocks, the
// single wide stores, the 16-byte and byte tails), and nothing around it.
TEST(EngineWipe, ClearsExactlyTheRangeAtEveryAlignmentAndLength) {
  struct Form {
    const char *name;
    void (*wipe)(void *, std::size_t) noexcept;
    bool usable;
  };
  const Form forms[] = {{"bulk_wipe", vesk::bulk_wipe, true},
                        {"bulk_wipe_avx2", vesk::bulk_wipe_avx2,
                         vesk::impl::runnable(vesk::impl::Family::kMlKem, vesk::impl::Variant::kAvx2)}};
  // The largest offset and length end at 32 + 280 = 312, which leaves at least 8 guard bytes. The
  // buffer is 64-byte aligned, so the offset alone sets the misalignment.
  alignas(64) std::array<uint8_t, 320> buf{};
  for (const Form &form : forms) {
    if (!form.usable) {
      continue;
    }
    for (std::size_t offset = 0; offset < 33; ++offset) {
      for (std::size_t len = 0; len <= 280; ++len) {
        // The buffer is refilled for each length, since zeros left by the previous wipe would hide
        // a byte that this one missed.
        buf.fill(0xA5);
        form.wipe(buf.data() + offset, len);
        for (std::size_t i = 0; i < buf.size(); ++i) {
          // With offset 3 and length 5, bytes 3 to 7 must be 0 and all others still 0xA5.
          const bool inside = i >= offset && i < offset + len;
          ASSERT_EQ(buf[i], inside ? 0 : 0xA5)
              << form.name << " offset " << offset << " length " << len << " byte " << i;
        }
      }
    }
    form.wipe(nullptr, 16);  // nothing to do
  }
}

// The hot-path clear of small states: exactly its range, every length up to a state and a bit.
TEST(EngineWipe, QuickWipeClearsExactlyTheRange) {
  // The furthest wipe ends at 8 + 220 = 228, so at least 4 guard bytes follow it.
  alignas(16) std::array<uint8_t, 232> buf{};
  for (std::size_t offset = 0; offset < 9; ++offset) {
    for (std::size_t len = 0; len <= 220; ++len) {
      buf.fill(0x5A);
      vesk::quick_wipe(buf.data() + offset, len);
      for (std::size_t i = 0; i < buf.size(); ++i) {
        const bool inside = i >= offset && i < offset + len;
        ASSERT_EQ(buf[i], inside ? 0 : 0x5A) << "offset " << offset << " length " << len << " byte " << i;
      }
    }
  }
}

}  // namespace

namespace {

// A request above RAND_bytes' 32-bit signed count is filled completely, in chunks. The buffer
// is reserved address space that the recording generator never touches.
TEST(EngineRandomSource, RequestsAboveTheGeneratorLimitAreChunked) {
  // The length is 4294967301. One call can ask for at most 2147483647 bytes, and two such calls
  // cover 4294967294, which is 7 short, so three is the smallest possible number of chunks.
  const uint64_t len = (uint64_t{1} << 32) + 5;
  void *region =
      mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  {
    FakeGenerator record(Fake::Record);
    EXPECT_EQ(VESK_KEM_randombytes(static_cast<uint8_t *>(region), len), 0);
    uint64_t total = 0;
    for (int n : g_fake_sizes) {
      // A count that overflowed int would show up here as zero or negative, before the cast to
      // unsigned could disguise it in the total.
      EXPECT_GT(n, 0);
      total += static_cast<uint64_t>(n);
    }
    EXPECT_EQ(total, len);
    EXPECT_EQ(g_fake_sizes.size(), 3u);
  }
  munmap(region, len);
}

}  // namespace
