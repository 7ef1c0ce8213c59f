// The provider's key-file decoders (PrivateKeyInfo and SubjectPublicKeyInfo DER, one per
// algorithm, under the default private-key form settings) on arbitrary bytes. A key that decodes
// must encode again and decode to the same key.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "provider/provider.h"

using namespace vesk_provider;

namespace {

// Decoding, re-encoding and decoding again must give the same bytes and the same key.
void round_trip(ProvCtx *prov, const Alg *alg, const Key *key, bool priv) {
  const std::size_t len = priv ? encode_private_key(key, nullptr, nullptr, 0) : encode_spki(key, nullptr, 0);
  if (len == 0) {
    std::abort();  // every decoded key writes back
  }
  std::vector<std::uint8_t> der(len);
  if ((priv ? encode_private_key(key, nullptr, der.data(), der.size())
            : encode_spki(key, der.data(), der.size())) != len) {
    std::abort();
  }
  Key *again = priv ? decode_private_key(prov, alg, der.data(), der.size())
                    : decode_spki(prov, alg, der.data(), der.size());
  if (again == nullptr) {
    std::abort();
  }
  if (again->has_pub != key->has_pub ||
      (key->has_pub && std::memcmp(again->pub, key->pub, alg->pub_len) != 0)) {
    std::abort();
  }
  if (priv && std::memcmp(again->priv, key->priv, alg->priv_len) != 0) {
    std::abort();
  }
  key_free(again);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  vesk::fuzz::Input in{data, size};
  const unsigned which = in.byte();
  const Alg *alg = &kAlgs[(which & 0x7F) % 18];  // the 18 algorithms with key files
  const bool priv = (which & 0x80) != 0;
  // An exact-sized copy, so the address sanitizer sees any read past the input.
  std::vector<std::uint8_t> der(in.data, in.data + in.size);
  ProvCtx prov{nullptr, nullptr, {}};
  static const OSSL_DISPATCH kNoCore[] = {{0, nullptr}};
  read_form_settings(&prov, kNoCore);  // the defaults: no configuration to read
  Key *key = priv ? decode_private_key(&prov, alg, der.data(), der.size())
                  : decode_spki(&prov, alg, der.data(), der.size());
  if (key != nullptr) {
    round_trip(&prov, alg, key, priv);
    key_free(key);
  }
  return 0;
}
