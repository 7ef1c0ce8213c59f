// A slot-based per-set function called before any VESK_MLDSA_init initialises the family on
// first use, once, even when several threads arrive together. Its own program, so that no
// other test has initialised the family first.
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "vesk/mldsa.h"

TEST(MlDsaFirstUse, SlotFunctionsInitialiseTheFamily) {
  ASSERT_EQ(VESK_MLDSA_is_initialized(), 0);
  const std::vector<std::uint8_t> seed(32, 0x2A);
  std::vector<std::vector<std::uint8_t>> pks(4, std::vector<std::uint8_t>(1312));
  std::vector<int32_t> results(4, -99);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      std::vector<std::uint8_t> sk(2560);
      results[i] = VESK_MLDSA_ML_DSA_44_keypair_internal(pks[i].data(), sk.data(), seed.data());
    });
  }
  for (auto &t : threads) {
    t.join();
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(pks[i], pks[0]);
  }
  EXPECT_EQ(VESK_MLDSA_is_initialized(), 1);
}
