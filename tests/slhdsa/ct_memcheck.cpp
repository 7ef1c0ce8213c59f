// Constant-time check of SLH-DSA key generation and signing under valgrind's memcheck, for one
// SHA2 and one SHAKE set: the secret seeds SK.seed and SK.prf are marked undefined, so that
// memcheck reports every branch and every memory index that depends on them. No suppressions:
// the engine declassifies what follows from the public key or the signature where it is
// computed (PK.root; R, the message digest and the indices taken from it, the FORS public key
// and each tree root). Each set runs with the instruction-set variants allowed and with the
// portable code alone (valgrind hides the SHA extensions, so the first run takes the variants
// valgrind's processor has). Then each set runs key generation, signing and verification through
// the randomised public functions: the engine marks SK.seed and SK.prf secret where it draws them,
// and the signing front door its additional randomness; the program declassifies the signature
// before it verifies it. The program checks that it runs under memcheck and that the seeds reach
// the key and the signature, so that a silent run proves something.
#include "tests/support/ct_memcheck.h"

#include <vesk/slhdsa.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "common/impl.h"

namespace {

using vesk::test::declassify;
using vesk::test::secret;
using vesk::test::tainted;

int failures = 0;
void expect(bool ok, const char *set, bool portable, const char *what) {
  if (!ok) {
    std::printf("%s%s: %s\n", set, portable ? " (portable)" : "", what);
    ++failures;
  }
}

void run(const char *name, bool portable) {
  vesk::impl::ScopedSelection selection;
  if (portable) {
    selection.portable();
  }
  const int32_t set = slhdsa_get_parameter_set(name);
  VESK_SLHDSA *handle = VESK_SLHDSA_new(name);
  if (set == 0 || handle == nullptr) {
    expect(false, name, portable, "no handle");
    return;
  }
  const std::size_t n = slhdsa_get_public_key_bytes(set) / 2;
  std::vector<std::uint8_t> pk(2 * n), sk(4 * n), sig(slhdsa_get_signature_bytes(set));
  std::vector<std::uint8_t> sk_seed(n, 0x11), sk_prf(n, 0x22), pk_seed(n, 0x33), addrnd(n, 0x44);
  secret(sk_seed.data(), n);
  secret(sk_prf.data(), n);
  expect(VESK_SLHDSA_keypair_internal(handle, pk.data(), sk.data(), sk_seed.data(), sk_prf.data(),
                                      pk_seed.data()) == 0,
         name, portable, "key generation failed");
  // sk = SK.seed || SK.prf || PK.seed || PK.root
  expect(tainted(sk.data(), 2 * n), name, portable, "the seeds do not reach the private key");
  expect(!tainted(pk.data(), 2 * n), name, portable, "the public key is not public");

  const std::uint8_t message[] = "a message", context[] = "a context";
  std::size_t sig_len = sig.size();
  expect(VESK_SLHDSA_sign_ex(handle, sig.data(), &sig_len, message, sizeof message, context, sizeof context,
                             addrnd.data(), sk.data()) == 0,
         name, portable, "signing failed");
  declassify(&sig_len, sizeof sig_len);
  expect(sig_len == sig.size(), name, portable, "wrong signature length");
  // The FORS secret values are revealed in the signature, so SK.seed reaches it after R.
  expect(!tainted(sig.data(), n), name, portable, "R is not declassified");
  expect(tainted(sig.data() + n, sig.size() - n), name, portable, "SK.seed does not reach the signature");
  VESK_SLHDSA_free(handle);
}

void run_random(const char *name) {
  VESK_SLHDSA *handle = VESK_SLHDSA_new(name);
  if (handle == nullptr) {
    expect(false, name, false, "no handle");
    return;
  }
  const int32_t set = slhdsa_get_parameter_set(name);
  const std::size_t n = slhdsa_get_public_key_bytes(set) / 2;
  std::vector<std::uint8_t> pk(2 * n), sk(4 * n), sig(slhdsa_get_signature_bytes(set));
  expect(VESK_SLHDSA_keypair(handle, pk.data(), sk.data()) == 0, name, false, "random key generation failed");
  expect(tainted(sk.data(), 2 * n), name, false, "the drawn seeds do not reach the private key");
  expect(!tainted(pk.data(), 2 * n), name, false, "the random public key is not public");
  const std::uint8_t message[] = "a message";
  std::size_t sig_len = sig.size();
  expect(VESK_SLHDSA_sign(handle, sig.data(), &sig_len, message, sizeof message, sk.data()) == 0, name, false,
         "random signing failed");
  declassify(&sig_len, sizeof sig_len);
  expect(sig_len == sig.size() && tainted(sig.data() + n, sig.size() - n), name, false,
         "SK.seed does not reach the random signature");
  declassify(sig.data(), sig.size());
  expect(VESK_SLHDSA_verify(handle, message, sizeof message, sig.data(), sig_len, pk.data()) == 0, name,
         false, "the random signature does not verify");
  VESK_SLHDSA_free(handle);
}

}  // namespace

int main() {
  if (!RUNNING_ON_VALGRIND) {
    std::printf("must run under valgrind --tool=memcheck\n");
    return 1;
  }
  for (const char *name : {"SLH-DSA-SHA2-128f", "SLH-DSA-SHAKE-128f"}) {
    for (bool portable : {false, true}) {
      run(name, portable);
    }
    run_random(name);
  }
  return failures == 0 ? 0 : 1;
}
