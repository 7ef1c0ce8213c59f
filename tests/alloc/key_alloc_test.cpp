// Allocation failure in each of the library's key import and export functions, DER and PEM, every
// private-key format: a refused allocation gives a nonzero status, or the call succeeds with the
// bytes an unhindered call gives. And in each key preparation, private (a locked-pool block, or a
// heap block under AddressSanitizer) and public (a heap block): a refusal gives the documented
// allocation status, and each preparation must reach a refusal.
#include <gtest/gtest.h>
#include <openssl/err.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/alloc/sweep.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/prepared.h"
#include "vesk/slhdsa.h"

namespace vesk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One library call writing into a buffer: run once unhindered for the expected output, then swept.
struct Call {
  // Labels the failure messages and the sweep. The format exports end theirs in " format N", and
  // the import names are built by cutting that tail out, so the wording matters.
  std::string name;
  // Writes into out (capacity out.size()), setting len to the length written.
  std::function<std::int32_t(Bytes &out, std::uint64_t &len)> call;
};

// Takes each call through two stages: one unhindered run that fixes the expected bytes, then a
// sweep given three lambdas. The first runs the call and tells whether it succeeded, the second
// compares a successful run's output with the expected bytes, and the third records the status of
// a failed one. The lambdas share out, len and status by reference, so each run overwrites what
// the last one left.
void sweep_calls(const std::vector<Call> &calls) {
  for (const Call &c : calls) {
    // Has to hold the largest output of any call here. The ML-DSA format imports need the most,
    // 12292 bytes, because they lay several results side by side.
    Bytes want(16384);
    std::uint64_t want_len = want.size();
    // A fatal assertion in a helper returns from the helper only: the calls after this one are not
    // swept, but the calling test goes on.
    ASSERT_EQ(c.call(want, want_len), 0) << c.name;
    // Cut to the reported length, so the comparison below covers the length as well as the bytes.
    want.resize(want_len);
    Bytes out;
    out.reserve(16384);  // no allocation of the test's own while armed
    std::uint64_t len = 0;
    std::set<std::int32_t> statuses;
    std::int32_t status = 0;
    sweep(c.name, {[&] {
                     // Stays within the reserved capacity, so it does not allocate. Zeroing also
                     // wipes the previous run's bytes, which could otherwise pass for output, and
                     // makes bytes a call leaves untouched equal to those of the zero-filled
                     // reference buffer.
                     out.assign(16384, 0);
                     // The length is both input and output, so the capacity must be restored
                     // before each run.
                     len = out.size();
                     status = c.call(out, len);
                     return status == 0;
                   },
                   [&] {
                     out.resize(len);
                     return out == want ? std::string() : "other output";
                   },
                   [&] {
                     statuses.insert(status);
                     // OpenSSL's error queue outlives the call that filled it; emptying it keeps a
                     // refused run's errors out of the next run.
                     ERR_clear_error();
                     return std::string();
                   }});
    std::string seen;
    for (const std::int32_t s : statuses) {
      seen += ' ';
      seen += std::to_string(s);
    }
    // A call that never failed leaves the set empty and prints nothing. The set keeps each
    // distinct status once, in ascending order.
    if (!seen.empty()) {
      std::printf("  %s: statuses of the refused runs:%s\n", c.name.c_str(), seen.c_str());
    }
  }
}

// PEM text as the imports take it (up to its zero byte).
std::string text(const Bytes &pem) { return std::string(pem.begin(), pem.end()).c_str(); }

// A call's output once, unhindered.
Bytes output_of(const Call &c) {
  Bytes out(16384);
  std::uint64_t len = out.size();
  if (c.call(out, len) != 0) {
    // An empty result still takes its place in the caller's list, so the later files keep the
    // index of their export.
    return {};
  }
  out.resize(len);
  return out;
}

// Exports one key in each form, then feeds those files to the imports. The position in exports is
// the link between the two halves: 0 and 1 are the public key as DER and PEM, 2 and 3 the private
// key, and from 4 on come DER and PEM pairs, one pair for each format. Inserting an export before
// position 4 would shift the fixed indices used by the imports.
TEST(KeyEncodingAlloc, MlKem) {
  const std::int32_t level = 3;
  // Sizes of ML-KEM-768: a 64-byte seed, an 1184-byte public key and a 2400-byte decapsulation
  // key. The constant seed gives the same key pair each time the test runs.
  Bytes seed(64, 0x3A), pk(1184), dk(2400);
  ASSERT_EQ(VESK_KEM_keypair_from_seed(level, pk.data(), dk.data(), seed.data()), 0);
  std::vector<Call> exports = {
      {"ML-KEM export_public_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_KEM_export_public_key_der(pk.data(), pk.size(), o.data(), &n);
       }},
      {"ML-KEM export_public_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_KEM_export_public_key_pem(pk.data(), pk.size(), reinterpret_cast<char *>(o.data()), &n);
       }},
      {"ML-KEM export_private_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_KEM_export_private_key_der(level, seed.data(), o.data(), &n);
       }},
      {"ML-KEM export_private_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_KEM_export_private_key_pem(level, seed.data(), reinterpret_cast<char *>(o.data()), &n);
       }},
  };
  for (const std::int32_t format :
       {VESK_KEM_KEY_FORMAT_BOTH, VESK_KEM_KEY_FORMAT_SEED, VESK_KEM_KEY_FORMAT_EXPANDED_KEY}) {
    const std::string f = " format " + std::to_string(format);
    // format is captured by value because the loop variable is gone by the time the call runs; the
    // keys and level outlive the calls, so a reference is enough for them.
    exports.push_back({"ML-KEM export_private_key_der_ex" + f, [&, format](Bytes &o, std::uint64_t &n) {
                         return VESK_KEM_export_private_key_der_ex(level, format, seed.data(), dk.data(),
                                                                   o.data(), &n);
                       }});
    exports.push_back({"ML-KEM export_private_key_pem_ex" + f, [&, format](Bytes &o, std::uint64_t &n) {
                         return VESK_KEM_export_private_key_pem_ex(level, format, seed.data(), dk.data(),
                                                                   reinterpret_cast<char *>(o.data()), &n);
                       }});
  }
  sweep_calls(exports);

  // The imports read the files the exports wrote.
  std::vector<Bytes> files;
  for (const Call &c : exports) {
    // Runs the export again with nothing refused, after its sweep has finished.
    files.push_back(output_of(c));
  }
  std::vector<std::string> texts;
  for (const Bytes &f : files) {
    // Converted for DER files too, so that one index serves both lists; only the odd, PEM entries
    // are read from texts.
    texts.push_back(text(f));
  }
  std::vector<Call> imports = {
      {"ML-KEM import_public_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_KEM_import_public_key_der(files[0].data(), files[0].size(), o.data(), &n);
       }},
      {"ML-KEM import_public_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_KEM_import_public_key_pem(texts[1].c_str(), o.data(), &n);
       }},
      // The seed-only imports: level and seed.
      {"ML-KEM import_private_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         std::int32_t lv = 0;
         // This import has no length parameter, so the lambda itself reports the 64 bytes of the
         // seed.
         n = 64;
         const std::int32_t s =
             VESK_KEM_import_private_key_der(files[2].data(), files[2].size(), &lv, o.data());
         // A success that reports the wrong level becomes -100, a status of the test's own, so the
         // unhindered run's assertion catches it. A failure's status passes through unchanged.
         return s == 0 && lv != level ? -100 : s;
       }},
      {"ML-KEM import_private_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         std::int32_t lv = 0;
         n = 64;
         const std::int32_t s = VESK_KEM_import_private_key_pem(texts[3].c_str(), &lv, o.data());
         return s == 0 && lv != level ? -100 : s;
       }},
  };
  // The _ex imports: dk, then the seed and the format found (all compared).
  for (std::size_t i = 4; i < files.size(); ++i) {
    // The pairs start at 4 with DER first: i = 4 is DER, i = 5 is PEM, and so on.
    const bool pem = (i - 4) % 2 == 1;
    imports.push_back({std::string("ML-KEM import_private_key_") + (pem ? "pem" : "der") + "_ex of" +
                           exports[i].name.substr(exports[i].name.find(" format")),
                       [&, i, pem](Bytes &o, std::uint64_t &n) {
                         std::int32_t lv = 0, format = 0;
                         // Passed in as the room for the key and read back as its length. The
                         // check below wants 2400 for each format, including the file written from
                         // the seed format.
                         std::uint64_t dk_len = 2400;
                         const std::int32_t s =
                             pem ? VESK_KEM_import_private_key_pem_ex(texts[i].c_str(), &lv, o.data(),
                                                                      &dk_len, o.data() + 2400, &format)
                                 : VESK_KEM_import_private_key_der_ex(files[i].data(), files[i].size(), &lv,
                                                                      o.data(), &dk_len, o.data() + 2400,
                                                                      &format);
                         // Packs all the results into the one compared buffer: the key at 0 to
                         // 2399, the seed at 2400 to 2463 and the format in byte 2464, which makes
                         // 2465 bytes. A wrong seed or format then shows up as different output.
                         o[2464] = static_cast<std::uint8_t>(format);
                         n = 2465;
                         return s == 0 && (lv != level || dk_len != 2400) ? -100 : s;
                       }});
  }
  sweep_calls(imports);
}

// Follows the ML-KEM test's plan with ML-DSA-65: four plain exports, then a DER and PEM pair for
// each of five formats, 14 files in all. The imports again find their input by its position in
// exports.
TEST(KeyEncodingAlloc, MlDsa) {
  Bytes seed(32, 0x71), pk(1952), sk(4032);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_65_keypair_internal(pk.data(), sk.data(), seed.data()), 0);
  Bytes both(seed.size() + sk.size());
  // The inner copy returns the position just after the seed, where the outer copy puts the private
  // key. The result is 32 + 4032 = 4064 bytes, seed first.
  std::copy(sk.begin(), sk.end(), std::copy(seed.begin(), seed.end(), both.begin()));
  // The PEM exports write char, while the shared buffer holds unsigned bytes; this only changes
  // the pointer's type.
  auto pem_out = [](Bytes &o) { return reinterpret_cast<char *>(o.data()); };
  std::vector<Call> exports = {
      {"ML-DSA export_public_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_export_public_key_der(pk.data(), pk.size(), o.data(), &n);
       }},
      {"ML-DSA export_public_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_export_public_key_pem(pk.data(), pk.size(), pem_out(o), &n);
       }},
      {"ML-DSA export_private_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_export_private_key_der(sk.data(), sk.size(), o.data(), &n);
       }},
      {"ML-DSA export_private_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_export_private_key_pem(sk.data(), sk.size(), pem_out(o), &n);
       }},
  };
  for (const std::int32_t format :
       {VESK_MLDSA_KEY_FORMAT_BOTH, VESK_MLDSA_KEY_FORMAT_EXPANDED, VESK_MLDSA_KEY_FORMAT_RAW,
        VESK_MLDSA_KEY_FORMAT_SEED, VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY}) {
    const std::string f = " format " + std::to_string(format);
    // The input is the seed followed by the private key whatever the format; only the last
    // argument changes from one pair to the next.
    exports.push_back({"ML-DSA export_private_key_der_format" + f, [&, format](Bytes &o, std::uint64_t &n) {
                         return VESK_MLDSA_export_private_key_der_format(both.data(), both.size(), o.data(),
                                                                         &n, format);
                       }});
    exports.push_back({"ML-DSA export_private_key_pem_format" + f, [&, format](Bytes &o, std::uint64_t &n) {
                         return VESK_MLDSA_export_private_key_pem_format(both.data(), both.size(), pem_out(o),
                                                                         &n, format);
                       }});
  }
  sweep_calls(exports);

  std::vector<Bytes> files;
  for (const Call &c : exports) {
    files.push_back(output_of(c));
  }
  std::vector<std::string> texts;
  for (const Bytes &f : files) {
    texts.push_back(text(f));
  }
  std::vector<Call> imports = {
      {"ML-DSA import_public_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_import_public_key_der(files[0].data(), files[0].size(), o.data(), &n);
       }},
      {"ML-DSA import_public_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_import_public_key_pem(texts[1].c_str(), o.data(), &n);
       }},
      {"ML-DSA import_private_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_import_private_key_der(files[2].data(), files[2].size(), o.data(), &n);
       }},
      {"ML-DSA import_private_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_MLDSA_import_private_key_pem(texts[3].c_str(), o.data(), &n);
       }},
  };
  // The _format imports: the private key, then the public key it reports.
  for (std::size_t i = 4; i < files.size(); ++i) {
    // The same numbering as in exports: even positions are DER, odd ones PEM.
    const bool pem = (i - 4) % 2 == 1;
    imports.push_back(
        {std::string("ML-DSA import_private_key_") + (pem ? "pem" : "der") + "_format of" +
             exports[i].name.substr(exports[i].name.find(" format")),
         [&, i, pem](Bytes &o, std::uint64_t &n) {
           // The buffer is split into 8192 bytes for the private key and 4096 for the public key,
           // so the public key starts at 8192 and the lengths at 8192 + 4096 = 12288. Both
           // variables carry the room in and the length out.
           std::uint64_t sk_len = 8192, pk_len = 4096;
           const std::int32_t s =
               pem ? VESK_MLDSA_import_private_key_pem_format(texts[i].c_str(), o.data(), &sk_len,
                                                              o.data() + 8192, &pk_len)
                   : VESK_MLDSA_import_private_key_der_format(files[i].data(), files[i].size(), o.data(),
                                                              &sk_len, o.data() + 8192, &pk_len);
           // Each length is stored as two bytes, high byte first, so that it is compared too: 4032
           // (0x0FC0) gives 0x0F and 0xC0. Two bytes are enough, since the room offered is at most
           // 8192.
           o[12288] = static_cast<std::uint8_t>(sk_len >> 8), o[12289] = static_cast<std::uint8_t>(sk_len);
           o[12290] = static_cast<std::uint8_t>(pk_len >> 8), o[12291] = static_cast<std::uint8_t>(pk_len);
           // Covers both key areas and the four length bytes. The unused tail of each area is
           // compared as well, which works because both buffers start out zeroed.
           n = 12292;
           return s;
         }});
  }
  sweep_calls(imports);
}

// Exports in two groups of four, first without and then with an explicit set id, and imports each
// file with the function of the same kind. Files 0 to 3 go to the plain imports and 4 to 7 to the
// _ex ones; in both groups even positions are DER and odd ones PEM.
TEST(KeyEncodingAlloc, SlhDsa) {
  VESK_SLHDSA *handle = VESK_SLHDSA_new("SLH-DSA-SHAKE-128f");
  ASSERT_NE(handle, nullptr);
  Bytes pk(32), sk(64);
  // No seed is passed in, so the test relies on no particular key. The pair is made once, before
  // the sweeps, and the exports and the expected outputs all use it.
  ASSERT_EQ(VESK_SLHDSA_keypair(handle, pk.data(), sk.data()), 0);
  // The exports and imports below work on the raw key bytes, so the handle is not needed any
  // longer.
  VESK_SLHDSA_free(handle);
  const std::int32_t set = 8;  // SLH-DSA-SHAKE-128f
  auto pem_out = [](Bytes &o) { return reinterpret_cast<char *>(o.data()); };
  const std::vector<Call> exports = {
      {"SLH-DSA export_public_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_public_key_der(pk.data(), pk.size(), o.data(), &n);
       }},
      {"SLH-DSA export_public_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_public_key_pem(pk.data(), pk.size(), pem_out(o), &n);
       }},
      {"SLH-DSA export_private_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_private_key_der(sk.data(), sk.size(), o.data(), &n);
       }},
      {"SLH-DSA export_private_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_private_key_pem(sk.data(), sk.size(), pem_out(o), &n);
       }},
      {"SLH-DSA export_public_key_der_ex",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_public_key_der_ex(set, pk.data(), pk.size(), o.data(), &n);
       }},
      {"SLH-DSA export_public_key_pem_ex",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_public_key_pem_ex(set, pk.data(), pk.size(), pem_out(o), &n);
       }},
      {"SLH-DSA export_private_key_der_ex",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_private_key_der_ex(set, sk.data(), sk.size(), o.data(), &n);
       }},
      {"SLH-DSA export_private_key_pem_ex",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_export_private_key_pem_ex(set, sk.data(), sk.size(), pem_out(o), &n);
       }},
  };
  sweep_calls(exports);

  std::vector<Bytes> files;
  for (const Call &c : exports) {
    files.push_back(output_of(c));
  }
  std::vector<std::string> texts;
  for (const Bytes &f : files) {
    texts.push_back(text(f));
  }
  // The _ex imports also report the set found.
  auto with_set = [](std::int32_t status, std::int32_t found) {
    // The lambda reads set without capturing it, which the language allows because set is a const
    // integer initialised with a constant. A value computed at run time would have to be captured.
    return status == 0 && found != set ? -100 : status;
  };
  const std::vector<Call> imports = {
      {"SLH-DSA import_public_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_import_public_key_der(files[0].data(), files[0].size(), o.data(), &n);
       }},
      {"SLH-DSA import_public_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         const std::string &t = texts[1];
         // These PEM imports take a length as well as the text; size() leaves out the closing zero
         // byte.
         return VESK_SLHDSA_import_public_key_pem(t.c_str(), t.size(), o.data(), &n);
       }},
      {"SLH-DSA import_private_key_der",
       [&](Bytes &o, std::uint64_t &n) {
         return VESK_SLHDSA_import_private_key_der(files[2].data(), files[2].size(), o.data(), &n);
       }},
      {"SLH-DSA import_private_key_pem",
       [&](Bytes &o, std::uint64_t &n) {
         const std::string &t = texts[3];
         return VESK_SLHDSA_import_private_key_pem(t.c_str(), t.size(), o.data(), &n);
       }},
      {"SLH-DSA import_public_key_der_ex",
       [&](Bytes &o, std::uint64_t &n) {
         std::int32_t found = 0;
         const std::int32_t s =
             VESK_SLHDSA_import_public_key_der_ex(files[4].data(), files[4].size(), o.data(), &n, &found);
         // The set id is not part of the compared bytes, so a wrong one is turned into a failing
         // status instead.
         return with_set(s, found);
       }},
      {"SLH-DSA import_public_key_pem_ex",
       [&](Bytes &o, std::uint64_t &n) {
         const std::string &t = texts[5];
         std::int32_t found = 0;
         const std::int32_t s =
             VESK_SLHDSA_import_public_key_pem_ex(t.c_str(), t.size(), o.data(), &n, &found);
         return with_set(s, found);
       }},
      {"SLH-DSA import_private_key_der_ex",
       [&](Bytes &o, std::uint64_t &n) {
         std::int32_t found = 0;
         const std::int32_t s =
             VESK_SLHDSA_import_private_key_der_ex(files[6].data(), files[6].size(), o.data(), &n, &found);
         return with_set(s, found);
       }},
      {"SLH-DSA import_private_key_pem_ex",
       [&](Bytes &o, std::uint64_t &n) {
         const std::string &t = texts[7];
         std::int32_t found = 0;
         const std::int32_t s =
             VESK_SLHDSA_import_private_key_pem_ex(t.c_str(), t.size(), o.data(), &n, &found);
         return with_set(s, found);
       }},
  };
  sweep_calls(imports);
}

// One preparation: prepare makes the key (status set), use checks it against the unhindered
// output, release frees it.
struct Preparation {
  std::string name;
  // The one status accepted when an allocation is refused; the ML-KEM and ML-DSA entries each name
  // their own library's constant.
  std::int32_t allocation_status;
  // Returns nullptr on failure. The sweep judges success by this pointer and checks the status
  // separately.
  std::function<void *(std::int32_t *status)> prepare;
  // Returns an empty vector when the key does not work, so a valid result must never be empty.
  std::function<Bytes(void *key)> use;
  std::function<void(void *key)> release;
};

// Sweeps only the preparation of a key, then proves that a key which survived the sweep still
// works like the reference one. The inputs are fixed (seeds, coins, signing randomness), so two
// good keys must give identical bytes. Unlike the encoding tests, it accepts a single failure
// status and demands that at least one refusal was met.
TEST(PreparedKeyAlloc, EveryPreparationReportsARefusedAllocation) {
  Bytes seed(64, 0x5C), kem_pk(1184), kem_sk(2400), ct(1088), ss(32), coins(32, 0x17);
  ASSERT_EQ(VESK_KEM_keypair_from_seed(3, kem_pk.data(), kem_sk.data(), seed.data()), 0);
  // Makes the ciphertext that the decapsulation entry opens; ss is needed only as an output of
  // this call.
  ASSERT_EQ(VESK_KEM_encaps_derand(&mlkem_768_kem, ct.data(), ss.data(), kem_pk.data(), coins.data()), 0);
  Bytes dsa_pk(1952), dsa_sk(4032), rnd(32, 0x29), message(64, 0x44);
  // The function takes a 32-byte seed, as in the ML-DSA test above, so only the first half of the
  // 64 bytes matters here.
  ASSERT_EQ(VESK_MLDSA_ML_DSA_65_keypair_internal(dsa_pk.data(), dsa_sk.data(), seed.data()), 0);
  const auto kem_free = [](void *k) { VESK_KEM_prepared_free(static_cast<VESK_KEM_PREPARED *>(k)); };
  const auto dsa_free = [](void *k) { VESK_MLDSA_prepared_free(static_cast<VESK_MLDSA_PREPARED *>(k)); };
  const std::vector<Preparation> preparations = {
      {"ML-KEM-768 decapsulation key", VESK_KEM_ERROR_RESOURCE,
       [&](std::int32_t *st) {
         return VESK_KEM_prepare_decapsulation_key(3, kem_sk.data(), kem_sk.size(), st);
       },
       [&](void *k) {
         Bytes out(32);
         if (VESK_KEM_prepared_decapsulate(static_cast<VESK_KEM_PREPARED *>(k), out.data(), ct.data()) != 0) {
           out.clear();
         }
         return out;
       },
       kem_free},
      {"ML-KEM-768 encapsulation key", VESK_KEM_ERROR_RESOURCE,
       [&](std::int32_t *st) {
         return VESK_KEM_prepare_encapsulation_key(3, kem_pk.data(), kem_pk.size(), st);
       },
       [&](void *k) {
         // The 1088-byte ciphertext is followed by the 32-byte shared secret, so one comparison
         // covers both. The fixed coins make the encapsulation repeatable.
         Bytes out(1088 + 32);
         if (VESK_KEM_prepared_encapsulate_derand(static_cast<VESK_KEM_PREPARED *>(k), out.data(),
                                                  out.data() + 1088, coins.data()) != 0) {
           out.clear();
         }
         return out;
       },
       kem_free},
      {"ML-DSA-65 private key", VESK_MLDSA_ERROR_ALLOCATION,
       [&](std::int32_t *st) { return VESK_MLDSA_prepare_private_key(3, dsa_sk.data(), dsa_sk.size(), st); },
       [&](void *k) {
         // 3309 bytes is the length of an ML-DSA-65 signature. Passing rnd fixes the signing
         // randomness, without which two correct signatures could differ.
         Bytes sig(3309);
         std::uint64_t len = sig.size();
         if (VESK_MLDSA_prepared_sign(static_cast<VESK_MLDSA_PREPARED *>(k), sig.data(), &len, message.data(),
                                      message.size(), nullptr, 0, rnd.data()) != 0) {
           sig.clear();
         }
         return sig;
       },
       dsa_free},
      {"ML-DSA-65 public key", VESK_MLDSA_ERROR_ALLOCATION,
       [&](std::int32_t *st) { return VESK_MLDSA_prepare_public_key(3, dsa_pk.data(), dsa_pk.size(), st); },
       [&](void *k) {
         Bytes sig(3309);
         std::uint64_t len = sig.size();
         // Verifying yields only yes or no, so this entry signs with a private key prepared on the
         // spot and checks the result under the public key being tested. One byte stands for yes
         // and an empty vector for a failure at either step.
         VESK_MLDSA_PREPARED *signer =
             VESK_MLDSA_prepare_private_key(3, dsa_sk.data(), dsa_sk.size(), nullptr);
         const bool signed_ok =
             signer != nullptr && VESK_MLDSA_prepared_sign(signer, sig.data(), &len, message.data(),
                                                           message.size(), nullptr, 0, rnd.data()) == 0;
         // The signature is already in sig, so the signer can go before the verification.
         VESK_MLDSA_prepared_free(signer);
         const bool verified =
             signed_ok && VESK_MLDSA_prepared_verify(static_cast<VESK_MLDSA_PREPARED *>(k), sig.data(), len,
                                                     message.data(), message.size(), nullptr, 0) == 0;
         return verified ? Bytes{1} : Bytes{};
       },
       dsa_free},
  };
  for (const Preparation &p : preparations) {
    std::int32_t status = 1;
    void *reference = p.prepare(&status);
    ASSERT_NE(reference, nullptr) << p.name;
    const Bytes want = p.use(reference);
    p.release(reference);
    // An empty reference would equal the empty result of a broken key, and the comparison in the
    // sweep would then prove nothing.
    ASSERT_FALSE(want.empty()) << p.name;
    // Declared outside the lambdas because the run that makes the key and the check that uses and
    // releases it are separate calls.
    void *key = nullptr;
    const SweepResult result = sweep(
        "prepare " + p.name, {[&] {
                                // Starts from a nonzero value, so a preparation that returned a
                                // key without writing a status would fail the status == 0 check.
                                status = 1;
                                key = p.prepare(&status);
                                return key != nullptr;
                              },
                              [&] {
                                const bool same = status == 0 && p.use(key) == want;
                                // Releases the key whether or not it matched, so successful runs
                                // do not pile up keys.
                                p.release(key);
                                return same ? std::string() : "another key, or a status other than 0";
                              },
                              [&] {
                                // There is nothing to release here: this case is reached with a
                                // null key.
                                return status == p.allocation_status
                                           ? std::string()
                                           : "status " + std::to_string(status) + " for a refused allocation";
                              }});
    // Without this, a preparation that never met a refused allocation would pass without its
    // failure path having been tested.
    EXPECT_GT(result.failed, 0) << p.name << ": no refused allocation reached the preparation";
  }
}

}  // namespace
}  // namespace vesk::test
