// The locked pool behind prepared private keys (common/locked_pool.h). This program interposes
// mlock and munlock (counted, then passed to the system, or failed on request) and defines the
// pool's refusal hook. Once a chunk is mapped, preparing and freeing keys makes no mlock or
// munlock; blocks never overlap, are aligned and come zeroed, from many threads at once, also
// when a block is returned by another thread than took it; the pool's memory is locked and left
// out of core dumps and huge pages; a refused block fails a preparation with its documented
// status; an mlock refused by the system leaves the blocks usable. The pool serves nothing under
// AddressSanitizer (its heap checks and leak checker keep seeing every key): those cases skip.
#include "common/locked_pool.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/prepared_key.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/prepared.h"

#if defined(__SANITIZE_ADDRESS__)
#define VESK_TEST_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VESK_TEST_POOL_OFF 1
#endif
#endif
#ifndef VESK_TEST_POOL_OFF
#define VESK_TEST_POOL_OFF 0
#endif

namespace {
std::atomic<long> g_mlocks{0}, g_munlocks{0};
std::atomic<bool> g_fail_mlock{false}, g_refuse{false};
}  // namespace

extern "C" {
int mlock(const void *addr, std::size_t len) {
  g_mlocks.fetch_add(1);
  if (g_fail_mlock.load()) {
    errno = EAGAIN;
    return -1;
  }
  return static_cast<int>(syscall(SYS_mlock, addr, len));
}
int munlock(const void *addr, std::size_t len) {
  g_munlocks.fetch_add(1);
  return static_cast<int>(syscall(SYS_munlock, addr, len));
}
int vesk_locked_pool_refuse(void) { return g_refuse.load() ? 1 : 0; }
}

namespace {

using Bytes = std::vector<std::uint8_t>;

#define SKIP_WITHOUT_POOL()                                                    \
  do {                                                                         \
    if (VESK_TEST_POOL_OFF) {                                                  \
      GTEST_SKIP() << "the locked pool serves nothing under AddressSanitizer"; \
    }                                                                          \
  } while (0)

// An ML-KEM key pair of a level, a ciphertext to it and the shared secret.
struct KemCase {
  std::int32_t level;
  Bytes pk, sk, ct, ss;
  explicit KemCase(std::int32_t lv)
      : level(lv),
        pk(VESK_KEM_get_public_key_size(lv)),
        sk(VESK_KEM_get_secret_key_size(lv)),
        ct(VESK_KEM_get_ciphertext_size(lv)),
        ss(32) {
    Bytes seed(64, static_cast<std::uint8_t>(0x40 + lv)), coins(32, 0x11);
    const VESK_KEM *record = lv == 1 ? &mlkem_512_kem : lv == 3 ? &mlkem_768_kem : &mlkem_1024_kem;
    EXPECT_EQ(VESK_KEM_keypair_from_seed(lv, pk.data(), sk.data(), seed.data()), 0);
    EXPECT_EQ(VESK_KEM_encaps_derand(record, ct.data(), ss.data(), pk.data(), coins.data()), 0);
  }
  VESK_KEM_PREPARED *prepare() const {
    return VESK_KEM_prepare_decapsulation_key(level, sk.data(), sk.size(), nullptr);
  }
  bool works(const VESK_KEM_PREPARED *key) const {
    Bytes out(32);
    return key != nullptr && VESK_KEM_prepared_decapsulate(key, out.data(), ct.data()) == 0 && out == ss;
  }
};

// An ML-DSA key pair of a level and a deterministic signature of a fixed message.
struct DsaCase {
  int level;
  Bytes pk, sk, message, signature;
  explicit DsaCase(int lv) : level(lv), message(64, 0x5A) {
    pk.resize(mldsa_get_public_key_bytes(lv));
    sk.resize(mldsa_get_secret_key_bytes(lv));
    signature.resize(mldsa_get_signature_bytes(lv));
    VESK_MLDSA *handle = VESK_MLDSA_new(mldsa_get_algorithm_name(lv));
    const Bytes seed(32, static_cast<std::uint8_t>(0x20 + lv));
    VESK_MLDSA_PREPARED *key = nullptr;
    if (handle != nullptr && VESK_MLDSA_keypair_internal(handle, pk.data(), sk.data(), seed.data()) == 0) {
      key = VESK_MLDSA_prepare_private_key(lv, sk.data(), sk.size(), nullptr);
    }
    VESK_MLDSA_free(handle);
    EXPECT_NE(key, nullptr);
    std::uint64_t len = signature.size();
    EXPECT_EQ(sign(key, signature.data(), &len), 0);
    VESK_MLDSA_prepared_free(key);
  }
  std::int32_t sign(const VESK_MLDSA_PREPARED *key, std::uint8_t *sig, std::uint64_t *len) const {
    const Bytes rnd(32, 0);
    return VESK_MLDSA_prepared_sign(key, sig, len, message.data(), message.size(), nullptr, 0, rnd.data());
  }
  VESK_MLDSA_PREPARED *prepare() const {
    return VESK_MLDSA_prepare_private_key(level, sk.data(), sk.size(), nullptr);
  }
  bool works(const VESK_MLDSA_PREPARED *key) const {
    Bytes sig(signature.size());
    std::uint64_t len = sig.size();
    return key != nullptr && sign(key, sig.data(), &len) == 0 && sig == signature;
  }
};

// The byte range a prepared key occupies.
template <class Key>
std::pair<std::uintptr_t, std::uintptr_t> range_of(const Key *key) {
  const auto *header = reinterpret_cast<const vesk::prepared::Header *>(key);
  const auto start = reinterpret_cast<std::uintptr_t>(key);
  return {start, start + header->size};
}

// An empty string when no two ranges overlap, else the first two that do.
std::string first_overlap(std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges) {
  std::sort(ranges.begin(), ranges.end());
  for (std::size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].first < ranges[i - 1].second) {
      std::ostringstream out;
      out << std::hex << ranges[i - 1].first << "-" << ranges[i - 1].second << " and " << ranges[i].first
          << "-" << ranges[i].second;
      return out.str();
    }
  }
  return {};
}

// The VmFlags of the mapping of /proc/self/smaps holding address, or an empty string.
std::string vm_flags_of(std::uintptr_t address) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  while (std::getline(smaps, line)) {
    unsigned long long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%llx-%llx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
      inside = address >= start && address < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.substr(8) + " ";
    }
  }
  return {};
}

TEST(LockedPool, PreparingAndFreeingKeysMakesNoLockCallOnceTheChunkIsMapped) {
  SKIP_WITHOUT_POOL();
  const KemCase kem(3);
  // Forty keys held at once, over more than one chunk: the library's mlock reaches this program.
  const long before = g_mlocks.load();
  std::vector<VESK_KEM_PREPARED *> held;
  while (held.size() < 40) {
    held.push_back(kem.prepare());
  }
  ASSERT_GT(g_mlocks.load(), before) << "no mlock seen while preparing " << held.size() << " keys";
  for (VESK_KEM_PREPARED *key : held) {
    ASSERT_TRUE(kem.works(key));
    VESK_KEM_prepared_free(key);
  }
  // As many keys again, over and over: the blocks come from the pool, unlocked by nobody.
  const long mlocks = g_mlocks.load(), munlocks = g_munlocks.load();
  for (int round = 0; round < 50; ++round) {
    for (VESK_KEM_PREPARED *&key : held) {
      key = kem.prepare();
    }
    ASSERT_TRUE(kem.works(held[round % held.size()]));
    for (VESK_KEM_PREPARED *key : held) {
      VESK_KEM_prepared_free(key);
    }
  }
  EXPECT_EQ(g_mlocks.load() - mlocks, 0);
  EXPECT_EQ(g_munlocks.load() - munlocks, 0);
}

TEST(LockedPool, KeysOfEverySetAreAlignedDisjointLockedAndOutOfCoreDumps) {
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> ranges;
  std::vector<std::uintptr_t> private_blocks;
  std::vector<VESK_KEM_PREPARED *> kem_keys;
  std::vector<VESK_MLDSA_PREPARED *> dsa_keys;
  for (const std::int32_t level : {1, 3, 5}) {
    const KemCase kem(level);
    for (int i = 0; i < 20; ++i) {
      VESK_KEM_PREPARED *dk = kem.prepare();
      VESK_KEM_PREPARED *ek =
          VESK_KEM_prepare_encapsulation_key(level, kem.pk.data(), kem.pk.size(), nullptr);
      ASSERT_TRUE(kem.works(dk)) << "ML-KEM level " << level;
      ASSERT_NE(ek, nullptr);
      for (VESK_KEM_PREPARED *key : {dk, ek}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(key) % 32, 0u);
        ranges.push_back(range_of(key));
        kem_keys.push_back(key);
      }
      private_blocks.push_back(reinterpret_cast<std::uintptr_t>(dk));
    }
  }
  for (const int level : {2, 3, 5}) {
    const DsaCase dsa(level);
    for (int i = 0; i < 3; ++i) {
      VESK_MLDSA_PREPARED *sk = dsa.prepare();
      VESK_MLDSA_PREPARED *pk = VESK_MLDSA_prepare_public_key(level, dsa.pk.data(), dsa.pk.size(), nullptr);
      ASSERT_TRUE(dsa.works(sk)) << "ML-DSA level " << level;
      ASSERT_NE(pk, nullptr);
      for (VESK_MLDSA_PREPARED *key : {sk, pk}) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(key) % 32, 0u);
        ranges.push_back(range_of(key));
        dsa_keys.push_back(key);
      }
      private_blocks.push_back(reinterpret_cast<std::uintptr_t>(sk));
    }
  }
  EXPECT_EQ(first_overlap(ranges), "");
  if (!VESK_TEST_POOL_OFF) {
    // Root here, so every mlock succeeds; without the privilege the lock may be refused.
    const bool lockable = geteuid() == 0;
    for (const std::uintptr_t block : private_blocks) {
      const std::string flags = vm_flags_of(block);
      EXPECT_NE(flags.find(" dd "), std::string::npos) << "not left out of core dumps: " << flags;
      EXPECT_NE(flags.find(" nh "), std::string::npos) << "huge pages not refused: " << flags;
      if (lockable) {
        EXPECT_NE(flags.find(" lo "), std::string::npos) << "not locked: " << flags;
      }
      EXPECT_EQ(block % vesk::locked_pool::kBlockAlignment, 0u);
    }
  }
  for (VESK_KEM_PREPARED *key : kem_keys) {
    VESK_KEM_prepared_free(key);
  }
  for (VESK_MLDSA_PREPARED *key : dsa_keys) {
    VESK_MLDSA_prepared_free(key);
  }
}

TEST(LockedPool, RefusedBlocksFailPreparationAndRefusedLocksDoNot) {
  SKIP_WITHOUT_POOL();
  const KemCase kem(3);
  const DsaCase dsa(2);
  g_refuse = true;
  std::int32_t kem_status = 0, dsa_status = 0;
  VESK_KEM_PREPARED *dk = VESK_KEM_prepare_decapsulation_key(3, kem.sk.data(), kem.sk.size(), &kem_status);
  VESK_MLDSA_PREPARED *sk = VESK_MLDSA_prepare_private_key(2, dsa.sk.data(), dsa.sk.size(), &dsa_status);
  VESK_KEM_PREPARED *ek = VESK_KEM_prepare_encapsulation_key(3, kem.pk.data(), kem.pk.size(), nullptr);
  g_refuse = false;
  EXPECT_EQ(dk, nullptr);
  EXPECT_EQ(kem_status, VESK_KEM_ERROR_RESOURCE);
  EXPECT_EQ(sk, nullptr);
  EXPECT_EQ(dsa_status, VESK_MLDSA_ERROR_ALLOCATION);
  EXPECT_NE(ek, nullptr) << "a public key is not a pool block";
  VESK_KEM_prepared_free(ek);

  // The system refuses every lock: the pool grows all the same, and its blocks serve.
  g_fail_mlock = true;
  const long before = g_mlocks.load();
  std::vector<VESK_KEM_PREPARED *> held;
  while (g_mlocks.load() == before && held.size() < 256) {
    held.push_back(kem.prepare());
  }
  g_fail_mlock = false;
  EXPECT_GT(g_mlocks.load(), before);
  for (VESK_KEM_PREPARED *key : held) {
    EXPECT_TRUE(kem.works(key));
    VESK_KEM_prepared_free(key);
  }
}

// Eight threads take blocks of every class straight from the pool, each round: every block is
// zero when handed out, the live blocks never overlap, each keeps the pattern its taker wrote
// until a neighbour thread checks it and returns it. Between rounds each thread prepares keys of
// every set and checks that they work.
TEST(LockedPool, EightThreadsTakeAndReturnBlocksOfEveryClassAndPrepareWorkingKeys) {
  SKIP_WITHOUT_POOL();
  constexpr int kThreads = 8, kRounds = 12;
  const std::uint64_t sizes[] = {1, 4192, 7776, 8192, 12384, 16384, 32896, 36864, 54400, 89216, 90112};
  constexpr std::size_t kSizes = sizeof sizes / sizeof sizes[0];
  const std::vector<KemCase> kems = {KemCase(1), KemCase(3), KemCase(5)};
  const std::vector<DsaCase> dsas = {DsaCase(2), DsaCase(3), DsaCase(5)};
  static const std::uint8_t zeros[90112] = {};
  std::vector<std::vector<std::uint8_t *>> slots(kThreads, std::vector<std::uint8_t *>(kSizes));
  std::vector<std::string> failures(kThreads);
  std::barrier<> sync(kThreads);
  auto worker = [&](int t) {
    std::string &failure = failures[t];
    for (int round = 0; round < kRounds; ++round) {
      const auto pattern = static_cast<std::uint8_t>(1 + t * kRounds + round);
      for (std::size_t i = 0; i < kSizes; ++i) {
        bool refused = false;
        auto *block = static_cast<std::uint8_t *>(vesk::locked_pool::take(sizes[i], &refused));
        if (block == nullptr ||
            reinterpret_cast<std::uintptr_t>(block) % vesk::locked_pool::kBlockAlignment != 0) {
          failure = "no aligned block for " + std::to_string(sizes[i]);
        } else if (std::memcmp(block, zeros, sizes[i]) != 0) {
          failure = "a block of " + std::to_string(sizes[i]) + " handed out unwiped";
        } else {
          std::memset(block, pattern, sizes[i]);
        }
        slots[t][i] = block;
      }
      sync.arrive_and_wait();
      if (t == 0) {
        std::vector<std::pair<std::uintptr_t, std::uintptr_t>> live;
        for (int u = 0; u < kThreads; ++u) {
          for (std::size_t i = 0; i < kSizes; ++i) {
            const auto start = reinterpret_cast<std::uintptr_t>(slots[u][i]);
            if (start != 0) {
              live.emplace_back(start, start + sizes[i]);
            }
          }
        }
        if (const std::string overlap = first_overlap(live); !overlap.empty()) {
          failure = "overlap " + overlap;
        }
      }
      sync.arrive_and_wait();
      const int from = (t + 1) % kThreads;
      const auto theirs = static_cast<std::uint8_t>(1 + from * kRounds + round);
      for (std::size_t i = 0; i < kSizes; ++i) {
        std::uint8_t *block = slots[from][i];
        if (block == nullptr) {
          continue;
        }
        if (block[0] != theirs || block[sizes[i] - 1] != theirs ||
            std::memcmp(block, block + 1, sizes[i] - 1) != 0) {
          failure = "a block of " + std::to_string(sizes[i]) + " changed while it was held";
        }
        if (!vesk::locked_pool::give_back(block, sizes[i])) {
          failure = "a pool block not taken back";
        }
      }
      const KemCase &kem = kems[(t + round) % 3];
      VESK_KEM_PREPARED *dk = kem.prepare();
      if (!kem.works(dk)) {
        failure = "a prepared ML-KEM key failed";
      }
      VESK_KEM_prepared_free(dk);
      if (round % 4 == t % 4) {
        const DsaCase &dsa = dsas[(t + round) % 3];
        VESK_MLDSA_PREPARED *sk = dsa.prepare();
        if (!dsa.works(sk)) {
          failure = "a prepared ML-DSA key failed";
        }
        VESK_MLDSA_prepared_free(sk);
      }
      sync.arrive_and_wait();
    }
  };
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back(worker, t);
    }
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "") << "thread " << t;
  }
}

}  // namespace
