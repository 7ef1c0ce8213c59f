// SLH-DSA verification of arbitrary signature bytes of any length, for every set, against a
// real public key (so that the checks go past the length test) or arbitrary key bytes.
#include <vesk/slhdsa.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace {

struct Keys {
  std::vector<std::uint8_t> pk;
  std::vector<std::uint8_t> sig;  // a valid signature of the empty message, to mutate from
};

const Keys &keys_for(int32_t set_id) {
  static Keys keys[13];
  Keys &k = keys[set_id];
  if (k.pk.empty()) {
    VESK_SLHDSA *handle = VESK_SLHDSA_new(slhdsa_get_algorithm_name(set_id));
    if (handle == nullptr) {
      std::abort();
    }
    k.pk.resize(slhdsa_get_public_key_bytes(set_id));
    std::vector<std::uint8_t> sk(slhdsa_get_secret_key_bytes(set_id));
    if (VESK_SLHDSA_keypair(handle, k.pk.data(), sk.data()) != 0) {
      std::abort();
    }
    k.sig.resize(slhdsa_get_signature_bytes(set_id));
    std::size_t sig_len = k.sig.size();
    if (VESK_SLHDSA_sign(handle, k.sig.data(), &sig_len, nullptr, 0, sk.data()) != 0) {
      std::abort();
    }
    VESK_SLHDSA_free(handle);
  }
  return k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  vesk::fuzz::Input in{data, size};
  const std::uint8_t sel = in.byte();
  const std::uint8_t mode = in.byte();
  const std::uint8_t ctx_len = in.byte();
  // The fast sets most of the time: the small sets verify slowly.
  const int32_t set_id = static_cast<int32_t>(sel % 12) + 1;
  const Keys &keys = keys_for(set_id);
  const std::size_t sig_bytes = keys.sig.size();

  std::vector<std::uint8_t> pk = keys.pk;
  if (mode & 1) {
    // Arbitrary key bytes taken from the input.
    for (std::size_t i = 0; i < pk.size(); ++i) {
      pk[i] = in.byte();
    }
  }
  // The signature: either the valid one with the input XORed over it (the input's length may
  // differ from the signature's), or the input bytes as they are.
  std::vector<std::uint8_t> sig;
  if (mode & 2) {
    sig.assign(keys.sig.begin(), keys.sig.end());
    for (std::size_t i = 0; i < in.size && i < sig.size(); ++i) {
      sig[i] ^= in.data[i];
    }
    if (mode & 4) {
      sig.resize(sig_bytes + (in.size % 3) - 1);
    }
  } else {
    sig.assign(in.data, in.data + in.size);
  }
  std::vector<std::uint8_t> ctx(ctx_len, 0x5A);
  const std::uint8_t *sig_ptr = sig.empty() ? nullptr : sig.data();
  VESK_SLHDSA *handle = VESK_SLHDSA_new(slhdsa_get_algorithm_name(set_id));
  if (handle == nullptr) {
    std::abort();
  }
  int32_t rc;
  if (mode & 8) {
    rc = VESK_SLHDSA_verify_with_ctx_str(handle, nullptr, 0, sig_ptr, sig.size(),
                                         ctx.empty() ? nullptr : ctx.data(), ctx.size(), pk.data());
  } else {
    rc = VESK_SLHDSA_verify(handle, nullptr, 0, sig_ptr, sig.size(), pk.data());
  }
  VESK_SLHDSA_free(handle);
  // Only the untouched signature under the real key and empty context may verify.
  const bool untouched = sig.size() == sig_bytes &&
                         std::memcmp(sig.data(), keys.sig.data(), sig_bytes) == 0 && pk == keys.pk &&
                         (!(mode & 8) || ctx_len == 0);
  if (rc == 0 && !untouched) {
    std::abort();
  }
  return 0;
}
