/*
 * Obtains passphrases and converts private keys between DER and passphrase-encrypted PEM through
 * OpenSSL. The string filled by read_passphrase feeds encrypt_private_key or decrypt_private_key,
 * and the caller has to wipe it afterwards. Encryption uses PBES2 with AES in CBC mode and stores
 * its parameters in the output, so decryption needs nothing but the text and the passphrase. The
 * functions return false with `error` set on failure.
 */
#include "tools/encrypted_keys.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace tool {

namespace {

constexpr int kSaltBytes = 16;
// scrypt as OpenSSL's own -scrypt option sets it: 16 MiB of memory, within the 32 MiB that
// OpenSSL allows a decryption by default.
constexpr uint64_t kScryptN = 16384, kScryptR = 8, kScryptP = 1;
constexpr std::size_t kMaxPassphrase = 4096;

// The first line of what a descriptor holds (at most kMaxPassphrase bytes), read a byte at a
// time so that nothing past the line is consumed.
bool first_line(int fd, std::string &pass) {
  char c;
  for (;;) {
    const ssize_t n = read(fd, &c, 1);
    // A signal can interrupt the read before a byte arrives; that is not an error, so the read is
    // repeated.
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return false;
    }
    // The end of input is tested first because c holds no new byte then. A last line without a
    // newline is accepted, and empty input gives an empty passphrase.
    if (n == 0 || c == '\n') {
      break;
    }
    // Checked before the byte is added: 4096 bytes and a newline pass, while a 4097th byte fails
    // instead of being cut off.
    if (pass.size() == kMaxPassphrase) {
      return false;
    }
    pass += c;
  }
  // Drops one carriage return, so a file with Windows line ends gives the same passphrase.
  if (!pass.empty() && pass.back() == '\r') {
    pass.pop_back();
  }
  return true;
}

}  // namespace

bool read_passphrase(const std::string &source, std::string &pass, std::string &error) {
  wipe_string(pass);
  pass.reserve(kMaxPassphrase);  // no reallocation leaves a copy behind
  // Only the first colon separates, so "pass:a:b" gives the passphrase "a:b".
  const std::size_t colon = source.find(':');
  const std::string kind = colon == std::string::npos ? source : source.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : source.substr(colon + 1);
  if (colon != std::string::npos && kind == "pass") {
    pass.append(rest);
    return true;
  }
  if (colon != std::string::npos && kind == "env") {
    const char *value = std::getenv(rest.c_str());
    if (value == nullptr) {
      error = "passphrase: the environment variable '" + rest + "' is not set";
      return false;
    }
    pass.append(value);
    return true;
  }
  if (colon != std::string::npos && (kind == "file" || kind == "fd")) {
    int fd = -1;
    if (kind == "file") {
      fd = open(rest.c_str(), O_RDONLY | O_CLOEXEC);
    } else {
      char *end = nullptr;
      const long n = std::strtol(rest.c_str(), &end, 10);
      // An empty number, trailing characters or a value outside 0 to INT_MAX leave fd at -1, which
      // is reported below like a file that cannot be opened.
      if (!rest.empty() && *end == '\0' && n >= 0 && n <= INT_MAX) {
        fd = static_cast<int>(n);
      }
    }
    if (fd < 0) {
      error = "passphrase: cannot open '" + source + "'";
      return false;
    }
    const bool ok = first_line(fd, pass);
    // A descriptor given by number belongs to whoever opened it and stays open, so a later read
    // can go on with its next line.
    if (kind == "file") {
      close(fd);
    }
    if (!ok) {
      // A failed read may have left part of the line in pass.
      wipe_string(pass);
      error = "passphrase: cannot read '" + source + "'";
    }
    return ok;
  }
  error = "passphrase source '" + source + "' is not pass:, env:, file: or fd:";
  return false;
}

bool encrypt_private_key(const SecretBytes &der, const std::string &pass, const Encryption &how,
                         std::string &pem, std::string &error) {
  EVP_CIPHER *cipher = EVP_CIPHER_fetch(nullptr, how.cipher.c_str(), nullptr);
  // The null test must come first, as the mode is read from the cipher. EVP_CIPHER_free accepts
  // null, so one branch serves an unknown name and a wrong kind of cipher.
  if (cipher == nullptr || EVP_CIPHER_get_mode(cipher) != EVP_CIPH_CBC_MODE ||
      strncasecmp(how.cipher.c_str(), "aes-", 4) != 0) {
    EVP_CIPHER_free(cipher);
    error = "--cipher: '" + how.cipher + "' is not an AES-CBC cipher (aes-128-cbc, aes-192-cbc, aes-256-cbc)";
    return false;
  }
  // With null for salt and IV, OpenSSL draws random ones, so encrypting the same key twice gives
  // different text. The iteration count is used by the PBKDF2 branch only.
  X509_ALGOR *pbe =
      how.scrypt ? PKCS5_pbe2_set_scrypt(cipher, nullptr, kSaltBytes, nullptr, kScryptN, kScryptR, kScryptP)
                 : PKCS5_pbe2_set_iv(cipher, static_cast<int>(how.iterations), nullptr, kSaltBytes, nullptr,
                                     NID_hmacWithSHA256);
  EVP_CIPHER_free(cipher);
  const unsigned char *p = der.data();
  // The parsed copy of the key is cleared when the structure is freed.
  PKCS8_PRIV_KEY_INFO *p8 = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size()));
  X509_SIG *sig = nullptr;
  if (pbe != nullptr && p8 != nullptr) {
    sig = PKCS8_set0_pbe(pass.data(), static_cast<int>(pass.size()), p8, pbe);
  }
  // On success sig has taken over pbe and frees it later; only without sig does it still belong to
  // this function.
  if (sig == nullptr) {
    X509_ALGOR_free(pbe);
  }
  PKCS8_PRIV_KEY_INFO_free(p8);
  BIO *out = BIO_new(BIO_s_mem());
  const bool ok = sig != nullptr && out != nullptr && PEM_write_bio_PKCS8(out, sig) == 1;
  X509_SIG_free(sig);
  // text will point into the BIO's own memory, so it has to be copied into pem before BIO_free.
  char *text = nullptr;
  const long len = ok ? BIO_get_mem_data(out, &text) : 0;
  if (ok && len > 0) {
    pem.assign(text, static_cast<std::size_t>(len));
  }
  BIO_free(out);
  if (!ok || len <= 0) {
    error = "cannot encrypt the private key";
    return false;
  }
  return true;
}

bool decrypt_private_key(const std::string &pem, const std::string &pass, SecretBytes &der,
                         std::string &error) {
  BIO *in = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509_SIG *sig = in == nullptr ? nullptr : PEM_read_bio_PKCS8(in, nullptr, nullptr, nullptr);
  BIO_free(in);
  if (sig == nullptr) {
    error = "not a PEM encrypted private key";
    return false;
  }
  const X509_ALGOR *alg = nullptr;
  const ASN1_OCTET_STRING *data = nullptr;
  // alg and data are borrowed from sig, which must therefore live until decryption is done.
  X509_SIG_get0(sig, &alg, &data);
  unsigned char *plain = nullptr;
  int plain_len = 0;
  // The decrypted bytes themselves, not OpenSSL's re-encoding of them: the library's strict
  // reader judges the PrivateKeyInfo as it was written.
  PKCS12_pbe_crypt_ex(alg, pass.data(), static_cast<int>(pass.size()), ASN1_STRING_get0_data(data),
                      ASN1_STRING_length(data), &plain, &plain_len, 0, nullptr, nullptr);
  X509_SIG_free(sig);
  // Failure is recognised by the missing output. A wrong passphrase usually shows as bad CBC
  // padding but can match by chance, so the caller must still parse der before treating it as a
  // key.
  if (plain == nullptr || plain_len <= 0) {
    OPENSSL_clear_free(plain, plain_len > 0 ? static_cast<std::size_t>(plain_len) : 0);
    error = "cannot decrypt the private key (wrong passphrase?)";
    return false;
  }
  der.resize(static_cast<std::size_t>(plain_len));
  std::memcpy(der.data(), plain, der.size());
  // Clears OpenSSL's plaintext buffer before releasing it; der now holds the key.
  OPENSSL_clear_free(plain, static_cast<std::size_t>(plain_len));
  return true;
}

}  // namespace tool
