// Signing the cross vectors of all twelve sets on every hashing path the processor has (the
// portable one and each batched table): every vector of the fast sets and the first pure vector of
// each small set (the others are re-signed by the slow suite and verified by slhdsa_vectors_test).
#include <gtest/gtest.h>

#include "tests/slhdsa/slhdsa_cases.h"

namespace vesk::test::slh {
namespace {

class CrossSigning : public testing::TestWithParam<SetPath> {};

// Fast sets: every vector is signed. Small sets: only the first pure one (the others are in the
// slow suite).
TEST_P(CrossSigning, MatchesVectors) {
  const SetCase &set = GetParam().set;
  UsePath path(GetParam().path);
  const auto &file = blocks(cross_sign_file(set));
  ASSERT_FALSE(file.empty());
  const std::size_t first = first_pure(file);
  ASSERT_LT(first, file.size());
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (set.small && i != first) {
      continue;
    }
    const Block &b = file[i];
    EXPECT_EQ(to_hex(sign_block(b, set.prm)), to_hex(b.bytes("sig")))
        << b.text("kind") << " vector at line " << b.line;
  }
}

INSTANTIATE_TEST_SUITE_P(AllSets, CrossSigning, testing::ValuesIn(sets_on_paths()), set_path_name);

}  // namespace
}  // namespace vesk::test::slh
