// SLH-DSA key generation, signing and verification for the twelve parameter sets, on the fast
// path this processor selects and on the portable path (every instruction-set variant off), and
// the SHA-256 / SHA-512 block throughput of each compression the engine's batched hashing uses.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/x4_form.h"
#include "common/cpu.h"
#include "common/impl.h"
#include "slhdsa/engine/batch.h"
#include "slhdsa/engine/sha2_lanes.h"
#include "slhdsa/engine/shake_x4.h"
#include "vesk/engine/slhdsa.h"

namespace {

// Holds the portable variants in force (or the selector's own choice) for one benchmark.
class Path {
 public:
  explicit Path(bool portable) {
    if (portable) {
      selection_.portable();
    }
  }

 private:
  vesk::impl::ScopedSelection selection_;
};

struct Fixture {
  std::vector<std::uint8_t> sk, pk, sig, msg;
  explicit Fixture(const slh_param *prm)
      : sk(slh_sk_sz(prm)), pk(slh_pk_sz(prm)), sig(slh_sig_sz(prm)), msg(59, 0x5A) {
    std::vector<std::uint8_t> seeds(3 * prm->n);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
      seeds[i] = static_cast<std::uint8_t>(i * 7 + 1);
    }
    slh_keygen_internal(sk.data(), pk.data(), seeds.data(), seeds.data() + prm->n, seeds.data() + 2 * prm->n,
                        prm);
    slh_sign(sig.data(), msg.data(), msg.size(), nullptr, 0, sk.data(), nullptr, prm);
  }
};

void label(benchmark::State &state, const slh_param *prm) {
  state.SetLabel(vesk::slhdsa::batch_ops(*prm).path);
}

void BM_keygen(benchmark::State &state, const slh_param *prm, bool portable) {
  Path path(portable);
  Fixture f(prm);
  std::vector<std::uint8_t> seeds(3 * prm->n, 0x11);
  for (auto _ : state) {
    slh_keygen_internal(f.sk.data(), f.pk.data(), seeds.data(), seeds.data() + prm->n,
                        seeds.data() + 2 * prm->n, prm);
    benchmark::DoNotOptimize(f.pk.data());
  }
  label(state, prm);
}

// Hedged signing of the fixture's message, on whichever table batch_ops() gives.
void sign_loop(benchmark::State &state, const slh_param *prm) {
  Fixture f(prm);
  std::vector<std::uint8_t> addrnd(prm->n, 0x22);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        slh_sign(f.sig.data(), f.msg.data(), f.msg.size(), nullptr, 0, f.sk.data(), addrnd.data(), prm));
  }
  label(state, prm);
}

void BM_sign(benchmark::State &state, const slh_param *prm, bool portable) {
  Path path(portable);
  sign_loop(state, prm);
}

void BM_verify(benchmark::State &state, const slh_param *prm, bool portable) {
  Path path(portable);
  Fixture f(prm);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        slh_verify(f.msg.data(), f.msg.size(), f.sig.data(), f.sig.size(), nullptr, 0, f.pk.data(), prm));
  }
  label(state, prm);
}

#define VESK_SLHDSA_BENCH(set)                                                                       \
  BENCHMARK_CAPTURE(BM_keygen, set##_fast, &slh_dsa_##set, false)->Unit(benchmark::kMillisecond);    \
  BENCHMARK_CAPTURE(BM_keygen, set##_portable, &slh_dsa_##set, true)->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_sign, set##_fast, &slh_dsa_##set, false)->Unit(benchmark::kMillisecond);      \
  BENCHMARK_CAPTURE(BM_sign, set##_portable, &slh_dsa_##set, true)->Unit(benchmark::kMillisecond);   \
  BENCHMARK_CAPTURE(BM_verify, set##_fast, &slh_dsa_##set, false)->Unit(benchmark::kMicrosecond);    \
  BENCHMARK_CAPTURE(BM_verify, set##_portable, &slh_dsa_##set, true)->Unit(benchmark::kMicrosecond);

VESK_SLHDSA_BENCH(sha2_128s)
VESK_SLHDSA_BENCH(sha2_128f)
VESK_SLHDSA_BENCH(sha2_192s)
VESK_SLHDSA_BENCH(sha2_192f)
VESK_SLHDSA_BENCH(sha2_256s)
VESK_SLHDSA_BENCH(sha2_256f)
VESK_SLHDSA_BENCH(shake_128s)
VESK_SLHDSA_BENCH(shake_128f)
VESK_SLHDSA_BENCH(shake_192s)
VESK_SLHDSA_BENCH(shake_192f)
VESK_SLHDSA_BENCH(shake_256s)
VESK_SLHDSA_BENCH(shake_256f)

// Signing of the SHA2 sets on each SHA2 table the processor can run, forced: the SHA-NI streams
// with the AVX2 or the portable SHA-512, and the AVX2 8-way SHA-256 of processors without the
// SHA extensions.
void BM_sign_table(benchmark::State &state, const slh_param *prm, const vesk::slhdsa::BatchOps *table) {
  const bool needs_sha_ni = table != &vesk::slhdsa::kSha2Avx2Batch;
  const bool needs_avx2 = table != &vesk::slhdsa::kSha2ShaNiBatch;
  if ((needs_sha_ni && !vesk::cpu::sha_ni_usable()) || (needs_avx2 && !vesk::cpu::avx2_usable())) {
    state.SkipWithError("processor lacks the table's instructions");
    return;
  }
  using vesk::impl::Variant;
  const Variant variant = !needs_sha_ni ? Variant::kAvx2 : needs_avx2 ? Variant::kShaNiAvx2 : Variant::kShaNi;
  vesk::impl::ScopedSelection selection;
  (void)vesk::impl::select(vesk::impl::Family::kSlhDsaSha2, variant);
  sign_loop(state, prm);
}

#define VESK_SLHDSA_TABLE_BENCH(set)                                                                     \
  BENCHMARK_CAPTURE(BM_sign_table, set##_shani_avx2, &slh_dsa_##set, &vesk::slhdsa::kSha2ShaNiAvx2Batch) \
      ->Unit(benchmark::kMillisecond);                                                                   \
  BENCHMARK_CAPTURE(BM_sign_table, set##_shani, &slh_dsa_##set, &vesk::slhdsa::kSha2ShaNiBatch)          \
      ->Unit(benchmark::kMillisecond);                                                                   \
  BENCHMARK_CAPTURE(BM_sign_table, set##_avx2, &slh_dsa_##set, &vesk::slhdsa::kSha2Avx2Batch)            \
      ->Unit(benchmark::kMillisecond);

VESK_SLHDSA_TABLE_BENCH(sha2_128s)
VESK_SLHDSA_TABLE_BENCH(sha2_128f)
VESK_SLHDSA_TABLE_BENCH(sha2_256s)
VESK_SLHDSA_TABLE_BENCH(sha2_256f)

// Block throughput: `lanes` independent compressions per call from one chaining value; the
// items counter is blocks (per lane), so items/s is the block rate of the path.
template <class Word, std::size_t kBlock, class Fn>
void compress_blocks(benchmark::State &state, Fn fn, std::size_t lanes) {
  std::vector<std::uint8_t> data(kBlock * lanes, 0x3C);
  std::vector<const std::uint8_t *> blocks(lanes);
  for (std::size_t i = 0; i < lanes; ++i) {
    blocks[i] = data.data() + i * kBlock;
  }
  Word iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<Word> out(8 * lanes);
  for (auto _ : state) {
    fn(iv, blocks.data(), reinterpret_cast<Word(*)[8]>(out.data()), lanes);
    iv[0] = out[0];
    benchmark::DoNotOptimize(iv);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lanes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lanes * kBlock));
}

void BM_Sha256Block_Portable(benchmark::State &state) {
  compress_blocks<std::uint32_t, 64>(state, vesk::slhdsa::sha256_many_portable, 1);
}
BENCHMARK(BM_Sha256Block_Portable);

// False, with the benchmark marked skipped, when the processor lacks what it needs.
bool processor_has(benchmark::State &state, bool usable, const char *what) {
  if (!usable) {
    state.SkipWithError(what);
  }
  return usable;
}

void BM_Sha256Block_ShaNi(benchmark::State &state) {
  if (!processor_has(state, vesk::cpu::sha_ni_usable(), "processor lacks the SHA extensions")) {
    return;
  }
  compress_blocks<std::uint32_t, 64>(state, vesk::slhdsa::sha256_many_shani,
                                     static_cast<std::size_t>(state.range(0)));
}
BENCHMARK(BM_Sha256Block_ShaNi)->DenseRange(1, 4)->ArgName("streams");

void BM_Sha256Block_Avx2x8(benchmark::State &state) {
  if (!processor_has(state, vesk::cpu::avx2_usable(), "processor lacks AVX2")) {
    return;
  }
  compress_blocks<std::uint32_t, 64>(state, vesk::slhdsa::sha256_many_avx2, vesk::slhdsa::kAvx2Sha256Lanes);
}
BENCHMARK(BM_Sha256Block_Avx2x8);

void BM_Sha512Block_Portable(benchmark::State &state) {
  compress_blocks<std::uint64_t, 128>(state, vesk::slhdsa::sha512_many_portable, 1);
}
BENCHMARK(BM_Sha512Block_Portable);

void BM_Sha512Block_Avx2x4(benchmark::State &state) {
  if (!processor_has(state, vesk::cpu::avx2_usable(), "processor lacks AVX2")) {
    return;
  }
  compress_blocks<std::uint64_t, 128>(state, vesk::slhdsa::sha512_many_avx2, vesk::slhdsa::kAvx2Sha512Lanes);
}
BENCHMARK(BM_Sha512Block_Avx2x4);

// The lane-major 4-way SHAKE256 chain steps of the SHAKE sets, w - 1 = 15 steps a call, in the
// 4-way form in force (VESK_BENCH_X4_FORM=avx2 for the AVX2 one); items are steps of four
// states, so the time per item is one 4-way step.
void BM_ShakeX4ChainSteps(benchmark::State &state) {
  if (!processor_has(state, vesk::cpu::avx2_usable(), "processor lacks AVX2")) {
    return;
  }
  const auto n = static_cast<std::size_t>(state.range(0));
  vesk::slhdsa::LaneRow tmpl[vesk::slhdsa::template_rows(32)] = {}, value[4] = {};
  constexpr std::uint32_t kSteps = 15;
  for (auto _ : state) {
    vesk::slhdsa::shake_x4_steps(tmpl, value, n, n / 8, kSteps);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSteps));
}
BENCHMARK(BM_ShakeX4ChainSteps)->Arg(16)->Arg(32)->ArgName("n");

// The same for two runs of four states at once (shake_x4_steps_pair); items are steps of eight
// states, so the time per item is two 4-way steps.
void BM_ShakeX4ChainStepsPair(benchmark::State &state) {
  if (!processor_has(state, vesk::cpu::avx2_usable(), "processor lacks AVX2")) {
    return;
  }
  const auto n = static_cast<std::size_t>(state.range(0));
  vesk::slhdsa::LaneRow tmpl[2][vesk::slhdsa::template_rows(32)] = {}, value[2][4] = {};
  constexpr std::uint32_t kSteps = 15;
  for (auto _ : state) {
    vesk::slhdsa::shake_x4_steps_pair(tmpl[0], value[0], tmpl[1], value[1], n, n / 8, kSteps);
    benchmark::DoNotOptimize(value);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSteps));
}
BENCHMARK(BM_ShakeX4ChainStepsPair)->Arg(16)->Arg(32)->ArgName("n");

}  // namespace

BENCHMARK_MAIN();
