// ML-DSA key generation, signing and verification per parameter set and build (time per
// operation). Signing time varies with the number of attempts, so the median over repetitions
// is the figure to quote.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/x4_form.h"
#include "common/cpu.h"
#include "mldsa/engine/backend_portable.h"
#include "vesk/engine/mldsa.h"
#include "vesk/engine/mldsa_avx2.h"

namespace {

// Drives the portable and AVX2 builds through the same loops, so that their figures differ only by
// the code under test. Each constant pairs a parameter set's buffer sizes with one build's entry
// points, and the registrations at the end hand it by reference to the functions that time an
// operation. Those first ask whether the processor can run the build, then prepare keys and
// signatures outside the timed loop. Random-key signing gives typical figures, while the
// deterministic variant fixes key, messages and randomness for a direct comparison. The NTT
// benchmarks bypass the table and call each build's transform directly.
struct Instance {
  std::size_t pk, sk, sig;
  int (*keypair)(uint8_t *, uint8_t *);
  // Arguments in call order: signature buffer, its length as an output, message and length,
  // context string and length, secret key. The verify pointer takes the signature length by value
  // and ends with the public key.
  int (*signature)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                   const uint8_t *);
  int (*verify)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                const uint8_t *);
  // Used by sign_deterministic alone, which calls it without a null check, so an instance
  // registered there must set it. It takes a ready-made message prefix and the 32 random bytes
  // from the caller.
  int (*signature_internal)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                            const uint8_t *, const uint8_t *, int) = nullptr;
  // Last member with a default, so the portable constants can omit it; an AVX2 constant must end
  // with true or its code would be called on processors that cannot execute it.
  bool needs_avx2 = false;
};

// The three sizes are the public key, secret key and signature lengths fixed by the standard for
// the set. They must match the functions listed, because the vectors are allocated from them and
// the functions receive bare pointers.
const Instance kRef44{1312,
                      2560,
                      2420,
                      mldsa_ref44_keypair,
                      mldsa_ref44_signature,
                      mldsa_ref44_verify,
                      mldsa_ref44_signature_internal};
const Instance kRef65{1952,
                      4032,
                      3309,
                      mldsa_ref65_keypair,
                      mldsa_ref65_signature,
                      mldsa_ref65_verify,
                      mldsa_ref65_signature_internal};
const Instance kRef87{2592,
                      4896,
                      4627,
                      mldsa_ref87_keypair,
                      mldsa_ref87_signature,
                      mldsa_ref87_verify,
                      mldsa_ref87_signature_internal};
const Instance kAvx244{1312,
                       2560,
                       2420,
                       mldsa_avx244_keypair,
                       mldsa_avx244_signature,
                       mldsa_avx244_verify,
                       mldsa_avx244_signature_internal,
                       true};
const Instance kAvx265{1952,
                       4032,
                       3309,
                       mldsa_avx265_keypair,
                       mldsa_avx265_signature,
                       mldsa_avx265_verify,
                       mldsa_avx265_signature_internal,
                       true};
const Instance kAvx287{2592,
                       4896,
                       4627,
                       mldsa_avx287_keypair,
                       mldsa_avx287_signature,
                       mldsa_avx287_verify,
                       mldsa_avx287_signature_internal,
                       true};

// The AVX2 instances run only where the processor has AVX2.
bool runnable(benchmark::State &state, const Instance &in) {
  // Callers must return when this gives false: marking the run as skipped stops the timed loop,
  // but not the setup before it, which already calls into the AVX2 build.
  if (in.needs_avx2 && !vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor without AVX2");
    return false;
  }
  return true;
}

void keygen(benchmark::State &state, const Instance &in) {
  if (!runnable(state, in)) {
    return;
  }
  // Allocated once before the loop, so allocation is not timed and each iteration overwrites the
  // same key pair.
  std::vector<uint8_t> pk(in.pk), sk(in.sk);
  for (auto _ : state) {
    benchmark::DoNotOptimize(in.keypair(pk.data(), sk.data()));
  }
}

// Signs a different message each iteration so that the attempt counts vary as in real use.
void sign(benchmark::State &state, const Instance &in) {
  if (!runnable(state, in)) {
    return;
  }
  std::vector<uint8_t> pk(in.pk), sk(in.sk), sig(in.sig), msg(59, 0);
  // One key pair serves the whole run. Each repetition enters this function again, so it signs
  // under a newly generated key.
  in.keypair(pk.data(), sk.data());
  uint64_t siglen = 0;
  uint32_t counter = 0;
  for (auto _ : state) {
    ++counter;
    // The low 16 bits of the counter go into the first two bytes, low byte first: counter 300
    // gives msg[0] = 44 and msg[1] = 1. The messages repeat only after 65536 iterations.
    msg[0] = static_cast<uint8_t>(counter);
    msg[1] = static_cast<uint8_t>(counter >> 8);
    benchmark::DoNotOptimize(
        in.signature(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, sk.data()));
  }
}

void verify(benchmark::State &state, const Instance &in) {
  if (!runnable(state, in)) {
    return;
  }
  std::vector<uint8_t> pk(in.pk), sk(in.sk), sig(in.sig), msg(59, 7);
  uint64_t siglen = 0;
  in.keypair(pk.data(), sk.data());
  // Signed once, before timing, with the same empty context that the loop passes to verify; a
  // different context or message would make the loop time a rejection instead of an acceptance.
  in.signature(sig.data(), &siglen, msg.data(), msg.size(), nullptr, 0, sk.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(in.verify(sig.data(), siglen, msg.data(), msg.size(), nullptr, 0, pk.data()));
  }
}

// Deterministic signing (rnd = 0) over the same message sequence from the same key in every
// build, so that both builds make exactly the same attempts and their times compare directly.
void sign_deterministic(benchmark::State &state, const Instance &in) {
  if (!runnable(state, in)) {
    return;
  }
  std::vector<uint8_t> pk(in.pk), sk(in.sk), sig(in.sig), msg(59, 0);
  const uint8_t rnd[32] = {0};
  // The prefix that ML-DSA puts before the message in its pure mode: a zero byte, then the context
  // length, here 0. The public signing call builds it itself, but the internal one expects it from
  // the caller.
  const uint8_t pre[2] = {0, 0};
  // A fixed seed, through the set's keypair_internal (the same for both builds).
  uint8_t seed[32];
  for (int i = 0; i < 32; ++i) {
    // Seed bytes 0, 1, ..., 31, so that each run derives the same key.
    seed[i] = static_cast<uint8_t>(i);
  }
  // The public key size identifies the parameter set, and the AVX2 instances share the sizes, so
  // they too get their key from the portable generator. A size that matches none of the three
  // branches would leave both keys zero-filled, so a new set needs its own branch.
  if (in.pk == 1312) {
    mldsa_ref44_keypair_internal(pk.data(), sk.data(), seed);
  }
  if (in.pk == 1952) {
    mldsa_ref65_keypair_internal(pk.data(), sk.data(), seed);
  }
  if (in.pk == 2592) {
    mldsa_ref87_keypair_internal(pk.data(), sk.data(), seed);
  }
  uint64_t siglen = 0;
  uint32_t counter = 0;
  for (auto _ : state) {
    // The counter restarts at 1 on each entry. With the 200 iterations registered below it stays
    // within one byte, so msg[0] runs from 1 to 200 and msg[1] stays 0.
    ++counter;
    msg[0] = static_cast<uint8_t>(counter);
    msg[1] = static_cast<uint8_t>(counter >> 8);
    benchmark::DoNotOptimize(
        in.signature_internal(sig.data(), &siglen, msg.data(), msg.size(), pre, 2, rnd, sk.data(), 0));
  }
}

// The transforms of both builds, each on a fresh copy of an input in (-q, q).
vesk::mldsa::Poly transform_input() {
  vesk::mldsa::Poly a{};
  for (int i = 0; i < 256; ++i) {
    // The remainder lies in 0..8380416, so the coefficient lies in -4190208..4190208; i = 0 gives
    // -4190208 and i = 1 gives 8002607 - 4190208 = 3812399. The largest product, 255 * 977 * 8191
    // = 2040664785, still fits a 32-bit int; larger factors could overflow.
    a.coeffs[i] = (i * 977 * 8191) % 8380417 - 4190208;
  }
  return a;
}
template <bool Inverse>
void transform_portable(benchmark::State &state) {
  const vesk::mldsa::Poly input = transform_input();
  vesk::mldsa::Poly a;
  for (auto _ : state) {
    // The transform works in place, so without this copy each iteration would start from the
    // previous output. The copy is inside the timed region and counts equally in the figures of
    // both builds.
    a = input;
    if (Inverse) {
      vesk::mldsa::Portable::invntt_tomont(a);
    } else {
      vesk::mldsa::Portable::ntt(a);
    }
    benchmark::DoNotOptimize(a);
  }
}
template <bool Inverse>
void transform_avx2(benchmark::State &state) {
  if (!vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor without AVX2");
    return;
  }
  const vesk::mldsa::Poly input = transform_input();
  vesk::mldsa::Poly a;
  for (auto _ : state) {
    a = input;
    if (Inverse) {
      // The assembly routines take the bare coefficient array and the build's constant table; both
      // directions share that table.
      mldsa_avx2_invntt_avx2(a.coeffs, mldsa_avx2_qdata);
    } else {
      mldsa_avx2_ntt_avx2(a.coeffs, mldsa_avx2_qdata);
    }
    benchmark::DoNotOptimize(a);
  }
}

}  // namespace

BENCHMARK(transform_portable<false>)->Name("ntt/portable");
BENCHMARK(transform_avx2<false>)->Name("ntt/avx2");
BENCHMARK(transform_portable<true>)->Name("invntt/portable");
BENCHMARK(transform_avx2<true>)->Name("invntt/avx2");

BENCHMARK_CAPTURE(keygen, portable_44, kRef44)->Unit(benchmark::kMicrosecond);
// Nine repetitions, of which only the aggregates such as mean, median and standard deviation are
// printed, because the number of signing attempts makes single runs scatter.
BENCHMARK_CAPTURE(sign, portable_44, kRef44)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, portable_44, kRef44)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(keygen, portable_65, kRef65)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sign, portable_65, kRef65)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, portable_65, kRef65)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(keygen, portable_87, kRef87)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sign, portable_87, kRef87)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, portable_87, kRef87)->Unit(benchmark::kMicrosecond);

BENCHMARK_CAPTURE(keygen, avx2_44, kAvx244)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sign, avx2_44, kAvx244)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, avx2_44, kAvx244)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(keygen, avx2_65, kAvx265)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sign, avx2_65, kAvx265)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, avx2_65, kAvx265)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(keygen, avx2_87, kAvx287)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(sign, avx2_87, kAvx287)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(verify, avx2_87, kAvx287)->Unit(benchmark::kMicrosecond);

// Deterministic signing, a fixed count of iterations: both builds sign the same 200 messages
// and make exactly the same attempts.
BENCHMARK_CAPTURE(sign_deterministic, portable_44, kRef44)->Unit(benchmark::kMicrosecond)->Iterations(200);
// The count is fixed because the library would otherwise choose it from elapsed time, and the
// faster build would then sign more messages than the slower one.
BENCHMARK_CAPTURE(sign_deterministic, avx2_44, kAvx244)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_CAPTURE(sign_deterministic, portable_65, kRef65)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_CAPTURE(sign_deterministic, avx2_65, kAvx265)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_CAPTURE(sign_deterministic, portable_87, kRef87)->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK_CAPTURE(sign_deterministic, avx2_87, kAvx287)->Unit(benchmark::kMicrosecond)->Iterations(200);

BENCHMARK_MAIN();
