// ML-KEM key generation, encapsulation and decapsulation per parameter set and build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/x4_form.h"
#include "mlkem/engine/ntt.h"
#include "mlkem/engine/poly.h"
#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/kem.h"

namespace {

// Compares portable, AVX2 and handle-based ML-KEM by sending each through the same three timing
// functions. A constant holds the buffer sizes and entry points of one variant, and the
// registrations pass it in together with a flag that asks for the processor check. Encapsulation
// and decapsulation first run the earlier steps of the exchange untimed, since each needs the
// output of the one before. A second group below leaves hashing out and times the polynomial
// arithmetic on fixed inputs.
struct Instance {
  std::size_t pk, sk, ct;
  int (*keypair)(std::uint8_t *, std::uint8_t *);
  int (*enc)(std::uint8_t *, std::uint8_t *, const std::uint8_t *);
  int (*dec)(std::uint8_t *, const std::uint8_t *, const std::uint8_t *);
};

const Instance kRef512{800, 1632, 768, mlkem_ref512_keypair, mlkem_ref512_enc, mlkem_ref512_dec};
const Instance kRef768{1184, 2400, 1088, mlkem_ref768_keypair, mlkem_ref768_enc, mlkem_ref768_dec};
const Instance kRef1024{1568, 3168, 1568, mlkem_ref1024_keypair, mlkem_ref1024_enc, mlkem_ref1024_dec};
const Instance kAvx2_512{800, 1632, 768, mlkem_avx2512_keypair, mlkem_avx2512_enc, mlkem_avx2512_dec};
const Instance kAvx2_768{1184, 2400, 1088, mlkem_avx2768_keypair, mlkem_avx2768_enc, mlkem_avx2768_dec};
const Instance kAvx2_1024{1568, 3168, 1568, mlkem_avx21024_keypair, mlkem_avx21024_enc, mlkem_avx21024_dec};

// The front door through a handle (VESK_KEM_keypair, ...), which picks the build per call.
template <int Level>
int fd_keypair(std::uint8_t *pk, std::uint8_t *sk) {
  // Created on the first call and reused afterwards, so later calls pay only for the check that it
  // exists. Each of the three wrappers has its own handle for each Level. Level is a template
  // parameter because the function pointers in Instance leave no room for a handle argument.
  static VESK_KEM *const kem = VESK_KEM_new_by_level(Level);
  return VESK_KEM_keypair(kem, pk, sk);
}
template <int Level>
int fd_enc(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk) {
  static VESK_KEM *const kem = VESK_KEM_new_by_level(Level);
  return VESK_KEM_encaps(kem, ct, ss, pk);
}
template <int Level>
int fd_dec(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk) {
  static VESK_KEM *const kem = VESK_KEM_new_by_level(Level);
  return VESK_KEM_decaps(kem, ss, ct, sk);
}
// Level 3 is ML-KEM-768, so the sizes equal those of kRef768. Comparing the two shows what the
// handle and the choice of build change.
const Instance kFrontDoor768{1184, 2400, 1088, fd_keypair<3>, fd_enc<3>, fd_dec<3>};

// AVX2 cases run only where the processor has AVX2.
bool skip_without_avx2(benchmark::State &state) {
  // A true result means the caller must stop, and return before its setup touches any AVX2
  // routine.
  if (mlk_cpu_has_extension(1) != 0) {
    return false;
  }
  state.SkipWithError("no AVX2 on this processor");
  return true;
}

void Keygen(benchmark::State &state, const Instance &kem, bool avx2 = false) {
  if (avx2 && skip_without_avx2(state)) {
    return;
  }
  std::vector<std::uint8_t> pk(kem.pk), sk(kem.sk);
  for (auto _ : state) {
    benchmark::DoNotOptimize(kem.keypair(pk.data(), sk.data()));
    // DoNotOptimize covers only the returned status; this makes the compiler treat the key buffers
    // as read too, so their writes count as needed.
    benchmark::ClobberMemory();
  }
}

void Encaps(benchmark::State &state, const Instance &kem, bool avx2 = false) {
  if (avx2 && skip_without_avx2(state)) {
    return;
  }
  std::vector<std::uint8_t> pk(kem.pk), sk(kem.sk), ct(kem.ct), ss(32);
  // Encapsulation needs a genuine public key, so one is made before timing and used for the whole
  // run.
  kem.keypair(pk.data(), sk.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(kem.enc(ct.data(), ss.data(), pk.data()));
    benchmark::ClobberMemory();
  }
}

void Decaps(benchmark::State &state, const Instance &kem, bool avx2 = false) {
  if (avx2 && skip_without_avx2(state)) {
    return;
  }
  std::vector<std::uint8_t> pk(kem.pk), sk(kem.sk), ct(kem.ct), ss(32);
  kem.keypair(pk.data(), sk.data());
  // The ciphertext really belongs to this key pair, so the loop times decapsulation of a matching
  // ciphertext, not of one that is implicitly rejected. It also overwrites ss with the same shared
  // secret each time.
  kem.enc(ct.data(), ss.data(), pk.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(kem.dec(ss.data(), ct.data(), sk.data()));
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK_CAPTURE(Keygen, ref512, kRef512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, ref512, kRef512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, ref512, kRef512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keygen, ref768, kRef768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, ref768, kRef768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, ref768, kRef768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keygen, ref1024, kRef1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, ref1024, kRef1024)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, ref1024, kRef1024)->Unit(benchmark::kMicrosecond);
// The trailing true switches on the processor check. Without it the flag defaults to false and the
// AVX2 code would be called on any machine.
BENCHMARK_CAPTURE(Keygen, avx2512, kAvx2_512, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, avx2512, kAvx2_512, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, avx2512, kAvx2_512, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keygen, avx2768, kAvx2_768, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, avx2768, kAvx2_768, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, avx2768, kAvx2_768, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Keygen, avx21024, kAvx2_1024, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, avx21024, kAvx2_1024, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, avx21024, kAvx2_1024, true)->Unit(benchmark::kMicrosecond);
// No flag here: the handle's functions choose a build themselves, so this case runs with or
// without AVX2.
BENCHMARK_CAPTURE(Keygen, frontdoor768, kFrontDoor768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Encaps, frontdoor768, kFrontDoor768)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Decaps, frontdoor768, kFrontDoor768)->Unit(benchmark::kMicrosecond);

// The arithmetic alone (no hashing): forward and inverse NTT of one polynomial and the K = 3
// product-sum, portable against the native AVX2 routines.
namespace {

vesk::mlkem::Poly bench_poly() {
  vesk::mlkem::Poly p;
  for (int i = 0; i < 256; ++i) {
    // Centred residues modulo 3329, in -1664..1664, which fit 16 bits: i = 1 gives 1237 - 1664 =
    // -427, and i = 3 gives 3711 % 3329 - 1664 = -1282.
    p.coeffs[i] = static_cast<std::int16_t>((i * 1237) % 3329 - 1664);
  }
  return p;
}

void NttRef(benchmark::State &state) {
  vesk::mlkem::Poly p = bench_poly();
  for (auto _ : state) {
    // One iteration is a forward and an inverse transform together, so the figure is for the pair.
    // The polynomial is not reset; each iteration continues from the previous result.
    vesk::mlkem::ref::poly_ntt(p);
    vesk::mlkem::ref::poly_invntt_tomont(p);
    benchmark::ClobberMemory();
  }
}
void NttAvx2(benchmark::State &state) {
  if (skip_without_avx2(state)) {
    return;
  }
  vesk::mlkem::Poly p = bench_poly();
  for (auto _ : state) {
    // The same forward and inverse pair as in NttRef, so the two figures compare directly.
    mlkem_avx2_ntt_avx2(p.coeffs, mlkem_avx2_qdata);
    mlkem_avx2_invntt_avx2(p.coeffs, mlkem_avx2_qdata);
    benchmark::ClobberMemory();
  }
}
void ProductSumRef(benchmark::State &state) {
  vesk::mlkem::PolyVec<3> a, b;
  vesk::mlkem::PolyVecMulcache<3> c;
  for (int k = 0; k < 3; ++k) {
    // Both operands get the same polynomial in all three positions. They are used as if already
    // transformed, since only the arithmetic is timed.
    a.vec[k] = b.vec[k] = bench_poly();
  }
  vesk::mlkem::Poly r;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      // The cache of products derived from b is rebuilt in each iteration, so its cost is part of
      // the figure; the product-sum below reads it and must come after.
      vesk::mlkem::ref::poly_mulcache_compute(c.vec[k], b.vec[k]);
    }
    vesk::mlkem::ref::polyvec_basemul_acc_montgomery_cached<3>(r, a, b, c);
    benchmark::ClobberMemory();
  }
}
void ProductSumAvx2(benchmark::State &state) {
  if (skip_without_avx2(state)) {
    return;
  }
  vesk::mlkem::PolyVec<3> a, b;
  vesk::mlkem::PolyVecMulcache<3> c;
  for (int k = 0; k < 3; ++k) {
    a.vec[k] = b.vec[k] = bench_poly();
  }
  vesk::mlkem::Poly r;
  for (auto _ : state) {
    for (int k = 0; k < 3; ++k) {
      mlkem_avx2_poly_mulcache_compute_avx2(c.vec[k].coeffs, b.vec[k].coeffs, mlkem_avx2_qdata);
    }
    // The routine gets only the address of each vector's first polynomial and reaches the other
    // two from there, so the three must lie back to back in memory, as the array members of
    // PolyVec do. The k3 form fits vectors of exactly three.
    mlkem_avx2_polyvec_basemul_acc_montgomery_cached_asm_k3(r.coeffs, a.vec[0].coeffs, b.vec[0].coeffs,
                                                            c.vec[0].coeffs);
    benchmark::ClobberMemory();
  }
}

}  // namespace

// Reported in nanoseconds, as these cases time single arithmetic steps, whereas the full
// operations above use microseconds.
BENCHMARK(NttRef)->Unit(benchmark::kNanosecond);
BENCHMARK(NttAvx2)->Unit(benchmark::kNanosecond);
BENCHMARK(ProductSumRef)->Unit(benchmark::kNanosecond);
BENCHMARK(ProductSumAvx2)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
