// Hash primitives: Keccak-f[1600] single and 4-way (portable and AVX2), SHA-256 and SHA-512
// compression, SHAKE128/256 throughput. Time per operation; the byte counters give throughput.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/x4_form.h"
#include "common/cpu.h"
#include "fips202/avx2/keccak_x4_avx2.h"
#include "fips202/keccak.h"
#include "vesk/hash.h"

namespace {

void BM_KeccakF1600_Portable(benchmark::State &state) {
  uint64_t s[25] = {1};
  for (auto _ : state) {
    mlkem_ref_keccakf1600_permute(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeccakF1600_Portable);

// The single-state variants side by side, called directly, and the dispatching entry point.
template <void (*Permute)(std::uint64_t *) noexcept>
void BM_KeccakF1600_Variant(benchmark::State &state) {
  if (Permute == vesk::fips202::keccakf1600_permute_bmi2 && !vesk::cpu::bmi2_usable()) {
    state.SkipWithError("processor lacks BMI1/BMI2");
    return;
  }
  uint64_t s[25] = {1};
  for (auto _ : state) {
    Permute(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeccakF1600_Variant<vesk::fips202::keccakf1600_permute_portable>)
    ->Name("BM_KeccakF1600_PortableVariant");
BENCHMARK(BM_KeccakF1600_Variant<vesk::fips202::keccakf1600_permute_bmi2>)->Name("BM_KeccakF1600_Bmi2");
BENCHMARK(BM_KeccakF1600_Variant<vesk::fips202::keccakf1600_permute>)->Name("BM_KeccakF1600_Dispatched");

void BM_KeccakF1600x4_Portable(benchmark::State &state) {
  alignas(32) uint64_t s[100] = {1};
  for (auto _ : state) {
    mlkem_ref_keccakf1600x4_permute(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_KeccakF1600x4_Portable);

void BM_KeccakF1600x4_Avx2(benchmark::State &state) {
  if (!vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  alignas(32) uint64_t s[100] = {1};
  for (auto _ : state) {
    mlkem_avx2_KeccakP1600times4_PermuteAll_24rounds(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_KeccakF1600x4_Avx2);

void BM_KeccakF1600x4_Avx512vl(benchmark::State &state) {
  if (!vesk::cpu::avx512vl_usable()) {
    state.SkipWithError("processor lacks AVX-512VL");
    return;
  }
  alignas(32) uint64_t s[100] = {1};
  for (auto _ : state) {
    vesk::fips202::avx2::keccakf1600x4_permute_avx512vl(s);
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(4 * state.iterations());
}
BENCHMARK(BM_KeccakF1600x4_Avx512vl);

// Two permutations of the same states timed in alternating batches of 256 calls, so that both see
// the same machine load; reports the mean time of each per call and their ratio (the speed-up of
// the variant over the reference), and the ratio of the fastest batches (speedup_best), which
// other work on a shared machine disturbs least.
void alternating_batches(benchmark::State &state, void (*reference)(std::uint64_t *),
                         void (*variant)(std::uint64_t *), const char *reference_counter,
                         const char *variant_counter) {
  using Clock = std::chrono::steady_clock;
  alignas(32) uint64_t a[100] = {1}, b[100] = {1};
  Clock::duration reference_time{}, variant_time{};
  Clock::duration reference_best = Clock::duration::max(), variant_best = Clock::duration::max();
  std::int64_t batches = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 256; ++i) {
      reference(a);
    }
    benchmark::DoNotOptimize(a);
    const auto t1 = Clock::now();
    for (int i = 0; i < 256; ++i) {
      variant(b);
    }
    benchmark::DoNotOptimize(b);
    const auto t2 = Clock::now();
    reference_time += t1 - t0;
    variant_time += t2 - t1;
    reference_best = std::min(reference_best, t1 - t0);
    variant_best = std::min(variant_best, t2 - t1);
    ++batches;
  }
  const double calls = 256.0 * static_cast<double>(batches);
  state.counters[reference_counter] =
      std::chrono::duration<double, std::nano>(reference_time).count() / calls;
  state.counters[variant_counter] = std::chrono::duration<double, std::nano>(variant_time).count() / calls;
  state.counters["speedup"] = std::chrono::duration<double>(reference_time).count() /
                              std::chrono::duration<double>(variant_time).count();
  state.counters["speedup_best"] = std::chrono::duration<double>(reference_best).count() /
                                   std::chrono::duration<double>(variant_best).count();
}

// The AVX2 4-way permutation against four single permutations (the portable 4-way form, whose
// single permutations are the ones the processor selects).
void BM_KeccakF1600x4_Avx2Speedup(benchmark::State &state) {
  if (!vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  alternating_batches(state, mlkem_ref_keccakf1600x4_permute,
                      mlkem_avx2_KeccakP1600times4_PermuteAll_24rounds, "portable_x4_ns", "avx2_x4_ns");
}
BENCHMARK(BM_KeccakF1600x4_Avx2Speedup);

// The BMI2 single-state permutation against the portable one.
void BM_KeccakF1600_Bmi2Speedup(benchmark::State &state) {
  if (!vesk::cpu::bmi2_usable()) {
    state.SkipWithError("processor lacks BMI1/BMI2");
    return;
  }
  alternating_batches(state, vesk::fips202::keccakf1600_permute_portable,
                      vesk::fips202::keccakf1600_permute_bmi2, "portable_ns", "bmi2_ns");
}
BENCHMARK(BM_KeccakF1600_Bmi2Speedup);

// Cycles per call and the two floors of each permutation, in one run.
//
// Cycles: the time per call divided by the time of one cycle, which a chain of dependent
// register additions (one cycle each on every x86-64 core) measures just before; the nominal
// clock is never used, and `perf stat -e cycles` is not available everywhere.
//
// The floors replay the permutation's own instruction mix (bench/keccak_mix.py counts it from
// the library's disassembly: the lines below are its output for the g++ Release build) on
// independent registers, one round's share at a time so that the processor can overlap all
// its classes: alu_floor with its ALU instructions only, ldst_floor with its loads and stores
// too. A permutation cannot beat alu_floor on this core without fewer instructions; the gap to
// ldst_floor is what its register spills cost. Shuffles of all kinds replay as vpshufb and
// register moves as register moves (which the processor may eliminate).
struct Mix {
  int xors, andns, ors, adds, shls, shrs, shuffles, rotates, ternlogs, moves, other, loads, stores;
};
// keccakf1600x4_permute_avx2: xor 1824, andn 600, or 648, add 204, shl 456, shr 648, shuffle 195,
// rotate 0, ternlog 0, move 26, other 1, load 994, store 481
constexpr Mix kMixX4Avx2{1824, 600, 648, 204, 456, 648, 195, 0, 0, 26, 1, 994, 481};
// keccakf1600x4_permute_avx512vl: xor 984, andn 0, or 0, add 12, shl 0, shr 0, shuffle 99,
// rotate 696, ternlog 720, move 395, other 2, load 242, store 134
constexpr Mix kMixX4Avx512vl{984, 0, 0, 12, 0, 0, 99, 696, 720, 395, 2, 242, 134};
// keccakf1600_permute_bmi2: xor 1824, andn 600, or 0, add 1, shl 0, shr 0, shuffle 0, rotate 696,
// ternlog 0, move 213, other 0, load 843, store 470
constexpr Mix kMixBmi2{1824, 600, 0, 1, 0, 0, 0, 696, 0, 213, 0, 843, 470};

constexpr int kRounds = 24;

// One round's share of a vector mix (each count / 24), 24 times; with Memory its loads and
// stores too. The destinations are never read, so no instruction waits for another; the
// three-input logic, which overwrites its first operand, rotates over eight registers.
template <const Mix &M, bool Memory>
__attribute__((noinline)) void replay_vector(std::uint8_t *buffer) {
  for (int round = 0; round < kRounds; ++round) {
    asm volatile(
        ".rept %c[xors]\n\tvpxor %%ymm1, %%ymm2, %%ymm8\n\t.endr\n\t"
        ".rept %c[andns]\n\tvpandn %%ymm1, %%ymm2, %%ymm9\n\t.endr\n\t"
        ".rept %c[ors]\n\tvpor %%ymm1, %%ymm2, %%ymm10\n\t.endr\n\t"
        ".rept %c[adds]\n\tvpaddq %%ymm1, %%ymm2, %%ymm11\n\t.endr\n\t"
        ".rept %c[shls]\n\tvpsllq $7, %%ymm1, %%ymm12\n\t.endr\n\t"
        ".rept %c[shrs]\n\tvpsrlq $7, %%ymm1, %%ymm13\n\t.endr\n\t"
        ".rept %c[shuffles]\n\tvpshufb %%ymm3, %%ymm1, %%ymm14\n\t.endr\n\t"
        ".rept %c[moves]\n\tvmovdqa %%ymm1, %%ymm15\n\t.endr\n\t"
        ".rept %c[loads]\n\tvmovdqu (%[buffer]), %%ymm4\n\t.endr\n\t"
        ".rept %c[stores]\n\tvmovdqu %%ymm1, 512(%[buffer])\n\t.endr\n\t"
        :
        : [buffer] "r"(buffer), [xors] "i"(M.xors / kRounds), [andns] "i"(M.andns / kRounds),
          [ors] "i"(M.ors / kRounds), [adds] "i"(M.adds / kRounds), [shls] "i"(M.shls / kRounds),
          [shrs] "i"(M.shrs / kRounds), [shuffles] "i"(M.shuffles / kRounds), [moves] "i"(M.moves / kRounds),
          [loads] "i"(Memory ? M.loads / kRounds : 0), [stores] "i"(Memory ? M.stores / kRounds : 0)
        : "xmm4", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15", "memory");
    if constexpr (M.rotates != 0 || M.ternlogs != 0) {
      asm volatile(
          ".rept %c[rotates]\n\tvprolq $7, %%ymm1, %%ymm5\n\t.endr\n\t"
          ".rept %c[ternlogs]\n\t"
          "vpternlogq $0x96, %%ymm1, %%ymm2, %%ymm8\n\tvpternlogq $0x96, %%ymm1, %%ymm2, %%ymm9\n\t"
          "vpternlogq $0x96, %%ymm1, %%ymm2, %%ymm10\n\tvpternlogq $0x96, %%ymm1, %%ymm2, %%ymm11\n\t"
          "vpternlogq $0x96, %%ymm1, %%ymm2, %%ymm12\n\tvpternlogq $0x96, %%ymm1, %%ymm2, %%ymm13\n\t"
          "vpternlogq $0x96, %%ymm1, %%ymm2, %%ymm14\n\tvpternlogq $0x96, %%ymm1, %%ymm2, %%ymm15\n\t"
          ".endr\n\t"
          ".rept %c[ternlog_rest]\n\tvpternlogq $0x96, %%ymm1, %%ymm2, %%ymm6\n\t.endr\n\t"
          :
          : [rotates] "i"(M.rotates / kRounds), [ternlogs] "i"(M.ternlogs / kRounds / 8),
            [ternlog_rest] "i"(M.ternlogs / kRounds % 8)
          : "xmm5", "xmm6", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
    }
  }
  asm volatile("vzeroupper" ::: "memory");
}

// The same for a scalar mix: the two-operand XOR overwrites its destination, so it rotates over
// eight registers.
template <const Mix &M, bool Memory>
__attribute__((noinline)) void replay_scalar(std::uint8_t *buffer) {
  for (int round = 0; round < kRounds; ++round) {
    asm volatile(
        ".rept %c[xors]\n\t"
        "xor %%rsi, %%r8\n\txor %%rsi, %%r9\n\txor %%rsi, %%r10\n\txor %%rsi, %%r11\n\t"
        "xor %%rsi, %%rbx\n\txor %%rsi, %%r12\n\txor %%rsi, %%r13\n\txor %%rsi, %%r14\n\t.endr\n\t"
        ".rept %c[xor_rest]\n\txor %%rsi, %%r15\n\t.endr\n\t"
        ".rept %c[andns]\n\tandn %%rsi, %%rdi, %%rax\n\t.endr\n\t"
        ".rept %c[rotates]\n\trorx $7, %%rsi, %%rcx\n\t.endr\n\t"
        ".rept %c[moves]\n\tmov %%rsi, %%rdx\n\t.endr\n\t"
        ".rept %c[loads]\n\tmov (%[buffer]), %%r15\n\t.endr\n\t"
        ".rept %c[stores]\n\tmov %%rsi, 512(%[buffer])\n\t.endr\n\t"
        :
        : [buffer] "r"(buffer), [xors] "i"(M.xors / kRounds / 8), [xor_rest] "i"(M.xors / kRounds % 8),
          [andns] "i"(M.andns / kRounds), [rotates] "i"(M.rotates / kRounds), [moves] "i"(M.moves / kRounds),
          [loads] "i"(Memory ? M.loads / kRounds : 0), [stores] "i"(Memory ? M.stores / kRounds : 0)
        : "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15",
          "cc", "memory");
  }
}

// Nanoseconds per cycle: a chain of 100 000 dependent additions, the fastest of five runs.
double nanoseconds_per_cycle() {
  using Clock = std::chrono::steady_clock;
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    std::uint64_t x = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < 100; ++i) {
      asm volatile(".rept 1000\n\tadd $1, %0\n\t.endr" : "+r"(x));
    }
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(x);
    best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / 100000.0);
  }
  return best;
}

// Median nanoseconds per call of f over batches of 200 calls.
template <typename F>
double median_call_ns(F f) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> batches;
  for (int batch = 0; batch < 15; ++batch) {
    const auto t0 = Clock::now();
    for (int i = 0; i < 200; ++i) {
      f();
    }
    const auto t1 = Clock::now();
    batches.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / 200.0);
  }
  std::nth_element(batches.begin(), batches.begin() + 7, batches.end());
  return batches[7];
}

// Per benchmark iteration: the cycle calibrated again, then the permutation, its two floors and
// (for the 4-way forms) the single-state BMI2 permutation; the counters are the medians over
// the iterations: cycles per call, the floors, cycles / each floor, and for the 4-way forms
// cycles per state / cycles of the single-state BMI2 permutation.
void cycles_and_floors(benchmark::State &state, void (*permute)(std::uint64_t *), void (*alu)(std::uint8_t *),
                       void (*ldst)(std::uint8_t *), int states) {
  alignas(64) std::uint64_t s[100] = {1};
  alignas(64) std::uint8_t buffer[1024] = {};
  std::vector<double> cycles, alu_floor, ldst_floor, single;
  for (auto _ : state) {
    const double ns = nanoseconds_per_cycle();
    cycles.push_back(median_call_ns([&] { permute(s); }) / ns);
    alu_floor.push_back(median_call_ns([&] { alu(buffer); }) / ns);
    ldst_floor.push_back(median_call_ns([&] { ldst(buffer); }) / ns);
    if (states == 4) {
      single.push_back(median_call_ns([&] { vesk::fips202::keccakf1600_permute_bmi2(s); }) / ns);
    }
    benchmark::DoNotOptimize(s);
  }
  const auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  const double c = median(cycles), a = median(alu_floor), l = median(ldst_floor);
  state.counters["cycles"] = c;
  state.counters["alu_floor"] = a;
  state.counters["ldst_floor"] = l;
  state.counters["vs_alu_floor"] = c / a;
  state.counters["vs_ldst_floor"] = c / l;
  if (states == 4) {
    state.counters["per_state_vs_bmi2"] = c / 4.0 / median(single);
  }
}

void BM_KeccakCycles_Bmi2(benchmark::State &state) {
  if (!vesk::cpu::bmi2_usable()) {
    state.SkipWithError("processor lacks BMI1/BMI2");
    return;
  }
  cycles_and_floors(state, vesk::fips202::keccakf1600_permute_bmi2, replay_scalar<kMixBmi2, false>,
                    replay_scalar<kMixBmi2, true>, 1);
}
BENCHMARK(BM_KeccakCycles_Bmi2)->Iterations(11);

void BM_KeccakCycles_X4Avx2(benchmark::State &state) {
  if (!vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  cycles_and_floors(state, vesk::fips202::avx2::keccakf1600x4_permute_avx2, replay_vector<kMixX4Avx2, false>,
                    replay_vector<kMixX4Avx2, true>, 4);
}
BENCHMARK(BM_KeccakCycles_X4Avx2)->Iterations(11);

void BM_KeccakCycles_X4Avx512vl(benchmark::State &state) {
  if (!vesk::cpu::avx512vl_usable()) {
    state.SkipWithError("processor lacks AVX-512VL");
    return;
  }
  cycles_and_floors(state, vesk::fips202::avx2::keccakf1600x4_permute_avx512vl,
                    replay_vector<kMixX4Avx512vl, false>, replay_vector<kMixX4Avx512vl, true>, 4);
}
BENCHMARK(BM_KeccakCycles_X4Avx512vl)->Iterations(11);

void BM_Sha256_Compress(benchmark::State &state) {
  sha2_256_ctx ctx;
  sha2_256_init(&ctx);
  std::memset(ctx.block, 0x5A, sizeof ctx.block);
  for (auto _ : state) {
    sha2_256_compress(&ctx);
    benchmark::DoNotOptimize(ctx.state);
  }
  state.SetBytesProcessed(64 * state.iterations());
}
BENCHMARK(BM_Sha256_Compress);

void BM_Sha512_Compress(benchmark::State &state) {
  sha2_512_ctx ctx;
  sha2_512_init(&ctx);
  std::memset(ctx.block, 0x5A, sizeof ctx.block);
  for (auto _ : state) {
    sha2_512_compress(&ctx);
    benchmark::DoNotOptimize(ctx.state);
  }
  state.SetBytesProcessed(128 * state.iterations());
}
BENCHMARK(BM_Sha512_Compress);

// SHAKE output throughput on the lattice engines' paths: ML-KEM block squeezes (SHAKE128) and the
// ML-DSA incremental squeeze (SHAKE256), 4 KiB per iteration; and the 4-way block squeeze.
void BM_Shake128_SqueezeBlocks(benchmark::State &state) {
  keccak_state st;
  const uint8_t seed[34] = {1};
  mlkem_ref_shake128_absorb_once(&st, seed, sizeof seed);
  std::vector<uint8_t> out(24 * 168);
  for (auto _ : state) {
    mlkem_ref_shake128_squeezeblocks(out.data(), 24, &st);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(out.size()) * state.iterations());
}
BENCHMARK(BM_Shake128_SqueezeBlocks);

void BM_Shake256_Squeeze(benchmark::State &state) {
  mld_shake_ctx ctx;
  const uint8_t seed[64] = {1};
  mldsa_ref_shake256_init(&ctx);
  mldsa_ref_shake256_absorb(&ctx, seed, sizeof seed);
  mldsa_ref_shake256_finalize(&ctx);
  std::vector<uint8_t> out(4096);
  for (auto _ : state) {
    mldsa_ref_shake256_squeeze(out.data(), out.size(), &ctx);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(out.size()) * state.iterations());
}
BENCHMARK(BM_Shake256_Squeeze);

// SHAKE256 absorb throughput of the one-shot (4 KiB message, 32-byte output).
void BM_Shake256_Absorb(benchmark::State &state) {
  std::vector<uint8_t> msg(4096, 0x33);
  uint8_t out[32];
  for (auto _ : state) {
    mlkem_ref_shake256(out, sizeof out, msg.data(), msg.size());
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<int64_t>(msg.size()) * state.iterations());
}
BENCHMARK(BM_Shake256_Absorb);

template <bool avx2>
void BM_Shake128x4_SqueezeBlocks(benchmark::State &state) {
  if (avx2 && !vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor lacks AVX2");
    return;
  }
  keccak_state_x4 st;
  const uint8_t seed[4][34] = {{1}, {2}, {3}, {4}};
  auto absorb = avx2 ? mlkem_avx2_shake128x4_absorb_once : mlkem_ref_shake128x4_absorb_once;
  auto squeeze = avx2 ? mlkem_avx2_shake128x4_squeezeblocks : mlkem_ref_shake128x4_squeezeblocks;
  absorb(&st, seed[0], seed[1], seed[2], seed[3], 34);
  std::vector<uint8_t> out[4];
  for (auto &o : out) {
    o.resize(6 * 168);
  }
  for (auto _ : state) {
    squeeze(out[0].data(), out[1].data(), out[2].data(), out[3].data(), 6, &st);
    benchmark::DoNotOptimize(out[0].data());
  }
  state.SetBytesProcessed(4 * 6 * 168 * state.iterations());
}
BENCHMARK(BM_Shake128x4_SqueezeBlocks<false>)->Name("BM_Shake128x4_SqueezeBlocks_Portable");
BENCHMARK(BM_Shake128x4_SqueezeBlocks<true>)->Name("BM_Shake128x4_SqueezeBlocks_Avx2");

// SHA-3 interface of the hash-based engine: one SHAKE256 call on a 64-byte input, 32 bytes out.
void BM_Shake256_OneShot_Short(benchmark::State &state) {
  uint8_t in[64] = {7}, out[32];
  for (auto _ : state) {
    shake(out, sizeof out, in, sizeof in, 32);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Shake256_OneShot_Short);

}  // namespace

BENCHMARK_MAIN();
