// Prepared keys against the byte-oriented engine instances, per set and build, in one run:
// ML-DSA signing (a pool of 64 random 64-byte messages, the same messages and rnd for both
// forms; the figure is the mean over the pool, as signing time varies with the number of
// attempts) and verification, ML-KEM encapsulation and decapsulation. The byte-oriented figures
// are the engine instances that the front doors call; "prepared" runs the public prepared-key
// functions on a key prepared once, in the build named.
#include <benchmark/benchmark.h>
#include <openssl/rand.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/x4_form.h"
#include "common/cpu.h"
#include "common/impl.h"
#include "vesk/engine/mldsa.h"
#include "vesk/engine/mldsa_avx2.h"
#include "vesk/engine/mlkem.h"
#include "vesk/engine/mlkem_avx2.h"
#include "vesk/prepared.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills a fresh buffer from OpenSSL's generator. RAND_bytes reports success with exactly 1, and
// any other result aborts the program, so callers never handle partly filled bytes. The length is
// narrowed to int for that call, which the 32 and 64 used here fit easily.
Bytes random_bytes(std::size_t n) {
  Bytes b(n);
  if (RAND_bytes(b.data(), static_cast<int>(n)) != 1) {
    std::abort();
  }
  return b;
}

// Callers must ask this before they build a fixture, because the fixture's constructor already
// runs the instance's own key generation, which for an AVX2 row needs the instructions. On false
// the benchmark is already marked as skipped and the caller only has to return.
bool runnable(benchmark::State &state, bool avx2) {
  if (avx2 && !vesk::cpu::avx2_usable()) {
    state.SkipWithError("processor without AVX2");
    return false;
  }
  return true;
}

// ---- ML-DSA

struct DsaInstance {
  // Handed to the prepare functions to choose the parameter set; the sizes below must belong to
  // the same set, since they size the buffers that the engine functions write into.
  int level;
  std::size_t pk, sk, sig;
  // Decides both whether the processor check applies and which build the prepared keys are made
  // in.
  bool avx2;
  int (*keypair)(uint8_t *, uint8_t *);
  int (*signature_internal)(uint8_t *, uint64_t *, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                            const uint8_t *, const uint8_t *, int);
  int (*verify)(const uint8_t *, uint64_t, const uint8_t *, uint64_t, const uint8_t *, uint64_t,
                const uint8_t *);
};

// Portable rows come first, then the AVX2 rows in the same order of sets. The name table and the
// ML-KEM table are read with the same index, so a row added or moved here has to be matched there.
const DsaInstance kDsa[] = {
    {2, 1312, 2560, 2420, false, mldsa_ref44_keypair, mldsa_ref44_signature_internal, mldsa_ref44_verify},
    {3, 1952, 4032, 3309, false, mldsa_ref65_keypair, mldsa_ref65_signature_internal, mldsa_ref65_verify},
    {5, 2592, 4896, 4627, false, mldsa_ref87_keypair, mldsa_ref87_signature_internal, mldsa_ref87_verify},
    {2, 1312, 2560, 2420, true, mldsa_avx244_keypair, mldsa_avx244_signature_internal, mldsa_avx244_verify},
    {3, 1952, 4032, 3309, true, mldsa_avx265_keypair, mldsa_avx265_signature_internal, mldsa_avx265_verify},
    {5, 2592, 4896, 4627, true, mldsa_avx287_keypair, mldsa_avx287_signature_internal, mldsa_avx287_verify},
};

// One key pair, the message pool, rnd, a signature of each message and the prepared keys (made
// in the instance's build, selected for prepared keys while they are made).
struct DsaFixture {
  Bytes pk, sk, rnd;
  std::vector<Bytes> messages, signatures;
  // Owned by the fixture and released in its destructor.
  VESK_MLDSA_PREPARED *private_key = nullptr, *public_key = nullptr;

  explicit DsaFixture(const DsaInstance &in) : pk(in.pk), sk(in.sk), rnd(random_bytes(32)) {
    if (in.keypair(pk.data(), sk.data()) != 0) {
      std::abort();
    }
    {
      // The selection lasts only for this block. The signing and verification loops make no
      // selection of their own, so the build of the prepared keys has to be settled here. An AVX2
      // row selects nothing and takes the selector's own choice.
      vesk::impl::ScopedSelection selection;
      if (!in.avx2) {
        (void)vesk::impl::select(vesk::impl::Family::kPrepared, vesk::impl::Variant::kPortable);
      }
      private_key = VESK_MLDSA_prepare_private_key(in.level, sk.data(), sk.size(), nullptr);
      public_key = VESK_MLDSA_prepare_public_key(in.level, pk.data(), pk.size(), nullptr);
    }
    if (private_key == nullptr || public_key == nullptr) {
      std::abort();
    }
    // Signature k belongs to message k, a pairing that the verification benchmark relies on. The
    // bytes form makes these signatures, so the prepared verification is also checked against the
    // engine's output.
    for (int i = 0; i < 64; ++i) {
      messages.push_back(random_bytes(64));
      Bytes sig(in.sig);
      std::uint64_t len = 0;
      // In ML-DSA the internal signing function takes the message prefix ready made: a zero byte
      // for pure signing, then the context length, here 0. That is why these signatures verify
      // with a null context of length 0.
      const std::uint8_t pre[2] = {0, 0};
      if (in.signature_internal(sig.data(), &len, messages.back().data(), 64, pre, 2, rnd.data(), sk.data(),
                                0) != 0) {
        std::abort();
      }
      signatures.push_back(sig);
    }
  }
  ~DsaFixture() {
    VESK_MLDSA_prepared_free(private_key);
    VESK_MLDSA_prepared_free(public_key);
  }
  // A copy would hold the same two key pointers and free them a second time.
  DsaFixture(const DsaFixture &) = delete;
  DsaFixture &operator=(const DsaFixture &) = delete;
};

void BM_MlDsaSign(benchmark::State &state, const DsaInstance &in, bool prepared) {
  if (!runnable(state, in.avx2)) {
    return;
  }
  DsaFixture f(in);
  Bytes sig(in.sig);
  const std::uint8_t pre[2] = {0, 0};
  std::size_t i = 0;
  for (auto _ : state) {
    // Walks the pool in a circle: with 64 messages, i = 63 takes the last one and i = 64 gives 64
    // % 64 = 0, the first again.
    const Bytes &m = f.messages[i++ % f.messages.size()];
    // Set anew in each iteration, so no call starts from the length that the previous one wrote.
    std::uint64_t len = sig.size();
    // Both forms get rnd from the fixture, so no random draw falls inside the timed call.
    const int rc = prepared ? VESK_MLDSA_prepared_sign_internal(f.private_key, sig.data(), &len, m.data(), 64,
                                                                pre, 2, f.rnd.data(), 0)
                            : in.signature_internal(sig.data(), &len, m.data(), 64, pre, 2, f.rnd.data(),
                                                    f.sk.data(), 0);
    benchmark::DoNotOptimize(rc);
    // Makes the compiler treat the signature bytes as read, so the writes to them count as needed
    // work.
    benchmark::ClobberMemory();
  }
}

void BM_MlDsaVerify(benchmark::State &state, const DsaInstance &in, bool prepared) {
  if (!runnable(state, in.avx2)) {
    return;
  }
  DsaFixture f(in);
  std::size_t i = 0;
  for (auto _ : state) {
    // One index for both vectors keeps each message with its own signature.
    const std::size_t k = i++ % f.messages.size();
    const Bytes &m = f.messages[k], &sig = f.signatures[k];
    // The bytes form starts from the encoded public key on every call, while the prepared form
    // uses the key object made before the loop.
    const int rc =
        prepared ? VESK_MLDSA_prepared_verify(f.public_key, sig.data(), sig.size(), m.data(), 64, nullptr, 0)
                 : in.verify(sig.data(), sig.size(), m.data(), 64, nullptr, 0, f.pk.data());
    if (rc != 0) {
      state.SkipWithError("verification failed");
    }
    benchmark::DoNotOptimize(rc);
  }
}

// ---- ML-KEM

struct KemInstance {
  int level;
  // The shared secret has no size here because it is 32 bytes in all three sets; the fixture sets
  // it directly.
  std::size_t pk, sk, ct;
  bool avx2;
  int (*keypair)(uint8_t *, uint8_t *);
  // Writes ciphertext, then shared secret, from public key and coins. The decapsulation below
  // takes the shared secret first and the ciphertext second; all are byte pointers, so the
  // compiler won't notice a swap.
  int (*enc_derand)(uint8_t *, uint8_t *, const uint8_t *, const uint8_t *);
  int (*dec)(uint8_t *, const uint8_t *, const uint8_t *);
};

const KemInstance kKem[] = {
    {1, 800, 1632, 768, false, mlkem_ref512_keypair, mlkem_ref512_enc_derand, mlkem_ref512_dec},
    {3, 1184, 2400, 1088, false, mlkem_ref768_keypair, mlkem_ref768_enc_derand, mlkem_ref768_dec},
    {5, 1568, 3168, 1568, false, mlkem_ref1024_keypair, mlkem_ref1024_enc_derand, mlkem_ref1024_dec},
    {1, 800, 1632, 768, true, mlkem_avx2512_keypair, mlkem_avx2512_enc_derand, mlkem_avx2512_dec},
    {3, 1184, 2400, 1088, true, mlkem_avx2768_keypair, mlkem_avx2768_enc_derand, mlkem_avx2768_dec},
    {5, 1568, 3168, 1568, true, mlkem_avx21024_keypair, mlkem_avx21024_enc_derand, mlkem_avx21024_dec},
};

struct KemFixture {
  // ct and ss are also the output buffers of the timed loops.
  Bytes pk, sk, ct, ss, coins;
  VESK_KEM_PREPARED *encaps_key = nullptr, *decaps_key = nullptr;

  explicit KemFixture(const KemInstance &in)
      : pk(in.pk), sk(in.sk), ct(in.ct), ss(32), coins(random_bytes(32)) {
    // Key generation must come first, as encapsulation reads pk. The ciphertext made here is what
    // decapsulation later works on, so that benchmark measures a ciphertext that matches its key.
    if (in.keypair(pk.data(), sk.data()) != 0 ||
        in.enc_derand(ct.data(), ss.data(), pk.data(), coins.data()) != 0) {
      std::abort();
    }
    {
      vesk::impl::ScopedSelection selection;
      if (!in.avx2) {
        (void)vesk::impl::select(vesk::impl::Family::kPrepared, vesk::impl::Variant::kPortable);
      }
      encaps_key = VESK_KEM_prepare_encapsulation_key(in.level, pk.data(), pk.size(), nullptr);
      decaps_key = VESK_KEM_prepare_decapsulation_key(in.level, sk.data(), sk.size(), nullptr);
    }
    if (encaps_key == nullptr || decaps_key == nullptr) {
      std::abort();
    }
  }
  ~KemFixture() {
    VESK_KEM_prepared_free(encaps_key);
    VESK_KEM_prepared_free(decaps_key);
  }
  KemFixture(const KemFixture &) = delete;
  KemFixture &operator=(const KemFixture &) = delete;
};

void BM_MlKemEncaps(benchmark::State &state, const KemInstance &in, bool prepared) {
  if (!runnable(state, in.avx2)) {
    return;
  }
  KemFixture f(in);
  for (auto _ : state) {
    // Key and coins stay the same, so each iteration computes the same ciphertext and secret and
    // overwrites them in place.
    const int rc = prepared ? VESK_KEM_prepared_encapsulate_derand(f.encaps_key, f.ct.data(), f.ss.data(),
                                                                   f.coins.data())
                            : in.enc_derand(f.ct.data(), f.ss.data(), f.pk.data(), f.coins.data());
    benchmark::DoNotOptimize(rc);
    benchmark::ClobberMemory();
  }
}

void BM_MlKemDecaps(benchmark::State &state, const KemInstance &in, bool prepared) {
  if (!runnable(state, in.avx2)) {
    return;
  }
  KemFixture f(in);
  for (auto _ : state) {
    // Only ss is written; the ciphertext stays as the fixture made it for every iteration.
    const int rc = prepared ? VESK_KEM_prepared_decapsulate(f.decaps_key, f.ss.data(), f.ct.data())
                            : in.dec(f.ss.data(), f.ct.data(), f.sk.data());
    benchmark::DoNotOptimize(rc);
    benchmark::ClobberMemory();
  }
}

// Preparation and release of a decapsulation key, in the instance's build: what a TLS peer pays
// for each ephemeral ML-KEM key (the key check, the matrix, the private block and its wipe).
void BM_MlKemPrepareFree(benchmark::State &state, const KemInstance &in) {
  if (!runnable(state, in.avx2)) {
    return;
  }
  KemFixture f(in);
  // Here preparation itself is timed, so the selection has to stay in force through the whole
  // loop. The one inside the fixture ended with its block.
  vesk::impl::ScopedSelection selection;
  if (!in.avx2) {
    selection.portable();
  }
  for (auto _ : state) {
    VESK_KEM_PREPARED *key = VESK_KEM_prepare_decapsulation_key(in.level, f.sk.data(), f.sk.size(), nullptr);
    if (key == nullptr) {
      state.SkipWithError("preparation failed");
    }
    benchmark::DoNotOptimize(key);
    // Releasing inside the loop puts the cost of the release in the figure and keeps keys from
    // piling up over the iterations.
    VESK_KEM_prepared_free(key);
  }
}

// Read with the index of kDsa. Each name appears twice because the build is added from the row's
// avx2 flag: i = 4 with the prepared form gives MlDsaSign/ML-DSA-65/avx2/prepared.
const char *const kDsaNames[] = {"ML-DSA-44", "ML-DSA-65", "ML-DSA-87",
                                 "ML-DSA-44", "ML-DSA-65", "ML-DSA-87"};
const char *const kKemNames[] = {"ML-KEM-512", "ML-KEM-768", "ML-KEM-1024",
                                 "ML-KEM-512", "ML-KEM-768", "ML-KEM-1024"};

// The initialiser runs before main, so the benchmarks are registered by the time the library reads
// the command line and applies its filter. The value itself carries no information.
const bool registered = [] {
  // The bound is the row count of both instance tables and both name tables. Each pass registers
  // four operations in two forms plus one preparation benchmark, nine in all, so 54 for the
  // program.
  for (int i = 0; i < 6; ++i) {
    const std::string build = kDsa[i].avx2 ? "/avx2" : "/portable";
    for (const bool prepared : {false, true}) {
      const std::string form = prepared ? "/prepared" : "/bytes";
      benchmark::RegisterBenchmark(("MlDsaSign/" + std::string(kDsaNames[i]) + build + form).c_str(),
                                   BM_MlDsaSign, kDsa[i], prepared)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("MlDsaVerify/" + std::string(kDsaNames[i]) + build + form).c_str(),
                                   BM_MlDsaVerify, kDsa[i], prepared)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("MlKemEncaps/" + std::string(kKemNames[i]) + build + form).c_str(),
                                   BM_MlKemEncaps, kKem[i], prepared)
          ->Unit(benchmark::kMicrosecond);
      benchmark::RegisterBenchmark(("MlKemDecaps/" + std::string(kKemNames[i]) + build + form).c_str(),
                                   BM_MlKemDecaps, kKem[i], prepared)
          ->Unit(benchmark::kMicrosecond);
    }
    // Outside the loop over forms, since the bytes form has no preparation step to compare with.
    benchmark::RegisterBenchmark(("MlKemPrepareFree/" + std::string(kKemNames[i]) + build).c_str(),
                                 BM_MlKemPrepareFree, kKem[i])
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
