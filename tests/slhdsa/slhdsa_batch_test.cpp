// The batched hash operations of every fast table against the portable table (the record's own
// slots, one job at a time): F, H and PRF for every lane count up to past two groups of the widest
// engine, WOTS+ chains of equal and unequal lengths (from secret values and from given values),
// T_l over lengths that straddle block boundaries, and the WOTS+ leaves of the tables that
// compute several at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "slhdsa/engine/address.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/params.h"
#include "tests/slhdsa/slhdsa_cases.h"

namespace vesk::test::slh {
namespace {

using slhdsa::BatchOps;
using slhdsa::HashJob;

struct TableCase {
  const slh_param *prm;
  PathCase path;
};

// One set per family and size (n = 16, 24, 32), each with the fast tables it can run.
std::vector<TableCase> table_cases() {
  std::vector<TableCase> out;
  for (const slh_param *prm : {&slh_dsa_sha2_128f, &slh_dsa_sha2_192f, &slh_dsa_sha2_256f,
                               &slh_dsa_shake_128f, &slh_dsa_shake_192f, &slh_dsa_shake_256f}) {
    for (const PathCase &p : paths_for(prm)) {
      if (p.table != &slhdsa::kPortableBatch) {
        out.push_back({prm, p});
      }
    }
  }
  return out;
}

class BatchTables : public testing::TestWithParam<TableCase> {
 protected:
  void SetUp() override {
    const slh_param *prm = GetParam().prm;
    Bytes sk(slh_sk_sz(prm));
    for (auto &b : sk) {
      b = static_cast<std::uint8_t>(rng_());
    }
    prm->mk_var(&var_, nullptr, sk.data(), prm);
    for (auto &b : var_.adrs_buf) {
      b = static_cast<std::uint8_t>(rng_());
    }
    n_ = prm->n;
  }

  Bytes random_bytes(std::size_t len) {
    Bytes v(len);
    for (auto &b : v) {
      b = static_cast<std::uint8_t>(rng_());
    }
    return v;
  }

  const BatchOps &fast() const { return *GetParam().path.table; }
  const BatchOps &portable() const { return slhdsa::kPortableBatch; }

  std::mt19937_64 rng_{7};
  slh_var var_{};
  std::size_t n_ = 0;
};

// F, H and PRF on count jobs with random address words and inputs, every count from 1 to 17.
TEST_P(BatchTables, TweakableHashesForEveryLaneCount) {
  using Op = void (*)(slh_var *, const HashJob *, std::size_t);
  const struct {
    const char *name;
    Op BatchOps::*op;
  } ops[] = {{"F", &BatchOps::f}, {"H", &BatchOps::h}, {"PRF", &BatchOps::prf}};
  for (const auto &op : ops) {
    for (std::size_t count = 1; count <= 17; ++count) {
      const Bytes in = random_bytes(2 * count * n_);
      Bytes expected(count * n_), got(count * n_, 0);
      std::vector<HashJob> jobs_expected(count), jobs_got(count);
      for (std::size_t i = 0; i < count; ++i) {
        const auto w6 = static_cast<std::uint32_t>(rng_()), w7 = static_cast<std::uint32_t>(rng_());
        jobs_expected[i] = {expected.data() + i * n_, in.data() + 2 * i * n_, in.data() + (2 * i + 1) * n_,
                            w6, w7};
        jobs_got[i] = {got.data() + i * n_, in.data() + 2 * i * n_, in.data() + (2 * i + 1) * n_, w6, w7};
      }
      (portable().*op.op)(&var_, jobs_expected.data(), count);
      (fast().*op.op)(&var_, jobs_got.data(), count);
      EXPECT_EQ(to_hex(got), to_hex(expected)) << op.name << " with " << count << " jobs";
    }
  }
}

// A tree level in place, as the tree code runs it: node i = H(node 2i, node 2i + 1).
TEST_P(BatchTables, LevelInPlace) {
  for (std::size_t count : {1u, 3u, 8u, 16u}) {
    const Bytes nodes = random_bytes(2 * count * n_);
    Bytes expected = nodes, got = nodes;
    std::vector<HashJob> je(count), jg(count);
    for (std::size_t i = 0; i < count; ++i) {
      const auto index = static_cast<std::uint32_t>(i + 5);
      je[i] = {expected.data() + i * n_, expected.data() + 2 * i * n_, expected.data() + (2 * i + 1) * n_, 3,
               index};
      jg[i] = {got.data() + i * n_, got.data() + 2 * i * n_, got.data() + (2 * i + 1) * n_, 3, index};
    }
    portable().h(&var_, je.data(), count);
    fast().h(&var_, jg.data(), count);
    EXPECT_EQ(to_hex(Bytes(got.begin(), got.begin() + count * n_)),
              to_hex(Bytes(expected.begin(), expected.begin() + count * n_)))
        << count << " pairs";
  }
}

// WOTS+ chains: whole chains from the secret values (key generation), digit-long chains from the
// secret values (signing), and the remainders from given values (verification), with lengths
// from 0 to w - 1 mixed; also every chain of length 0.
TEST_P(BatchTables, WotsChainsOfEqualAndUnequalLength) {
  const std::uint32_t len = slhdsa::wots_len(*GetParam().prm);
  const std::size_t bytes = len * n_;
  slhdsa::set_key_pair(var_.adrs, 77);
  auto run = [&](const BatchOps &ops, const std::uint8_t *in, const std::uint32_t *start,
                 const std::uint32_t *steps) {
    Bytes out(bytes, 0);
    ops.wots_chains(&var_, out.data(), in, start, steps);
    return to_hex(out);
  };
  std::vector<std::uint32_t> digits(len), rest(len), zeros(len, 0);
  for (std::uint32_t j = 0; j < len; ++j) {
    digits[j] = static_cast<std::uint32_t>(rng_() % 16);
    rest[j] = 15 - digits[j];
  }
  EXPECT_EQ(run(fast(), nullptr, nullptr, nullptr), run(portable(), nullptr, nullptr, nullptr))
      << "whole chains";
  EXPECT_EQ(run(fast(), nullptr, nullptr, digits.data()), run(portable(), nullptr, nullptr, digits.data()))
      << "signing chains";
  EXPECT_EQ(run(fast(), nullptr, nullptr, zeros.data()), run(portable(), nullptr, nullptr, zeros.data()))
      << "secret values only";
  const Bytes values = random_bytes(bytes);
  EXPECT_EQ(run(fast(), values.data(), digits.data(), rest.data()),
            run(portable(), values.data(), digits.data(), rest.data()))
      << "verification chains";
  EXPECT_EQ(run(fast(), values.data(), digits.data(), zeros.data()), to_hex(values)) << "no steps";
}

// T_l over every input length from 0 to 300 bytes: the message after the prefix block is ADRSc
// (or ADRS) and the input, so the lengths cross one, two and several block boundaries.
TEST_P(BatchTables, TlAcrossBlockBoundaries) {
  const Bytes in = random_bytes(300);
  for (std::size_t len = 0; len <= in.size(); ++len) {
    Bytes expected(n_), got(n_);
    portable().tl(&var_, expected.data(), in.data(), len);
    fast().tl(&var_, got.data(), in.data(), len);
    ASSERT_EQ(to_hex(got), to_hex(expected)) << len << " bytes";
  }
}

// The WOTS+ leaves of a table that computes them in batches, against one leaf at a time on the
// portable table (FIPS 205 Algorithm 6: the whole chains, then T_len with a WOTS_PK address), for
// runs that fill no, one and several groups of lanes; with the signature of a leaf at the start,
// inside and at the end of the run (against the portable chains to the digits), and of a leaf
// outside it, which must leave the signature alone.
TEST_P(BatchTables, WotsLeavesWithAndWithoutASignature) {
  if (fast().wots_leaves == nullptr) {
    GTEST_SKIP() << "the table computes one leaf at a time";
  }
  const slh_param &prm = *GetParam().prm;
  const std::uint32_t len = slhdsa::wots_len(prm);
  std::vector<std::uint32_t> digits(len);
  for (auto &d : digits) {
    d = static_cast<std::uint32_t>(rng_() % slhdsa::wots_w(prm));
  }
  const Bytes saved_adrs(var_.adrs, var_.adrs + slhdsa::kAddressBytes);  // words 0 to 3 name the tree
  auto restore = [&] { std::memcpy(var_.adrs, saved_adrs.data(), saved_adrs.size()); };
  auto portable_leaf = [&](std::uint32_t leaf) {
    restore();
    Bytes ends(len * n_), out(n_);
    slhdsa::set_key_pair(var_.adrs, leaf);
    portable().wots_chains(&var_, ends.data(), nullptr, nullptr, nullptr);
    slhdsa::set_type(var_.adrs, slhdsa::kWotsPk);
    slhdsa::set_chain(var_.adrs, 0);
    slhdsa::set_hash(var_.adrs, 0);
    portable().tl(&var_, out.data(), ends.data(), ends.size());
    return to_hex(out);
  };
  auto portable_signature = [&](std::uint32_t leaf) {
    restore();
    Bytes sig(len * n_);
    slhdsa::set_type_and_clear(var_.adrs, slhdsa::kWotsHash);
    slhdsa::set_key_pair(var_.adrs, leaf);
    portable().wots_chains(&var_, sig.data(), nullptr, nullptr, digits.data());
    return to_hex(sig);
  };
  for (const std::uint32_t count : {1u, 3u, 4u, 5u, 9u}) {
    const std::uint32_t first = 6 + count;
    for (const std::uint32_t signed_leaf : {first, first + count / 2, first + count - 1, first + count}) {
      Bytes sig(len * n_, 0xEE);
      const Bytes untouched = sig;
      const slhdsa::WotsSignature signature = {signed_leaf, digits.data(), sig.data()};
      std::vector<slhdsa::Node> leaves(count);
      restore();
      fast().wots_leaves(&var_, leaves.data(), first, count, &signature);
      for (std::uint32_t c = 0; c < count; ++c) {
        EXPECT_EQ(to_hex(Bytes(leaves[c], leaves[c] + n_)), portable_leaf(first + c))
            << "leaf " << first + c << " of " << count;
      }
      const bool inside = signed_leaf < first + count;
      EXPECT_EQ(to_hex(sig), inside ? portable_signature(signed_leaf) : to_hex(untouched))
          << "signature of leaf " << signed_leaf << " with " << count << " leaves from " << first;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FastTables, BatchTables, testing::ValuesIn(table_cases()), [](const auto &info) {
  std::string name = slh_alg_id(info.param.prm);
  for (char &c : name) {
    if (c == '-') {
      c = '_';
    }
  }
  return name + "_" + info.param.path.name;
});
// Without AVX2 or the SHA extensions there is no fast table to compare.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BatchTables);

// On the emulated processor without AVX2 or the SHA extensions (the nehalem runs set
// VESK_EXPECT_NO_AVX2) every set must run on the portable table.
TEST(BatchSelection, PortableWithoutTheExtensions) {
  if (std::getenv("VESK_EXPECT_NO_AVX2") == nullptr) {
    GTEST_SKIP() << "not on the emulated processor";
  }
  EXPECT_FALSE(cpu::sha_ni_usable());
  EXPECT_FALSE(cpu::avx2_usable());
  for (const SetCase &c : all_sets()) {
    EXPECT_EQ(&slhdsa::batch_ops(*c.prm), &slhdsa::kPortableBatch) << slh_alg_id(c.prm);
  }
}

// Each variant the selector puts in force serves every set of its hash family with its table, and
// leaves the other family's choice alone; the portable selection turns every table off.
TEST(BatchSelection, SelectorPicksTheTable) {
  for (const SetCase &c : all_sets()) {
    const impl::Family own = is_shake_set(c.prm) ? impl::Family::kSlhDsaShake : impl::Family::kSlhDsaSha2;
    const impl::Family other =
        own == impl::Family::kSlhDsaShake ? impl::Family::kSlhDsaSha2 : impl::Family::kSlhDsaShake;
    for (const PathCase &p : paths_for(c.prm)) {
      impl::ScopedSelection selection;
      ASSERT_TRUE(impl::select(own, p.variant)) << p.name;
      ASSERT_TRUE(impl::select(other, impl::Variant::kPortable));
      EXPECT_EQ(&slhdsa::batch_ops(*c.prm), p.table) << slh_alg_id(c.prm) << " " << p.name;
    }
    impl::ScopedSelection selection;
    selection.portable();
    EXPECT_EQ(&slhdsa::batch_ops(*c.prm), &slhdsa::kPortableBatch) << slh_alg_id(c.prm);
  }
  // A variant of the other hash family, or one the processor lacks, is refused.
  EXPECT_FALSE(impl::select(impl::Family::kSlhDsaShake, impl::Variant::kShaNi));
  if (!cpu::sha_ni_usable()) {
    EXPECT_FALSE(impl::select(impl::Family::kSlhDsaSha2, impl::Variant::kShaNi));
  }
}

}  // namespace
}  // namespace vesk::test::slh
