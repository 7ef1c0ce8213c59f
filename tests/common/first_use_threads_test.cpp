// First use of each family from several threads at once, while other threads initialise and
// clean the family up: every thread gets working handles and operations, and (in the
// ThreadSanitizer build) no access to the initialisation flags or the ML-DSA dispatch slots
// races. Its own program, so that each test is the first use of its family in the process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Starts users(i) on kUsers threads and init/cleanup cycles on two more, all released at the
// same moment; returns after every thread has finished.
constexpr int kUsers = 6;
void run_together(const std::function<void(int)> &users, int32_t (*init)(), void (*cleanup)(),
                  int (*is_initialized)()) {
  std::latch start(kUsers + 2);
  std::atomic<int> bad_flag{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kUsers; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      users(i);
    });
  }
  for (int i = 0; i < 2; ++i) {
    threads.emplace_back([&] {
      start.arrive_and_wait();
      for (int round = 0; round < 200; ++round) {
        if (init() != 0) {
          ++bad_flag;
        }
        const int flag = is_initialized();
        if (flag != 0 && flag != 1) {
          ++bad_flag;
        }
        cleanup();
      }
    });
  }
  for (auto &t : threads) {
    t.join();
  }
  EXPECT_EQ(bad_flag.load(), 0);
  // Whatever order the threads ran in, the family can be initialised afterwards.
  EXPECT_EQ(init(), 0);
  EXPECT_EQ(is_initialized(), 1);
}

TEST(FirstUseThreads, Kem) {
  ASSERT_EQ(VESK_KEM_is_initialized(), 0);
  std::vector<int> ok(kUsers, 0);
  run_together(
      [&](int i) {
        VESK_KEM *kem = i % 2 == 0 ? VESK_KEM_new("ML-KEM-768") : VESK_KEM_new_by_level(3);
        if (kem == nullptr) {
          return;
        }
        Bytes pk(kem->public_key_size), sk(kem->secret_key_size), ct(kem->ciphertext_size), ss(32), ss2(32);
        ok[static_cast<std::size_t>(i)] = VESK_KEM_keypair(kem, pk.data(), sk.data()) == 0 &&
                                          VESK_KEM_encaps(kem, ct.data(), ss.data(), pk.data()) == 0 &&
                                          VESK_KEM_decaps(kem, ss2.data(), ct.data(), sk.data()) == 0 &&
                                          ss == ss2;
        VESK_KEM_free(kem);
      },
      VESK_KEM_init, VESK_KEM_cleanup, VESK_KEM_is_initialized);
  EXPECT_EQ(ok, std::vector<int>(kUsers, 1));
}

// Half of the users create handles (which initialise the family), half call a slot-based
// per-set function first (which must see the slots filled, never half filled).
TEST(FirstUseThreads, MlDsa) {
  ASSERT_EQ(VESK_MLDSA_is_initialized(), 0);
  const Bytes seed(32, 0x17), rnd(32, 0), msg = {'f', 'i', 'r', 's', 't'};
  std::vector<Bytes> pks(kUsers, Bytes(1312));
  std::vector<int> ok(kUsers, 0);
  run_together(
      [&](int i) {
        Bytes sk(2560), sig(2420);
        uint64_t siglen = 0;
        auto &pk = pks[static_cast<std::size_t>(i)];
        if (i % 2 == 0) {
          VESK_MLDSA *h = VESK_MLDSA_new("ML-DSA-44");
          if (h == nullptr) {
            return;
          }
          ok[static_cast<std::size_t>(i)] =
              VESK_MLDSA_keypair_internal(h, pk.data(), sk.data(), seed.data()) == 0 &&
              VESK_MLDSA_sign(h, sig.data(), &siglen, msg.data(), msg.size(), sk.data()) == 0 &&
              VESK_MLDSA_verify(h, sig.data(), siglen, msg.data(), msg.size(), pk.data()) == 0;
          VESK_MLDSA_free(h);
        } else {
          ok[static_cast<std::size_t>(i)] =
              VESK_MLDSA_ML_DSA_44_keypair_internal(pk.data(), sk.data(), seed.data()) == 0 &&
              VESK_MLDSA_ML_DSA_44_sign_internal(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0,
                                                 rnd.data(), sk.data(), 0) == 0 &&
              VESK_MLDSA_ML_DSA_44_verify_internal(sig.data(), siglen, msg.data(), msg.size(), nullptr, 0,
                                                   pk.data(), 0) == 0;
        }
      },
      VESK_MLDSA_init, VESK_MLDSA_cleanup, VESK_MLDSA_is_initialized);
  EXPECT_EQ(ok, std::vector<int>(kUsers, 1));
  for (const auto &pk : pks) {
    EXPECT_EQ(pk, pks[0]);
  }
}

TEST(FirstUseThreads, SlhDsa) {
  ASSERT_EQ(VESK_SLHDSA_is_initialized(), 0);
  std::vector<int> ok(kUsers, 0);
  run_together(
      [&](int i) {
        // Handles need no initialisation in this family; the users initialise it as well.
        VESK_SLHDSA *h = VESK_SLHDSA_new("SLH-DSA-SHAKE-128f");
        ok[static_cast<std::size_t>(i)] = h != nullptr && VESK_SLHDSA_init() == 0;
        VESK_SLHDSA_free(h);
      },
      VESK_SLHDSA_init, VESK_SLHDSA_cleanup, VESK_SLHDSA_is_initialized);
  EXPECT_EQ(ok, std::vector<int>(kUsers, 1));
}

}  // namespace
