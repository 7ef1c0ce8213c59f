// vesk-pqc speed: operations per second and time per operation, about S seconds per operation.
// ML-KEM and ML-DSA are measured in both forms: on key bytes, and on a key prepared once
// (vesk/prepared.h, the "(prepared)" rows).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tools/algorithms.h"
#include "tools/commands.h"
#include "tools/files.h"
#include "tools/keys.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace tool {

namespace {

// One row of the printed table. ok starts as true, and measure can only turn it false.
struct Result {
  std::string algorithm, operation;
  double ops_per_second = 0, microseconds = 0;
  bool ok = true;
};

using Clock = std::chrono::steady_clock;

// Runs op until `seconds` have passed (at least once); false if any run failed.
Result measure(const std::string &alg, const std::string &name, double seconds,
               const std::function<bool()> &op) {
  // Fills the first two members; the others keep their defaults.
  Result r{alg, name};
  long count = 0;
  const auto start = Clock::now();
  double elapsed = 0;
  do {
    // op() stands on the left so that it still runs after a failure. With the operands swapped, &&
    // would skip the call while the loop went on counting.
    r.ok = op() && r.ok;
    ++count;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  // Divides by the time really spent, not by the time asked for, because the last run may
  // overshoot. With seconds = 1 and an operation of 0.4 s, three runs take 1.2 s, giving 2.5 ops/s
  // and 400000 us.
  r.ops_per_second = count / elapsed;
  r.microseconds = elapsed * 1e6 / count;
  return r;
}

// The order of the rows matters: the last key pair from keygen is used by encaps, and the last
// ciphertext from encaps by decaps. A row's ok rests on return codes; ss and ss2 are not compared
// here.
void measure_kem(const Algorithm &a, double s, std::vector<Result> &out) {
  Bytes pk(a.public_key), ct(a.output);
  SecretBytes sk(a.secret_key), ss(32), ss2(32);
  out.push_back(measure(a.name, "keygen", s,
                        [&] { return VESK_KEM_keypair_generate(a.id, pk.data(), sk.data()) == 0; }));
  out.push_back(measure(a.name, "encaps", s,
                        [&] { return VESK_KEM_encapsulate(a.id, ct.data(), ss.data(), pk.data()) == 0; }));
  out.push_back(measure(a.name, "decaps", s,
                        [&] { return VESK_KEM_decapsulate(a.id, ss2.data(), ct.data(), sk.data()) == 0; }));
  // Prepared after keygen has left its final key pair and outside the timed calls, so the prepared
  // rows do not include this cost. A null result is caught inside the lambdas and shows up as a
  // failed row.
  const PreparedKem ek(VESK_KEM_prepare_encapsulation_key(a.id, pk.data(), pk.size(), nullptr));
  const PreparedKem dk(VESK_KEM_prepare_decapsulation_key(a.id, sk.data(), sk.size(), nullptr));
  out.push_back(measure(a.name, "encaps (prepared)", s, [&] {
    return ek && VESK_KEM_prepared_encapsulate(ek.get(), ct.data(), ss.data()) == 0;
  }));
  out.push_back(measure(a.name, "decaps (prepared)", s, [&] {
    return dk && VESK_KEM_prepared_decapsulate(dk.get(), ss2.data(), ct.data()) == 0;
  }));
}

void measure_mldsa(const Algorithm &a, double s, std::vector<Result> &out) {
  VESK_MLDSA *h = VESK_MLDSA_new(a.name.c_str());
  if (h == nullptr) {
    return;
  }
  Bytes pk(a.public_key), sig(a.output), msg(32, 0x5A);
  SecretBytes sk(a.secret_key);
  uint64_t sig_len = 0;
  out.push_back(
      measure(a.name, "keygen", s, [&] { return VESK_MLDSA_keypair(h, pk.data(), sk.data()) == 0; }));
  // Leaves the signature and its length behind for the verify row.
  out.push_back(measure(a.name, "sign", s, [&] {
    return VESK_MLDSA_sign(h, sig.data(), &sig_len, msg.data(), msg.size(), sk.data()) == 0;
  }));
  out.push_back(measure(a.name, "verify", s, [&] {
    return VESK_MLDSA_verify(h, sig.data(), sig_len, msg.data(), msg.size(), pk.data()) == 0;
  }));
  // The handle can go now: the prepared keys are built from a.id and the key bytes.
  VESK_MLDSA_free(h);
  const PreparedMlDsa signer(VESK_MLDSA_prepare_private_key(a.id, sk.data(), sk.size(), nullptr));
  const PreparedMlDsa verifier(VESK_MLDSA_prepare_public_key(a.id, pk.data(), pk.size(), nullptr));
  out.push_back(measure(a.name, "sign (prepared)", s, [&] {
    // Set back to the full buffer size for each run, as the run before may have left another
    // value.
    sig_len = sig.size();
    return signer && VESK_MLDSA_prepared_sign(signer.get(), sig.data(), &sig_len, msg.data(), msg.size(),
                                              nullptr, 0, nullptr) == 0;
  }));
  // Checks the signature left by the prepared signing row, which has replaced the earlier one.
  out.push_back(measure(a.name, "verify (prepared)", s, [&] {
    return verifier && VESK_MLDSA_prepared_verify(verifier.get(), sig.data(), sig_len, msg.data(), msg.size(),
                                                  nullptr, 0) == 0;
  }));
}

// Has the same keygen, sign, verify dependency as ML-DSA, but no prepared rows. Note the argument
// order: this verify call takes the message before the signature.
void measure_slhdsa(const Algorithm &a, double s, std::vector<Result> &out) {
  VESK_SLHDSA *h = VESK_SLHDSA_new(a.name.c_str());
  if (h == nullptr) {
    return;
  }
  Bytes pk(a.public_key), sig(a.output), msg(32, 0x5A);
  SecretBytes sk(a.secret_key);
  uint64_t sig_len = 0;
  out.push_back(
      measure(a.name, "keygen", s, [&] { return VESK_SLHDSA_keypair(h, pk.data(), sk.data()) == 0; }));
  out.push_back(measure(a.name, "sign", s, [&] {
    return VESK_SLHDSA_sign(h, sig.data(), &sig_len, msg.data(), msg.size(), sk.data()) == 0;
  }));
  out.push_back(measure(a.name, "verify", s, [&] {
    return VESK_SLHDSA_verify(h, msg.data(), msg.size(), sig.data(), sig_len, pk.data()) == 0;
  }));
  VESK_SLHDSA_free(h);
}

}  // namespace

int cmd_speed(const Options &opts) {
  double seconds = 1.0;
  if (auto it = opts.find("--seconds"); it != opts.end()) {
    char *end = nullptr;
    seconds = std::strtod(it->second.c_str(), &end);
    // Rejects an empty value or one without a number (end has not moved) and trailing text such as
    // 2x. Writing !(seconds > 0) also catches NaN, which seconds <= 0 would let through, and the
    // upper limit catches infinity.
    if (end == it->second.c_str() || *end != '\0' || !(seconds > 0) || seconds > 3600) {
      std::fprintf(stderr, "vesk-pqc: --seconds: '%s' is not a positive number of seconds\n",
                   it->second.c_str());
      return kExitUsage;
    }
  }
  std::vector<const Algorithm *> chosen;
  if (auto it = opts.find("-a"); it != opts.end()) {
    const Algorithm *a = find_algorithm(it->second);
    if (a == nullptr) {
      std::fprintf(stderr, "vesk-pqc: unknown algorithm '%s' (see 'vesk-pqc list')\n", it->second.c_str());
      return kExitUsage;
    }
    chosen.push_back(a);
  } else {
    for (const Algorithm &a : all_algorithms()) {
      // Keeps the address, not a copy, so the list has to stay in place until the measuring loop
      // ends.
      chosen.push_back(&a);
    }
  }

  std::vector<Result> results;
  for (size_t i = 0; i < chosen.size(); ++i) {
    const Algorithm &a = *chosen[i];
    // Progress goes to standard error, which leaves standard output with nothing but the table.
    // The carriage return makes each line overwrite the last.
    std::fprintf(stderr, "\r[%zu/%zu] measuring %-20s", i + 1, chosen.size(), a.name.c_str());
    std::fflush(stderr);
    switch (a.family) {
      case Family::MlKem:
        measure_kem(a, seconds, results);
        break;
      case Family::MlDsa:
        measure_mldsa(a, seconds, results);
        break;
      case Family::SlhDsa:
        measure_slhdsa(a, seconds, results);
        break;
    }
  }
  // Blanks the progress line: [18/18] with a padded name takes 38 columns, well within 60.
  std::fprintf(stderr, "\r%-60s\r", "");

  bool all_ok = true;
  std::printf("%-20s %-18s %14s %14s\n", "algorithm", "op", "ops/s", "us/op");
  for (const Result &r : results) {
    std::printf("%-20s %-18s %14.1f %14.2f%s\n", r.algorithm.c_str(), r.operation.c_str(), r.ops_per_second,
                r.microseconds, r.ok ? "" : "  (FAILED)");
    all_ok = all_ok && r.ok;
  }
  // One failed row is enough for a failure status, but the whole table is printed first.
  return all_ok ? kExitOk : kExitFailure;
}

}  // namespace tool
