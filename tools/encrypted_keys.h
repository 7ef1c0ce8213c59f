// Encrypted PKCS#8 private keys (EncryptedPrivateKeyInfo, RFC 5958) around the library's
// PrivateKeyInfo DER, through OpenSSL's PKCS#8 encryption, and passphrases from the sources
// OpenSSL's command line names.
#pragma once

#include <cstdint>
#include <string>

#include "tools/files.h"

namespace tool {

// pass:TEXT, env:VAR, file:PATH or fd:N (the first line of the file or descriptor, without its
// line end). The passphrase goes to `pass`, which the caller wipes.
bool read_passphrase(const std::string &source, std::string &pass, std::string &error);

struct Encryption {
  std::string cipher = "aes-256-cbc";  // an AES-CBC cipher
  uint64_t iterations = 600000;        // PBKDF2 with HMAC-SHA-256
  bool scrypt = false;                 // scrypt (N=16384, r=8, p=1) in place of PBKDF2
};

// The PEM "ENCRYPTED PRIVATE KEY" text of a PrivateKeyInfo (PBES2 with a random 16-byte salt and
// a random IV).
bool encrypt_private_key(const SecretBytes &der, const std::string &pass, const Encryption &how,
                         std::string &pem, std::string &error);
// The PrivateKeyInfo DER inside a PEM "ENCRYPTED PRIVATE KEY" text, exactly as it was encrypted.
bool decrypt_private_key(const std::string &pem, const std::string &pass, SecretBytes &der,
                         std::string &error);

}  // namespace tool
