#include "tools/keys.h"

#include <cstring>
#include <utility>

#include "tools/encrypted_keys.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace tool {

namespace {

constexpr size_t kPemCapacity = 16384;  // larger than the biggest key file the library writes
constexpr size_t kKeyCapacity = 8192;   // larger than any raw key of the three families

int32_t mldsa_keypair_from_seed(int32_t level, uint8_t *pk, uint8_t *sk, const uint8_t *seed) {
  switch (level) {
    case 2:
      return VESK_MLDSA_ML_DSA_44_keypair_internal(pk, sk, seed);
    case 3:
      return VESK_MLDSA_ML_DSA_65_keypair_internal(pk, sk, seed);
    case 5:
      return VESK_MLDSA_ML_DSA_87_keypair_internal(pk, sk, seed);
    default:
      return VESK_MLDSA_ERROR_INVALID_ARGUMENT;
  }
}

const Algorithm *mldsa_by_secret_key_size(uint64_t size) {
  for (const Algorithm &a : all_algorithms()) {
    if (a.family == Family::MlDsa && a.secret_key == size) {
      return &a;
    }
  }
  return nullptr;
}

const Algorithm *kem_by_public_key_size(uint64_t size) {
  for (const Algorithm &a : all_algorithms()) {
    if (a.family == Family::MlKem && a.public_key == size) {
      return &a;
    }
  }
  return nullptr;
}

const Algorithm *mldsa_by_public_key_size(uint64_t size) {
  for (const Algorithm &a : all_algorithms()) {
    if (a.family == Family::MlDsa && a.public_key == size) {
      return &a;
    }
  }
  return nullptr;
}

bool kem_keys_from_seed(PrivateKey &key, std::string &error) {
  const Algorithm &a = *key.algorithm;
  key.public_key.assign(a.public_key, 0);
  key.secret_key.resize(a.secret_key);
  if (VESK_KEM_keypair_from_seed(a.id, key.public_key.data(), key.secret_key.data(), key.seed.data()) != 0) {
    error = "ML-KEM key generation failed";
    return false;
  }
  return true;
}

}  // namespace

bool generate_key(const Algorithm &a, PrivateKey &out, std::string &error) {
  out.algorithm = &a;
  switch (a.family) {
    case Family::MlKem:
      out.seed.resize(64);
      if (VESK_KEM_randombytes(out.seed.data(), out.seed.size()) != 0) {
        error = "random number generation failed";
        return false;
      }
      return kem_keys_from_seed(out, error);
    case Family::MlDsa:
      out.seed.resize(32);
      out.public_key.assign(a.public_key, 0);
      out.secret_key.resize(a.secret_key);
      if (VESK_MLDSA_randombytes(out.seed.data(), out.seed.size()) != 0 ||
          mldsa_keypair_from_seed(a.id, out.public_key.data(), out.secret_key.data(), out.seed.data()) != 0) {
        error = "ML-DSA key generation failed";
        return false;
      }
      return true;
    case Family::SlhDsa: {
      VESK_SLHDSA *handle = VESK_SLHDSA_new(a.name.c_str());
      if (handle == nullptr) {
        error = "cannot create an SLH-DSA handle";
        return false;
      }
      out.public_key.assign(a.public_key, 0);
      out.secret_key.resize(a.secret_key);
      const int32_t status = VESK_SLHDSA_keypair(handle, out.public_key.data(), out.secret_key.data());
      VESK_SLHDSA_free(handle);
      if (status != 0) {
        error = std::string("SLH-DSA key generation failed: ") + VESK_SLHDSA_get_error_string(status);
        return false;
      }
      return true;
    }
  }
  return false;
}

bool parse_key_format(const std::string &name, KeyFormat &out) {
  static const std::pair<const char *, KeyFormat> kNames[] = {
      {"seed", KeyFormat::seed}, {"both", KeyFormat::both}, {"expanded", KeyFormat::expanded}};
  for (const auto &[text, format] : kNames) {
    if (name == text) {
      out = format;
      return true;
    }
  }
  return false;
}

namespace {

// The PKCS#8 file of a private key in the given format, as PEM text (a string terminated by a zero
// byte) or DER, into out (len: capacity in, length out). The library's status.
int32_t export_private_key(const PrivateKey &key, KeyFormat format, bool pem, uint8_t *out, uint64_t *len) {
  const Algorithm &a = *key.algorithm;
  char *text = reinterpret_cast<char *>(out);
  switch (a.family) {
    case Family::MlKem: {
      const int32_t kem_format = format == KeyFormat::seed   ? VESK_KEM_KEY_FORMAT_SEED
                                 : format == KeyFormat::both ? VESK_KEM_KEY_FORMAT_BOTH
                                                             : VESK_KEM_KEY_FORMAT_EXPANDED_KEY;
      const uint8_t *seed = key.seed.size() == 0 ? nullptr : key.seed.data();
      return pem ? VESK_KEM_export_private_key_pem_ex(a.id, kem_format, seed, key.secret_key.data(), text,
                                                      len)
                 : VESK_KEM_export_private_key_der_ex(a.id, kem_format, seed, key.secret_key.data(), out,
                                                      len);
    }
    case Family::MlDsa: {
      if (format == KeyFormat::expanded) {
        return pem ? VESK_MLDSA_export_private_key_pem_format(key.secret_key.data(), key.secret_key.size(),
                                                              text, len, VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY)
                   : VESK_MLDSA_export_private_key_der_format(key.secret_key.data(), key.secret_key.size(),
                                                              out, len, VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY);
      }
      // The seed and both choices take the seed-and-expanded form: xi, then the expanded key.
      SecretBytes both(32 + key.secret_key.size());
      std::memcpy(both.data(), key.seed.data(), 32);
      std::memcpy(both.data() + 32, key.secret_key.data(), key.secret_key.size());
      const int32_t choice =
          format == KeyFormat::seed ? VESK_MLDSA_KEY_FORMAT_SEED : VESK_MLDSA_KEY_FORMAT_BOTH;
      return pem ? VESK_MLDSA_export_private_key_pem_format(both.data(), both.size(), text, len, choice)
                 : VESK_MLDSA_export_private_key_der_format(both.data(), both.size(), out, len, choice);
    }
    case Family::SlhDsa:
      return pem ? VESK_SLHDSA_export_private_key_pem_ex(a.id, key.secret_key.data(), key.secret_key.size(),
                                                         text, len)
                 : VESK_SLHDSA_export_private_key_der_ex(a.id, key.secret_key.data(), key.secret_key.size(),
                                                         out, len);
  }
  return -1;
}

bool check_private_key_format(const PrivateKey &key, KeyFormat format, std::string &error) {
  const Algorithm &a = *key.algorithm;
  if (a.family != Family::SlhDsa && format != KeyFormat::expanded && key.seed.size() == 0) {
    error = "the " + a.name + " key has no seed to store";
    return false;
  }
  return true;
}

}  // namespace

bool private_key_pem(const PrivateKey &key, KeyFormat format, std::string &pem, std::string &error) {
  if (!check_private_key_format(key, format, error)) {
    return false;
  }
  std::string text(kPemCapacity, '\0');
  uint64_t len = text.size();
  const int32_t status =
      export_private_key(key, format, true, reinterpret_cast<uint8_t *>(text.data()), &len);
  if (status != 0) {
    wipe_string(text);
    error = "cannot encode the private key (status " + std::to_string(status) + ")";
    return false;
  }
  text.resize(std::strlen(text.c_str()));
  wipe_string(pem);
  pem = std::move(text);
  return true;
}

bool private_key_der(const PrivateKey &key, KeyFormat format, SecretBytes &der, std::string &error) {
  if (!check_private_key_format(key, format, error)) {
    return false;
  }
  SecretBytes buffer(kPemCapacity);
  uint64_t len = buffer.size();
  const int32_t status = export_private_key(key, format, false, buffer.data(), &len);
  if (status != 0) {
    error = "cannot encode the private key (status " + std::to_string(status) + ")";
    return false;
  }
  der.resize(len);
  std::memcpy(der.data(), buffer.data(), len);
  return true;
}

bool public_key_pem(const Algorithm &a, const Bytes &key, std::string &pem, std::string &error) {
  std::string text(kPemCapacity, '\0');
  uint64_t len = text.size();
  int32_t status = 0;
  switch (a.family) {
    case Family::MlKem:
      status = VESK_KEM_export_public_key_pem(key.data(), key.size(), text.data(), &len);
      break;
    case Family::MlDsa:
      status = VESK_MLDSA_export_public_key_pem(key.data(), key.size(), text.data(), &len);
      break;
    case Family::SlhDsa:
      status = VESK_SLHDSA_export_public_key_pem_ex(a.id, key.data(), key.size(), text.data(), &len);
      break;
  }
  if (status != 0) {
    error = "cannot encode the public key (status " + std::to_string(status) + ")";
    return false;
  }
  text.resize(std::strlen(text.c_str()));
  pem = std::move(text);
  return true;
}

namespace {

// A private-key file as the library's imports take it: PEM text, or the DER of a decrypted
// EncryptedPrivateKeyInfo.
struct KeyFile {
  const std::string *pem;  // null for DER
  const SecretBytes *der;
};

int32_t kem_import(const KeyFile &f, int32_t *level, uint8_t *dk, uint64_t *dk_len, uint8_t *seed,
                   int32_t *format) {
  return f.pem != nullptr
             ? VESK_KEM_import_private_key_pem_ex(f.pem->c_str(), level, dk, dk_len, seed, format)
             : VESK_KEM_import_private_key_der_ex(f.der->data(), f.der->size(), level, dk, dk_len, seed,
                                                  format);
}

int32_t mldsa_import(const KeyFile &f, uint8_t *sk, uint64_t *sk_len, uint8_t *pk, uint64_t *pk_len) {
  return f.pem != nullptr
             ? VESK_MLDSA_import_private_key_pem_format(f.pem->c_str(), sk, sk_len, pk, pk_len)
             : VESK_MLDSA_import_private_key_der_format(f.der->data(), f.der->size(), sk, sk_len, pk, pk_len);
}

int32_t slhdsa_import(const KeyFile &f, uint8_t *sk, uint64_t *sk_len, int32_t *set_id) {
  return f.pem != nullptr
             ? VESK_SLHDSA_import_private_key_pem_ex(f.pem->c_str(), f.pem->size(), sk, sk_len, set_id)
             : VESK_SLHDSA_import_private_key_der_ex(f.der->data(), f.der->size(), sk, sk_len, set_id);
}

bool parse_private_key(const std::string &path, const KeyFile &file, PrivateKey &out, std::string &error) {
  // ML-KEM: the seed, expandedKey or both choice. The encapsulation key is part of dk
  // (dk_PKE || ek || H(ek) || z, FIPS 203), so the public key is always at hand.
  {
    int32_t level = 0, format = 0;
    SecretBytes dk(kKeyCapacity), seed(64);
    uint64_t dk_len = dk.size();
    if (kem_import(file, &level, dk.data(), &dk_len, seed.data(), &format) == 0) {
      out.algorithm = find_kem(level);
      if (out.algorithm == nullptr || dk_len != out.algorithm->secret_key) {
        error = path + ": unknown ML-KEM parameter set";
        return false;
      }
      out.secret_key.resize(dk_len);
      std::memcpy(out.secret_key.data(), dk.data(), dk_len);
      if (format != VESK_KEM_KEY_FORMAT_EXPANDED_KEY) {
        out.seed = std::move(seed);
      }
      const std::size_t ek_offset = out.algorithm->secret_key - out.algorithm->public_key - 64;
      out.public_key.assign(dk.data() + ek_offset, dk.data() + ek_offset + out.algorithm->public_key);
      return true;
    }
  }
  // ML-DSA: any of the library's forms; the public key comes back with every one of them
  // (stored, rebuilt from the seed, or derived from the expanded key alone).
  {
    SecretBytes sk(kKeyCapacity);
    Bytes pk(kKeyCapacity);
    uint64_t sk_len = sk.size(), pk_len = pk.size();
    if (mldsa_import(file, sk.data(), &sk_len, pk.data(), &pk_len) == 0) {
      out.algorithm = mldsa_by_secret_key_size(sk_len);
      if (out.algorithm == nullptr) {
        error = path + ": unexpected ML-DSA private-key length";
        return false;
      }
      out.secret_key.resize(sk_len);
      std::memcpy(out.secret_key.data(), sk.data(), sk_len);
      pk.resize(pk_len);
      out.public_key = std::move(pk);
      return true;
    }
  }
  // SLH-DSA: the set comes from the OID.
  {
    SecretBytes sk(kKeyCapacity);
    uint64_t sk_len = sk.size();
    int32_t set_id = 0;
    if (slhdsa_import(file, sk.data(), &sk_len, &set_id) == 0) {
      out.algorithm = find_slhdsa(set_id);
      if (out.algorithm == nullptr || sk_len != out.algorithm->secret_key) {
        error = path + ": inconsistent SLH-DSA private key";
        return false;
      }
      out.secret_key.resize(sk_len);
      std::memcpy(out.secret_key.data(), sk.data(), sk_len);
      // FIPS 205 keeps PK.seed || PK.root as the second half of the secret key.
      out.public_key.assign(sk.data() + sk_len / 2, sk.data() + sk_len);
      return true;
    }
  }
  error = path + ": corrupt or unsupported private key";
  return false;
}

}  // namespace

bool load_private_key(const std::string &path, const std::string *passphrase, PrivateKey &out,
                      std::string &error) {
  std::string text;
  if (!read_text_file(path, text, error)) {
    return false;
  }
  struct TextWipe {
    std::string &s;
    ~TextWipe() { wipe_string(s); }
  } wipe_text{text};

  if (text.find("-----BEGIN ENCRYPTED PRIVATE KEY-----") != std::string::npos) {
    if (passphrase == nullptr) {
      error = path + ": an encrypted private key (give its passphrase with --passin)";
      return false;
    }
    SecretBytes der;
    if (!decrypt_private_key(text, *passphrase, der, error)) {
      error = path + ": " + error;
      return false;
    }
    return parse_private_key(path, KeyFile{nullptr, &der}, out, error);
  }
  if (text.find("-----BEGIN PRIVATE KEY-----") == std::string::npos) {
    error = path + (text.find("-----BEGIN PUBLIC KEY-----") != std::string::npos
                        ? ": holds a public key, not a private key"
                        : ": not a PEM private key (no PRIVATE KEY armour)");
    return false;
  }
  return parse_private_key(path, KeyFile{&text, nullptr}, out, error);
}

bool load_public_key(const std::string &path, PublicKey &out, std::string &error) {
  std::string text;
  if (!read_text_file(path, text, error)) {
    return false;
  }
  if (text.find("-----BEGIN PUBLIC KEY-----") == std::string::npos) {
    error = path + (text.find("-----BEGIN PRIVATE KEY-----") != std::string::npos
                        ? ": holds a private key where a public key is expected"
                        : ": not a PEM public key (no PUBLIC KEY armour)");
    return false;
  }
  Bytes key(kKeyCapacity);
  uint64_t len = key.size();
  if (VESK_KEM_import_public_key_pem(text.c_str(), key.data(), &len) == 0) {
    out.algorithm = kem_by_public_key_size(len);
  } else if (len = key.size(); VESK_MLDSA_import_public_key_pem(text.c_str(), key.data(), &len) == 0) {
    out.algorithm = mldsa_by_public_key_size(len);
  } else {
    int32_t set_id = 0;
    len = key.size();
    if (VESK_SLHDSA_import_public_key_pem_ex(text.c_str(), text.size(), key.data(), &len, &set_id) == 0) {
      out.algorithm = find_slhdsa(set_id);
    }
  }
  if (out.algorithm == nullptr) {
    error = path + ": corrupt or unsupported public key";
    return false;
  }
  key.resize(len);
  out.key = std::move(key);
  return true;
}

}  // namespace tool
