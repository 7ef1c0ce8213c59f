// Sixteen threads use the whole library at once, starting together and without any init call
// before them, so that every family's first use, dispatch choice and configuration record is
// reached from several threads at the same moment. Each thread, for a few hundred rounds,
// creates handles and runs key generation, encapsulation and decapsulation, signing and
// verification of the three families, key export and import in DER and PEM, error-string and
// platform-report queries, and configuration save, load, validation and apply on files of its
// own; every result is checked. Built with ThreadSanitizer, any data race fails the run.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/prepared.h>
#include <vesk/slhdsa.h>

#include <barrier>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Drives the library from many threads in two tests and collects failures as strings, which the
// main thread checks after the join. In the first, each thread owns a Worker that waits at a
// barrier and then repeats the same sequence of family operations, queries and configuration
// steps, stopping at its first failed check. Round and thread number together choose parameter
// sets, messages and file names, so neighbouring threads do different work at the same moment and
// a failure can be traced to its round. The second computes expected results on one thread, then
// has all threads reproduce them with shared prepared keys. Apart from the barrier there is no
// locking in the tests: threads write only to their own Worker or failure slot.
constexpr int kThreads = 16;
constexpr int kRounds = 200;
// SLH-DSA is slow under ThreadSanitizer: a fresh key pair every few rounds, a few signatures per
// thread, and the last signature verified again now and then.
constexpr int kSlhKeygenEvery = 4;
// With 200 rounds this gives two signatures per thread, in rounds id and id + 100; thread 5 signs
// in rounds 5 and 105. The offset keeps the slow signings of different threads in different
// rounds.
constexpr int kSlhSignEvery = 100;
// Rounds 0, 10, 20 and so on verify the stored signature again, once there is one. Thread 5 signs
// in round 5 and first comes back to it in round 10.
constexpr int kSlhVerifyEvery = 10;

using Bytes = std::vector<std::uint8_t>;

// What a thread saw of the library's constant answers; all threads must see the same.
struct Observed {
  // The order counts, since the comparison goes element by element; queries() therefore has to
  // record its answers in the same sequence each time.
  std::vector<std::string> texts;
  bool operator==(const Observed &) const = default;
};

// One thread's work and all its state. Only the owning thread touches it while run() is active, so
// its members need no lock; the main thread reads them after the join.
class Worker {
 public:
  Worker(int id, const std::filesystem::path &dir) : id_(id), dir_(dir) {}

  // Runs every round; returns the first failure ("" when every check held).
  std::string run(std::barrier<> &start) {
    // Nobody passes until all threads have arrived, so the first library calls of all workers fall
    // together.
    start.arrive_and_wait();
    // The round counter is a member because pick(), fail() and the step methods read it.
    for (round_ = 0; round_ < kRounds; ++round_) {
      // Threads 0, 4, 8 and 12 call init in their first round; the other twelve go straight to the
      // operations and so rely on first use alone.
      if (round_ == 0 && id_ % 4 == 0 && !initialise()) {
        break;
      }
      // The chain stops at the first step that returns false, which leaves failure_ with the
      // message of the check that failed.
      if (!kem() || !mldsa() || !slhdsa() || !queries() || !configuration()) {
        break;
      }
    }
    return failure_;
  }

  const Observed &observed() const { return observed_; }

 private:
  // Returning false lets a check both record its message and end the && chain it stands in. A
  // later failure would overwrite the message, so callers have to stop after the first.
  bool fail(const std::string &what) {
    failure_ = "thread " + std::to_string(id_) + ", round " + std::to_string(round_) + ": " + what;
    return false;
  }
  bool check(bool condition, const char *what) { return condition || fail(what); }
  // Spreads the threads over the n choices and moves each on by one per round. With n = 3, thread
  // 4 takes index 1 in round 0 and index 2 in round 1, while thread 5 starts at index 2.
  int pick(int n) const { return (id_ + round_) % n; }

  // A quarter of the threads call each family's init while the others already use it.
  bool initialise() {
    return check(VESK_KEM_init() == 0, "VESK_KEM_init") && check(VESK_MLDSA_init() == 0, "VESK_MLDSA_init") &&
           check(VESK_SLHDSA_init() == 0, "VESK_SLHDSA_init");
  }

  bool kem() {
    static constexpr int32_t kLevels[] = {1, 3, 5};
    const int32_t level = kLevels[pick(3)];
    // Even rounds create the handle by level and odd rounds by name, so both constructors run
    // concurrently.
    VESK_KEM *kem =
        round_ % 2 == 0 ? VESK_KEM_new_by_level(level) : VESK_KEM_new(VESK_KEM_get_algorithm_name(level));
    if (!check(kem != nullptr, "VESK_KEM_new")) {
      return false;
    }
    // The buffer sizes come from the handle, so they are read before it is freed; the vectors stay
    // in use afterwards.
    Bytes pk(kem->public_key_size), sk(kem->secret_key_size), ct(kem->ciphertext_size), ss(32), ss2(32),
        ss3(32);
    // The result is kept in a variable instead of being returned at once, so that the handle is
    // freed on success and on failure alike.
    bool ok = check(VESK_KEM_keypair(kem, pk.data(), sk.data()) == 0, "ML-KEM keypair") &&
              check(VESK_KEM_encaps(kem, ct.data(), ss.data(), pk.data()) == 0, "ML-KEM encaps") &&
              check(VESK_KEM_decaps(kem, ss2.data(), ct.data(), sk.data()) == 0 && ss2 == ss,
                    "ML-KEM decaps gives the encapsulated secret");
    VESK_KEM_free(kem);
    if (!ok) {
      return false;
    }
    // Flips the lowest bit of one ciphertext byte, a different one each round: round 17 changes
    // byte 17.
    ct[round_ % ct.size()] ^= 1;
    // Implicit rejection means that decapsulation still returns 0 but yields another secret, so
    // the test needs both the success code and ss3 != ss. The call takes the level directly, as
    // the handle is already gone.
    if (!check(VESK_KEM_decapsulate(level, ss3.data(), ct.data(), sk.data()) == 0 && ss3 != ss,
               "ML-KEM decapsulation of a changed ciphertext rejects implicitly")) {
      return false;
    }

    // The seed form of the private key and the public key, through DER and PEM.
    std::uint8_t seed[64], seed_back[64];
    // This replaces pk and sk with the pair derived from the seed. The private-key export below
    // takes the level and the seed, not the expanded key, so the seed has to be known.
    if (!check(VESK_KEM_randombytes(seed, sizeof seed) == 0, "VESK_KEM_randombytes") ||
        !check(VESK_KEM_keypair_from_seed(level, pk.data(), sk.data(), seed) == 0,
               "ML-KEM keypair from seed")) {
      return false;
    }
    Bytes der(4096), key(pk.size());
    std::vector<char> pem(8192);
    // Each length holds the buffer's capacity when a call starts and the used length when it
    // returns. It must be set back to the capacity before the next call that writes to the same
    // buffer.
    std::uint64_t der_len = der.size(), key_len = key.size(), pem_len = pem.size();
    int32_t level_back = 0;
    ok =
        check(VESK_KEM_export_public_key_der(pk.data(), pk.size(), der.data(), &der_len) == 0 &&
                  VESK_KEM_import_public_key_der(der.data(), der_len, key.data(), &key_len) == 0 && key == pk,
              "ML-KEM public key DER round trip") &&
        check(VESK_KEM_export_public_key_pem(pk.data(), pk.size(), pem.data(), &pem_len) == 0 &&
                  (key_len = key.size(),
                   VESK_KEM_import_public_key_pem(pem.data(), key.data(), &key_len) == 0) &&
                  key == pk,
              "ML-KEM public key PEM round trip");
    // The public-key exports left the shorter encoded lengths here; without the reset the
    // private-key exports would be told that their buffers are that small.
    der_len = der.size();
    pem_len = pem.size();
    // level_back is cleared between the two imports, so the PEM import has to report the level
    // itself and cannot pass on the value left by the DER import.
    ok = ok &&
         check(VESK_KEM_export_private_key_der(level, seed, der.data(), &der_len) == 0 &&
                   VESK_KEM_import_private_key_der(der.data(), der_len, &level_back, seed_back) == 0 &&
                   level_back == level && std::memcmp(seed, seed_back, 64) == 0,
               "ML-KEM private key DER round trip") &&
         check(
             VESK_KEM_export_private_key_pem(level, seed, pem.data(), &pem_len) == 0 &&
                 (level_back = 0, VESK_KEM_import_private_key_pem(pem.data(), &level_back, seed_back) == 0) &&
                 level_back == level && std::memcmp(seed, seed_back, 64) == 0,
             "ML-KEM private key PEM round trip");
    // The wipes come after the result is stored in ok, so they run whether the round trips passed
    // or not.
    VESK_KEM_secure_zero(seed, sizeof seed);
    VESK_KEM_secure_zero(seed_back, sizeof seed_back);
    return ok;
  }

  bool mldsa() {
    static constexpr const char *kNames[] = {"ML-DSA-44", "ML-DSA-65", "ML-DSA-87"};
    VESK_MLDSA *handle = VESK_MLDSA_new(kNames[pick(3)]);
    if (!check(handle != nullptr, "VESK_MLDSA_new")) {
      return false;
    }
    // Sizes are asked of the handle and so follow the set that pick() chose.
    Bytes pk(VESK_MLDSA_get_public_key_bytes(handle)), sk(VESK_MLDSA_get_secret_key_bytes(handle));
    Bytes sig(VESK_MLDSA_get_signature_bytes(handle));
    // Thread and round are part of the text, for example "message 5/12", so no two signings in the
    // test share a message.
    const std::string message = "message " + std::to_string(id_) + "/" + std::to_string(round_);
    const auto *m = reinterpret_cast<const std::uint8_t *>(message.data());
    const std::uint8_t ctx[] = {'c', 't', 'x'};
    std::uint64_t sig_len = sig.size();
    // The last check drops the final character and expects a refusal: a signature over "message
    // 5/12" must not verify for "message 5/1". The same context goes to all calls, so the message
    // is the only difference.
    bool ok = check(VESK_MLDSA_keypair(handle, pk.data(), sk.data()) == 0, "ML-DSA keypair") &&
              check(VESK_MLDSA_sign_with_context(handle, sig.data(), &sig_len, m, message.size(), ctx,
                                                 sizeof ctx, sk.data()) == 0 &&
                        sig_len == sig.size(),
                    "ML-DSA signing") &&
              check(VESK_MLDSA_verify_with_context(handle, sig.data(), sig_len, m, message.size(), ctx,
                                                   sizeof ctx, pk.data()) == 0,
                    "ML-DSA signature verifies") &&
              check(VESK_MLDSA_verify_with_context(handle, sig.data(), sig_len, m, message.size() - 1, ctx,
                                                   sizeof ctx, pk.data()) != 0,
                    "ML-DSA signature of another message is refused");
    VESK_MLDSA_free(handle);
    if (!ok) {
      return false;
    }

    // The import buffer has the secret key's size, which is larger than the public key's for every
    // ML-DSA set. That is why public keys are compared over the first key_len bytes only, while
    // secret keys are compared whole.
    Bytes der(16384), key(sk.size());
    std::vector<char> pem(16384);
    std::uint64_t der_len = der.size(), key_len = key.size(), pem_len = pem.size();
    ok = check(VESK_MLDSA_export_public_key_der(pk.data(), pk.size(), der.data(), &der_len) == 0 &&
                   VESK_MLDSA_import_public_key_der(der.data(), der_len, key.data(), &key_len) == 0 &&
                   Bytes(key.begin(), key.begin() + key_len) == pk,
               "ML-DSA public key DER round trip") &&
         check(VESK_MLDSA_export_public_key_pem(pk.data(), pk.size(), pem.data(), &pem_len) == 0 &&
                   (key_len = key.size(),
                    VESK_MLDSA_import_public_key_pem(pem.data(), key.data(), &key_len) == 0) &&
                   Bytes(key.begin(), key.begin() + key_len) == pk,
               "ML-DSA public key PEM round trip");
    // All three lengths now hold the public key's values and go back to full capacity before the
    // private key is exported.
    der_len = der.size();
    pem_len = pem.size();
    key_len = key.size();
    ok = ok &&
         check(VESK_MLDSA_export_private_key_der(sk.data(), sk.size(), der.data(), &der_len) == 0 &&
                   VESK_MLDSA_import_private_key_der(der.data(), der_len, key.data(), &key_len) == 0 &&
                   key == sk,
               "ML-DSA private key DER round trip") &&
         check(VESK_MLDSA_export_private_key_pem(sk.data(), sk.size(), pem.data(), &pem_len) == 0 &&
                   (key_len = key.size(),
                    VESK_MLDSA_import_private_key_pem(pem.data(), key.data(), &key_len) == 0) &&
                   key == sk,
               "ML-DSA private key PEM round trip");
    // Both buffers hold the secret key by now, the original and the imported copy, so both are
    // cleared before the vectors release their memory.
    VESK_MLDSA_secure_zero(sk.data(), sk.size());
    VESK_MLDSA_secure_zero(key.data(), key.size());
    return ok;
  }

  bool slhdsa() {
    static constexpr const char *kNames[] = {"SLH-DSA-SHA2-128f", "SLH-DSA-SHAKE-128f"};
    // The set changes with each new key pair.
    const char *name = kNames[(id_ + round_ / kSlhKeygenEvery) % 2];
    // The name depends on round_ / 4 and so stays the same until the next key pair is made. Thread
    // 1 uses SHAKE in rounds 0 to 3 and SHA2 in rounds 4 to 7, so slh_key_ always belongs to the
    // set of the current handle.
    const int32_t set_id = slhdsa_get_parameter_set(name);
    VESK_SLHDSA *handle = VESK_SLHDSA_new(name);
    if (!check(handle != nullptr && set_id != 0, "VESK_SLHDSA_new")) {
      return false;
    }
    // Round 0 satisfies this too, so a key pair exists before any later round uses it.
    if (round_ % kSlhKeygenEvery == 0) {
      // The new record is assigned first, with buffers of the right size for the set, and keygen
      // then fills them in place.
      slh_key_ = {set_id, Bytes(slhdsa_get_public_key_bytes(set_id)),
                  Bytes(slhdsa_get_secret_key_bytes(set_id))};
      if (!check(VESK_SLHDSA_keypair(handle, slh_key_.pk.data(), slh_key_.sk.data()) == 0,
                 "SLH-DSA keypair")) {
        // This early return passes by the common free further down, so the handle has to be
        // released here.
        VESK_SLHDSA_free(handle);
        return false;
      }
    }
    const Bytes &pk = slh_key_.pk, &sk = slh_key_.sk;
    bool ok = true;
    // True when the round is id or id + 100, since every id is below 100.
    if (ok && round_ % kSlhSignEvery == id_ % kSlhSignEvery) {
      Bytes sig(slhdsa_get_signature_bytes(set_id));
      std::size_t sig_len = sig.size();
      // The message ends in the thread number, so each thread signs its own four bytes. The later
      // verification rebuilds the same message from id_ and need not store it.
      const std::uint8_t msg[] = {1, 2, 3, static_cast<std::uint8_t>(id_)};
      ok = check(VESK_SLHDSA_sign(handle, sig.data(), &sig_len, msg, sizeof msg, sk.data()) == 0 &&
                     sig_len == sig.size(),
                 "SLH-DSA signing") &&
           check(VESK_SLHDSA_verify(handle, msg, sizeof msg, sig.data(), sig_len, pk.data()) == 0,
                 "SLH-DSA signature verifies");
      if (ok) {
        // Kept only once it has verified, together with a copy of the public key and the set.
        // slh_key_ is replaced every four rounds and could not serve to check this signature
        // later.
        slh_ = {set_id, pk, sig};
      }
    }
    // An empty public key means that this thread has not signed yet. Thread 5 reaches round 0
    // without a signature and skips the block, while thread 0 signs in round 0 and verifies again
    // in that same round.
    if (ok && !slh_.pk.empty() && round_ % kSlhVerifyEvery == 0) {
      // The last signature again, now through the per-set handle of its own set.
      VESK_SLHDSA *own = VESK_SLHDSA_new(slhdsa_get_algorithm_name(slh_.set_id));
      // The second message is the first without its last byte, so it has to be refused.
      const std::uint8_t msg[] = {1, 2, 3, static_cast<std::uint8_t>(id_)}, other[] = {1, 2, 3};
      // The null check comes first and keeps the two verifications from running without a handle.
      ok = check(own != nullptr, "VESK_SLHDSA_new") &&
           check(VESK_SLHDSA_verify(own, msg, sizeof msg, slh_.sig.data(), slh_.sig.size(), slh_.pk.data()) ==
                     0,
                 "earlier SLH-DSA signature verifies") &&
           check(VESK_SLHDSA_verify(own, other, sizeof other, slh_.sig.data(), slh_.sig.size(),
                                    slh_.pk.data()) != 0,
                 "SLH-DSA signature of another message is refused");
      VESK_SLHDSA_free(own);
    }
    VESK_SLHDSA_free(handle);
    if (!ok) {
      return false;
    }

    // The secret key's size is enough for both kinds of key, because an SLH-DSA secret key
    // contains the public key.
    Bytes der(1024), key(sk.size());
    std::vector<char> pem(2048);
    // Sends one key through DER and PEM, with the flag choosing the private or public functions.
    // It works in the shared der, pem and key buffers but starts every call with fresh lengths, so
    // the two uses below do not depend on each other's lengths.
    const auto round_trip = [&](const Bytes &original, bool secret) {
      std::uint64_t der_len = der.size(), pem_len = pem.size(), key_len = key.size();
      int32_t found = 0;
      const bool via_der =
          (secret ? VESK_SLHDSA_export_private_key_der_ex(set_id, original.data(), original.size(),
                                                          der.data(), &der_len)
                  : VESK_SLHDSA_export_public_key_der_ex(set_id, original.data(), original.size(), der.data(),
                                                         &der_len)) == 0 &&
          (secret ? VESK_SLHDSA_import_private_key_der_ex(der.data(), der_len, key.data(), &key_len, &found)
                  : VESK_SLHDSA_import_public_key_der_ex(der.data(), der_len, key.data(), &key_len,
                                                         &found)) == 0 &&
          found == set_id && Bytes(key.begin(), key.begin() + key_len) == original;
      // The DER import has set both values; clearing them makes the PEM import report the length
      // and the set again.
      key_len = key.size();
      found = 0;
      const bool via_pem =
          (secret ? VESK_SLHDSA_export_private_key_pem_ex(set_id, original.data(), original.size(),
                                                          pem.data(), &pem_len)
                  : VESK_SLHDSA_export_public_key_pem_ex(set_id, original.data(), original.size(), pem.data(),
                                                         &pem_len)) == 0 &&
          (secret ? VESK_SLHDSA_import_private_key_pem_ex(pem.data(), pem_len, key.data(), &key_len, &found)
                  : VESK_SLHDSA_import_public_key_pem_ex(pem.data(), pem_len, key.data(), &key_len,
                                                         &found)) == 0 &&
          found == set_id && Bytes(key.begin(), key.begin() + key_len) == original;
      return via_der && via_pem;
    };
    // The secret key goes second, so it is what the key buffer holds when it is wiped below.
    ok = check(round_trip(pk, false), "SLH-DSA public key DER and PEM round trips") &&
         check(round_trip(sk, true), "SLH-DSA private key DER and PEM round trips");
    VESK_SLHDSA_secure_zero(key.data(), key.size());
    return ok;
  }

  // Error strings and platform reports: constant answers, the same in every round and thread.
  bool queries() {
    Observed now;
    // Records the answer even when it is null or empty, so a bad answer shows up in the comparison
    // as well, and tells the caller whether it held any text.
    auto text = [&](const char *s) {
      now.texts.emplace_back(s == nullptr ? "(null)" : s);
      return s != nullptr && *s != '\0';
    };
    bool ok = true;
    for (int32_t code = 0; code >= -14; --code) {
      // ok stands last in the chain so that an earlier empty string does not keep the later codes
      // from being queried and recorded.
      ok = text(VESK_KEM_get_error_string(code)) && text(VESK_MLDSA_get_error_string(code)) &&
           text(VESK_SLHDSA_get_error_string(code)) && ok;
    }
    ok = text(VESK_KEM_get_platform()) && text(VESK_KEM_get_architecture()) &&
         text(VESK_KEM_get_features()) && text(VESK_MLDSA_get_platform()) &&
         text(VESK_MLDSA_get_features()) && text(VESK_SLHDSA_get_platform()) &&
         text(VESK_SLHDSA_get_architecture()) && text(VESK_SLHDSA_get_features()) &&
         text(VESK_KEM_get_version()) && text(VESK_MLDSA_get_version()) && text(VESK_SLHDSA_get_version()) &&
         ok;
    // The numeric answers are joined into one string, so the comparison of texts covers them too.
    now.texts.push_back(
        std::to_string(VESK_KEM_has_avx2()) + std::to_string(VESK_MLDSA_has_avx2()) +
        std::to_string(VESK_SLHDSA_has_avx2()) + " " + std::to_string(VESK_KEM_get_cpu_count()) + " " +
        std::to_string(VESK_SLHDSA_get_cache_line_size()) + std::to_string(VESK_KEM_is_platform_supported()));
    if (!check(ok, "an error string or report is empty")) {
      return false;
    }
    // The first round's answers are the reference for all later rounds. The main thread compares
    // these same records across threads, so together the two checks cover every round of every
    // thread.
    if (round_ == 0) {
      observed_ = now;
    }
    return check(now == observed_, "an error string or report changed between rounds");
  }

  std::string file(const char *family) const {
    // The thread number is in the name, for example kem-3.conf, so no two threads write the same
    // file. A thread does overwrite its own file every third round.
    return (dir_ / (std::string(family) + "-" + std::to_string(id_) + ".conf")).string();
  }

  // Saves a record of its own, loads it back, validates and applies it. The records keep every
  // set enabled, so that applying one never makes another thread's operation fail.
  bool configuration() {
    // Each round handles one family's record, in the order ML-KEM, ML-DSA, SLH-DSA, and starts
    // over after three.
    switch (round_ % 3) {
      case 0: {
        VESK_KEM_CONFIG *record = VESK_KEM_config_default();
        if (!check(record != nullptr, "VESK_KEM_config_default")) {
          return false;
        }
        const std::string path = file("kem");
        // It starts as null because the free below runs even when saving failed and nothing was
        // loaded.
        VESK_KEM_CONFIG *loaded = nullptr;
        // The steps build on each other: the file must exist before it is loaded, and the record
        // must be loaded before its fields are read. The && chain stops before a null record could
        // be dereferenced.
        const bool ok =
            check(VESK_KEM_config_save(record, path.c_str()) == 0, "VESK_KEM_config_save") &&
            check((loaded = VESK_KEM_config_load(path.c_str())) != nullptr, "VESK_KEM_config_load") &&
            check(loaded->enable_512 == record->enable_512 && loaded->enable_768 == record->enable_768 &&
                      loaded->enable_1024 == record->enable_1024 && loaded->use_avx2 == record->use_avx2,
                  "ML-KEM configuration round trip") &&
            check(VESK_KEM_config_validate(loaded) == 0, "VESK_KEM_config_validate") &&
            check(VESK_KEM_config_apply(loaded) == 0, "VESK_KEM_config_apply");
        VESK_KEM_config_free(loaded);
        VESK_KEM_config_free(record);
        return ok;
      }
      case 1: {
        VESK_MLDSA_CONFIG *record = VESK_MLDSA_config_default();
        if (!check(record != nullptr, "VESK_MLDSA_config_default")) {
          return false;
        }
        // Even threads store 0 and odd threads 1, so the round trip is tried with both values, and
        // different settings are applied while other threads sign.
        record->deterministic = id_ % 2;  // signing stays valid either way
        const std::string path = file("mldsa");
        VESK_MLDSA_CONFIG *loaded = nullptr;
        const bool ok =
            check(VESK_MLDSA_config_save(record, path.c_str()) == 0, "VESK_MLDSA_config_save") &&
            check((loaded = VESK_MLDSA_config_load(path.c_str())) != nullptr, "VESK_MLDSA_config_load") &&
            check(loaded->deterministic == record->deterministic && loaded->enable_44 == 1 &&
                      loaded->enable_65 == 1 && loaded->enable_87 == 1 &&
                      loaded->enable_context == record->enable_context,
                  "ML-DSA configuration round trip") &&
            check(VESK_MLDSA_config_validate(loaded) == 0, "VESK_MLDSA_config_validate") &&
            check(VESK_MLDSA_config_apply(loaded) == 0, "VESK_MLDSA_config_apply");
        VESK_MLDSA_config_free(loaded);
        VESK_MLDSA_config_free(record);
        return ok;
      }
      default: {
        VESK_SLHDSA_CONFIG *record = VESK_SLHDSA_config_default();
        if (!check(record != nullptr, "VESK_SLHDSA_config_default")) {
          return false;
        }
        const std::string log = "slhdsa-" + std::to_string(id_) + ".log";
        // Copies the terminating zero as well, which the comparison with loaded->log_file needs.
        // The longest name, slhdsa-15.log, takes 14 bytes with it.
        std::memcpy(record->log_file, log.c_str(), log.size() + 1);
        const std::string path = file("slhdsa");
        VESK_SLHDSA_CONFIG *loaded = nullptr;
        const bool ok =
            check(VESK_SLHDSA_config_save(record, path.c_str()) == 0, "VESK_SLHDSA_config_save") &&
            check((loaded = VESK_SLHDSA_config_load(path.c_str())) != nullptr, "VESK_SLHDSA_config_load") &&
            check(log == loaded->log_file && loaded->enable_sha2_128f == 1 && loaded->enable_shake_128f == 1,
                  "SLH-DSA configuration round trip") &&
            check(VESK_SLHDSA_config_validate(loaded) == 0, "VESK_SLHDSA_config_validate") &&
            check(VESK_SLHDSA_config_apply(loaded) == 0, "VESK_SLHDSA_config_apply");
        VESK_SLHDSA_config_free(loaded);
        VESK_SLHDSA_config_free(record);
        return ok;
      }
    }
  }

  // A signature with everything needed to verify it later except the message, which follows from
  // the thread number.
  struct Signed {
    int32_t set_id = 0;
    Bytes pk, sig;
  };
  // The current SLH-DSA key pair. The destructor wipes the secret key, so every copy clears its
  // own bytes when it goes, including the temporary that slhdsa() assigns from.
  struct KeyPair {
    int32_t set_id = 0;
    Bytes pk, sk;
    ~KeyPair() { VESK_SLHDSA_secure_zero(sk.data(), sk.size()); }
  };

  int id_;
  std::filesystem::path dir_;
  int round_ = 0;
  std::string failure_;
  Observed observed_;
  Signed slh_;
  KeyPair slh_key_;
};

TEST(Concurrency, SixteenThreadsUseEveryFamilyFromFirstUse) {
  // mkdtemp replaces the six X characters in place, so the string must be writable, and afterwards
  // it holds the real directory name.
  std::string pattern = (std::filesystem::temp_directory_path() / "vesk-concurrency-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;

  std::vector<Worker> workers;
  // Reserving keeps the vector from reallocating. A reallocation would destroy moved-from workers,
  // and their key pairs' destructor calls into the library, on this thread and before the common
  // start.
  workers.reserve(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    workers.emplace_back(i, dir);
  }
  // One slot per thread: each thread writes only its own element and the vector is never resized,
  // so no lock is needed.
  std::vector<std::string> failures(kThreads);
  // The count must equal the number of threads started, or the barrier would never open.
  std::barrier<> start(kThreads);
  {
    // The jthread destructors join at the end of this block, so everything below reads the
    // failures and the observed texts after the threads have finished.
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // i is captured by value because the loop variable changes while the thread runs; the
      // vectors and the barrier are shared by reference and outlive the threads.
      threads.emplace_back([&, i] { failures[i] = workers[i].run(start); });
    }
  }
  for (const std::string &f : failures) {
    EXPECT_EQ(f, "");
  }
  // Comparing each thread with thread 0 is enough, since equality with the same record makes them
  // all equal.
  for (int i = 1; i < kThreads; ++i) {
    EXPECT_TRUE(workers[i].observed() == workers[0].observed())
        << "thread " << i << " saw other error strings or reports";
  }

  // The overload with an error code does not throw, so a failed clean-up leaves the test result
  // alone.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// One prepared ML-DSA-65 private key, its prepared public key and one prepared ML-KEM-768
// decapsulation key, each used by sixteen threads at once: every deterministic signature, every
// encapsulation and decapsulation matches what one thread computed before, and every
// verification passes. The keys are read-only after preparation, so nothing may race.
TEST(Concurrency, SixteenThreadsShareOnePreparedKeyOfEachKind) {
  constexpr int kPreparedRounds = 12;
  Bytes dsa_pk(1952), dsa_sk(4032), kem_pk(1184), kem_sk(2400);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_65_keypair(dsa_pk.data(), dsa_sk.data()), 0);
  ASSERT_EQ(VESK_KEM_keypair_generate(3, kem_pk.data(), kem_sk.data()), 0);
  // Preparation happens once, on this thread, before any other thread exists.
  VESK_MLDSA_PREPARED *signer = VESK_MLDSA_prepare_private_key(3, dsa_sk.data(), dsa_sk.size(), nullptr);
  VESK_MLDSA_PREPARED *verifier = VESK_MLDSA_prepare_public_key(3, dsa_pk.data(), dsa_pk.size(), nullptr);
  VESK_KEM_PREPARED *decapsulator =
      VESK_KEM_prepare_decapsulation_key(3, kem_sk.data(), kem_sk.size(), nullptr);
  ASSERT_NE(signer, nullptr);
  ASSERT_NE(verifier, nullptr);
  ASSERT_NE(decapsulator, nullptr);

  // The expected outputs of each thread's inputs (message, rnd and coins drawn from its number).
  struct Expected {
    Bytes message, rnd, coins, sig, ct, ss;
  };
  // Filled completely before the threads start and only read afterwards, so sharing it needs no
  // lock.
  std::vector<Expected> expected(kThreads);
  for (int i = 0; i < kThreads; ++i) {
    Expected &x = expected[i];
    // Every input is a repeated byte unique to its thread and purpose. Thread 2 gets 0x02 for the
    // message, 0x42 for rnd and 0x82 for coins, so an output that leaked over from another thread
    // would not match.
    x.message = Bytes(64, static_cast<std::uint8_t>(i));
    x.rnd = Bytes(32, static_cast<std::uint8_t>(0x40 + i));
    x.coins = Bytes(32, static_cast<std::uint8_t>(0x80 + i));
    x.sig.resize(3309);
    x.ct.resize(1088);
    x.ss.resize(32);
    std::uint64_t siglen = x.sig.size();
    // Passing rnd fixes the signing randomness, which makes the signature repeatable byte for
    // byte. With fresh randomness the threads could only verify it, not compare it.
    ASSERT_EQ(VESK_MLDSA_prepared_sign(signer, x.sig.data(), &siglen, x.message.data(), 64, nullptr, 0,
                                       x.rnd.data()),
              0);
    // The coins take the place of random input in the same way, so ciphertext and secret can be
    // compared exactly.
    ASSERT_EQ(VESK_KEM_prepared_encapsulate_derand(decapsulator, x.ct.data(), x.ss.data(), x.coins.data()),
              0);
  }

  std::vector<std::string> failures(kThreads);
  std::barrier<> start(kThreads);
  {
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.emplace_back([&, i] {
        const Expected &x = expected[i];
        start.arrive_and_wait();
        for (int round = 0; round < kPreparedRounds; ++round) {
          // New zeroed buffers in each round mean that a call which wrote nothing cannot pass on
          // the previous round's result.
          Bytes sig(3309), ct(1088), ss(32), back(32);
          std::uint64_t siglen = sig.size();
          // The chain runs one operation after another and records only the first that goes wrong.
          // Verification is tried with the public key and with the private one, since a prepared
          // private key can verify as well.
          if (VESK_MLDSA_prepared_sign(signer, sig.data(), &siglen, x.message.data(), 64, nullptr, 0,
                                       x.rnd.data()) != 0 ||
              sig != x.sig) {
            failures[i] = "signature";
          } else if (VESK_MLDSA_prepared_verify(verifier, sig.data(), siglen, x.message.data(), 64, nullptr,
                                                0) != 0 ||
                     VESK_MLDSA_prepared_verify(signer, sig.data(), siglen, x.message.data(), 64, nullptr,
                                                0) != 0) {
            failures[i] = "verification";
          } else if (VESK_KEM_prepared_encapsulate_derand(decapsulator, ct.data(), ss.data(),
                                                          x.coins.data()) != 0 ||
                     ct != x.ct || ss != x.ss) {
            failures[i] = "encapsulation";
          } else if (VESK_KEM_prepared_decapsulate(decapsulator, back.data(), x.ct.data()) != 0 ||
                     back != x.ss) {
            failures[i] = "decapsulation";
          }
          // Ends this thread's rounds at the first failure, so the slot keeps that message and is
          // not overwritten.
          if (!failures[i].empty()) {
            break;
          }
        }
      });
    }
  }
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(failures[i], "") << "thread " << i;
  }
  // The keys are released only here, after the block above has joined every thread that used them.
  VESK_MLDSA_prepared_free(signer);
  VESK_MLDSA_prepared_free(verifier);
  VESK_KEM_prepared_free(decapsulator);
}

}  // namespace
