// Signing the cross vectors of all twelve sets: every vector of the fast sets and the first pure
// vector of each small set (the others are re-signed by the slow suite and verified by
// slhdsa_vectors_test).
#include <gtest/gtest.h>

#include "tests/slhdsa/slhdsa_cases.h"

namespace vesk::test::slh {
namespace {

class CrossSigning : public testing::TestWithParam<SetCase> {};

// Fast sets: every vector is signed. Small sets: only the first pure one (the others are in the
// slow suite).
TEST_P(CrossSigning, MatchesVectors) {
  const auto &file = blocks(cross_sign_file(GetParam()));
  ASSERT_FALSE(file.empty());
  const std::size_t first = first_pure(file);
  ASSERT_LT(first, file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (GetParam().small && i != first) continue;
    const Block &b = file[i];
    EXPECT_EQ(to_hex(sign_block(b, GetParam().prm)), to_hex(b.bytes("sig")))
        << b.text("kind") << " vector at line " << b.line;
  }
}

INSTANTIATE_TEST_SUITE_P(AllSets, CrossSigning, testing::ValuesIn(all_sets()), set_name);

}  // namespace
}  // namespace vesk::test::slh
