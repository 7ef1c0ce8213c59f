// Key pairs and key files of the tool, through the library's key encoders.
#pragma once

#include <memory>
#include <string>

#include "tools/algorithms.h"
#include "tools/files.h"
#include "vesk/prepared.h"

namespace tool {

struct PrivateKey {
  const Algorithm *algorithm = nullptr;
  SecretBytes secret_key;  // the family's secret-key bytes (ML-KEM: the expanded decapsulation key)
  SecretBytes seed;        // ML-KEM: d || z; ML-DSA: xi (empty when the file held no seed)
  Bytes public_key;        // stored in the file, or derived from its seed or its expanded key
};

// Prepared keys of the library (vesk/prepared.h), wiped and freed when they go out of scope.
struct PreparedMlDsaFree {
  void operator()(VESK_MLDSA_PREPARED *key) const { VESK_MLDSA_prepared_free(key); }
};
using PreparedMlDsa = std::unique_ptr<VESK_MLDSA_PREPARED, PreparedMlDsaFree>;
struct PreparedKemFree {
  void operator()(VESK_KEM_PREPARED *key) const { VESK_KEM_prepared_free(key); }
};
using PreparedKem = std::unique_ptr<VESK_KEM_PREPARED, PreparedKemFree>;

struct PublicKey {
  const Algorithm *algorithm = nullptr;
  Bytes key;
};

// Fresh key pair: ML-KEM and ML-DSA from a random seed (kept, so the private-key file can hold
// it), SLH-DSA through its key generation.
bool generate_key(const Algorithm &algorithm, PrivateKey &out, std::string &error);

// What an ML-KEM or ML-DSA private-key file holds: the seed choice of the key standards, the
// both choice (seed and expanded key) or the expandedKey choice. SLH-DSA has one form.
enum class KeyFormat { seed, both, expanded };
// "seed", "both" or "expanded"; false for anything else.
bool parse_key_format(const std::string &name, KeyFormat &out);

// PEM texts: PKCS#8 "PRIVATE KEY" in the given format (the ML-KEM and ML-DSA seed and both
// choices need the key's seed) and SubjectPublicKeyInfo "PUBLIC KEY".
bool private_key_pem(const PrivateKey &key, KeyFormat format, std::string &pem, std::string &error);
// The same PrivateKeyInfo as DER (for encryption).
bool private_key_der(const PrivateKey &key, KeyFormat format, SecretBytes &der, std::string &error);
bool public_key_pem(const Algorithm &algorithm, const Bytes &key, std::string &pem, std::string &error);

// Reads a private or public key file of any family, in every form the library reads; an
// encrypted PKCS#8 private key with the passphrase (null: refused, naming --passin). `error`
// names the file and the problem.
bool load_private_key(const std::string &path, const std::string *passphrase, PrivateKey &out,
                      std::string &error);
bool load_public_key(const std::string &path, PublicKey &out, std::string &error);

}  // namespace tool
