/*
 * Carries out the key, signature and encapsulation subcommands: each takes the parsed options,
 * works through the key loaders and the library, and returns an exit status. Errors travel as
 * text: a helper fills `error` and returns false or null, and the command prints it through fail()
 * or usage(). Keys are loaded and their family checked before the work starts, and results are
 * written last. Required options are read with at(), which throws when one is absent, so the
 * caller must have checked that they are there.
 */
#include "tools/commands.h"

#include <strings.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/algorithms.h"
#include "tools/encrypted_keys.h"
#include "tools/files.h"
#include "tools/keys.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace tool {

namespace {

int fail(const std::string &message) {
  std::fprintf(stderr, "vesk-pqc: %s\n", message.c_str());
  return kExitFailure;
}

int usage(const std::string &message) {
  std::fprintf(stderr, "vesk-pqc: %s (see 'vesk-pqc help')\n", message.c_str());
  return kExitUsage;
}

// Returns an entry of the shared algorithm table; `error` is set only when the result is null.
const Algorithm *algorithm_option(const Options &opts, std::string &error) {
  const std::string &name = opts.at("-a");
  const Algorithm *a = find_algorithm(name);
  if (a == nullptr) {
    error = "unknown algorithm '" + name + "' (see 'vesk-pqc list')";
  }
  return a;
}

// The longest context string the signature standards allow.
constexpr std::size_t kMaxContextBytes = 255;

// The --context option: hex, at most kMaxContextBytes bytes.
bool context_option(const Options &opts, Bytes &ctx, std::string &error) {
  auto it = opts.find("--context");
  // An absent option is no error. ctx stays as the caller passed it, empty in cmd_sign and
  // cmd_verify, which then give the library a null pointer with length 0.
  if (it == opts.end()) {
    return true;
  }
  if (!parse_hex(it->second, ctx)) {
    error = "--context: not a hex string";
    return false;
  }
  // The limit counts decoded bytes, not hex digits: 255 bytes pass and 256 are refused. The
  // standards encode this length in a single byte.
  if (ctx.size() > kMaxContextBytes) {
    error = "--context: " + std::to_string(ctx.size()) + " bytes, at most " +
            std::to_string(kMaxContextBytes) + " are allowed";
    return false;
  }
  return true;
}

bool write_pem(const std::string &path, const std::string &pem, bool secret, std::string &error) {
  return write_file(path, pem.data(), pem.size(), secret, error);
}

// The private-key file named by `option`, decrypted with the --passin passphrase when it is an
// encrypted one.
bool load_key_option(const Options &opts, const char *option, PrivateKey &key, std::string &error) {
  const auto passin = opts.find("--passin");
  // The null pointer tells the loader that no passphrase was given, which is different from an
  // empty one.
  if (passin == opts.end()) {
    return load_private_key(opts.at(option), nullptr, key, error);
  }
  std::string pass;
  // The key file is not opened when the passphrase cannot be read. Keeping the result in a
  // variable lets the wipe run on either outcome.
  const bool ok =
      read_passphrase(passin->second, pass, error) && load_private_key(opts.at(option), &pass, key, error);
  wipe_string(pass);
  return ok;
}

// keygen's --cipher, --passout, --iter and --kdf; false with a usage message when they do not
// fit together. `encrypt` tells whether the key is written encrypted.
bool encryption_options(const Options &opts, bool &encrypt, Encryption &how, std::string &error) {
  const auto cipher = opts.find("--cipher");
  encrypt = cipher != opts.end();
  if (!encrypt) {
    // These options mean something only for an encrypted key. Ignoring them would let --passout
    // without --cipher write the key unencrypted with no word to the user.
    for (const char *o : {"--passout", "--iter", "--kdf"}) {
      if (opts.count(o) != 0) {
        error = std::string(o) + " needs --cipher";
        return false;
      }
    }
    return true;
  }
  if (opts.count("--passout") == 0) {
    error = "--cipher needs --passout";
    return false;
  }
  how.cipher = cipher->second;
  // Case is ignored, so AES-256-CBC is accepted too; how.cipher keeps the user's spelling, and
  // encrypt_private_key looks the cipher up by it.
  bool aes_cbc = false;
  for (const char *name : {"aes-128-cbc", "aes-192-cbc", "aes-256-cbc"}) {
    aes_cbc = aes_cbc || strcasecmp(how.cipher.c_str(), name) == 0;
  }
  if (!aes_cbc) {
    error = "--cipher: '" + how.cipher + "' is not one of aes-128-cbc, aes-192-cbc, aes-256-cbc";
    return false;
  }
  // Must come before --iter, whose check depends on how.scrypt. When either option is absent,
  // `how` keeps the value it came with.
  if (const auto kdf = opts.find("--kdf"); kdf != opts.end()) {
    if (kdf->second != "pbkdf2" && kdf->second != "scrypt") {
      error = "--kdf: '" + kdf->second + "' is not one of pbkdf2, scrypt";
      return false;
    }
    how.scrypt = kdf->second == "scrypt";
  }
  if (const auto iter = opts.find("--iter"); iter != opts.end()) {
    char *end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const unsigned long long n = std::strtoull(iter->second.c_str(), &end, 10);
    // The first character must be a digit because strtoull itself skips blanks and accepts a sign,
    // turning "-1" into a huge number. *end catches a tail as in "1000x", and the INT_MAX bound
    // matters because encrypt_private_key casts the count to int. With scrypt, whatever the value,
    // the option is refused.
    if (how.scrypt || iter->second.empty() || !std::isdigit(static_cast<unsigned char>(iter->second[0])) ||
        *end != '\0' || errno != 0 || n == 0 || n > INT_MAX) {
      error = how.scrypt
                  ? "--iter applies to pbkdf2 only"
                  : "--iter: '" + iter->second + "' is not a count from 1 to " + std::to_string(INT_MAX);
      return false;
    }
    how.iterations = n;
  }
  return true;
}

}  // namespace

// Settles the options first, then reads the passphrase, and only then generates the key, so a
// mistyped option costs neither a prompt file read nor a key. Option errors end with kExitUsage,
// later ones with kExitFailure.
int cmd_keygen(const Options &opts) {
  std::string error;
  const Algorithm *a = algorithm_option(opts, error);
  if (a == nullptr) {
    return usage(error);
  }
  KeyFormat format = KeyFormat::seed;
  if (auto it = opts.find("--key-format"); it != opts.end()) {
    // The word is checked before the family, so a misspelt format is reported as such even for
    // SLH-DSA, where the valid words are refused as well.
    if (!parse_key_format(it->second, format)) {
      return usage("--key-format: '" + it->second + "' is not one of seed, both, expanded");
    }
    if (a->family == Family::SlhDsa) {
      return usage("--key-format: " + a->name + " private keys have one form");
    }
  }
  bool encrypt = false;
  Encryption how;
  if (!encryption_options(opts, encrypt, how, error)) {
    return usage(error);
  }
  std::string pass;
  // Wipes the passphrase on every return below. Being declared after `pass`, it is destroyed
  // first, while the string it refers to still exists.
  struct PassWipe {
    std::string &s;
    ~PassWipe() { wipe_string(s); }
  } wipe_pass{pass};
  if (encrypt && !read_passphrase(opts.at("--passout"), pass, error)) {
    return fail(error);
  }
  PrivateKey key;
  if (!generate_key(*a, key, error)) {
    return fail(error);
  }
  std::string pem;
  bool ok;
  // Encryption starts from the DER form, held in a SecretBytes; without it the PEM text is made
  // directly from the key.
  if (encrypt) {
    SecretBytes der;
    ok = private_key_der(key, format, der, error) && encrypt_private_key(der, pass, how, pem, error);
  } else {
    ok = private_key_pem(key, format, pem, error);
  }
  // A failed write is recorded in ok instead of returning at once, so that the wipe of pem, which
  // may hold an unencrypted key, is always reached.
  ok = ok && write_pem(opts.at("-o"), pem, /*secret=*/true, error);
  wipe_string(pem);
  if (!ok) {
    return fail(error);
  }
  // By now the private-key file has been written, so an error here is reported with that file
  // already in place.
  if (auto it = opts.find("--pub"); it != opts.end()) {
    std::string pub;
    if (!public_key_pem(*a, key.public_key, pub, error) || !write_pem(it->second, pub, false, error)) {
      return fail(error);
    }
  }
  return kExitOk;
}

// Needs no key computation of its own: the loaded PrivateKey carries its algorithm and public key.
// It gives the public file for a key generated without --pub.
int cmd_pubkey(const Options &opts) {
  std::string error;
  PrivateKey key;
  if (!load_key_option(opts, "-i", key, error)) {
    return fail(error);
  }
  std::string pub;
  if (!public_key_pem(*key.algorithm, key.public_key, pub, error) ||
      !write_pem(opts.at("-o"), pub, false, error)) {
    return fail(error);
  }
  return kExitOk;
}

// Loads the key before the message, so that a wrong passphrase or an ML-KEM key is reported
// without reading a possibly long file.
int cmd_sign(const Options &opts) {
  std::string error;
  Bytes ctx, message;
  if (!context_option(opts, ctx, error)) {
    return fail(error);
  }
  PrivateKey key;
  if (!load_key_option(opts, "-k", key, error)) {
    return fail(error);
  }
  const Algorithm &a = *key.algorithm;
  if (a.family == Family::MlKem) {
    return fail(opts.at("-k") + ": an " + a.name + " key cannot sign");
  }
  if (!read_file(opts.at("-i"), message, error)) {
    return fail(error);
  }

  // a.output is the signature size for this algorithm. The number of bytes written to the file
  // comes from sig_len, which the signing call fills in.
  Bytes sig(a.output);
  uint64_t sig_len = 0;
  int32_t status = 0;
  const char *reason = nullptr;
  if (a.family == Family::MlDsa) {
    const PreparedMlDsa signer(
        VESK_MLDSA_prepare_private_key(a.id, key.secret_key.data(), key.secret_key.size(), &status));
    // Without a prepared key there is nothing to sign with; the cause is then taken from status,
    // which the preparation call was given to fill.
    if (signer) {
      sig_len = sig.size();
      status = VESK_MLDSA_prepared_sign(signer.get(), sig.data(), &sig_len, bytes_of(message), message.size(),
                                        ctx.empty() ? nullptr : ctx.data(), ctx.size(), nullptr);
    }
    // Each family has its own error texts, so the reason is looked up inside the branch; it is
    // used only when status is not 0.
    reason = VESK_MLDSA_get_error_string(status);
  } else {
    VESK_SLHDSA *h = VESK_SLHDSA_new(a.name.c_str());
    if (h == nullptr) {
      return fail("cannot create an SLH-DSA handle");
    }
    status =
        VESK_SLHDSA_sign_with_ctx_str(h, sig.data(), &sig_len, bytes_of(message), message.size(),
                                      ctx.empty() ? nullptr : ctx.data(), ctx.size(), key.secret_key.data());
    // Released before status is examined, so success and failure share one free.
    VESK_SLHDSA_free(h);
    reason = VESK_SLHDSA_get_error_string(status);
  }
  if (status != 0) {
    return fail(std::string("signing failed: ") + reason);
  }
  if (!write_file(opts.at("-o"), sig.data(), sig_len, false, error)) {
    return fail(error);
  }
  return kExitOk;
}

// Invalid signatures and unreadable files both end with kExitFailure, so a script can tell a valid
// signature from everything else, but needs the message on stderr to learn the cause.
int cmd_verify(const Options &opts) {
  std::string error;
  Bytes ctx, message, sig;
  if (!context_option(opts, ctx, error)) {
    return fail(error);
  }
  PublicKey key;
  if (!load_public_key(opts.at("-p"), key, error)) {
    return fail(error);
  }
  const Algorithm &a = *key.algorithm;
  if (a.family == Family::MlKem) {
    return fail(opts.at("-p") + ": an " + a.name + " key cannot verify signatures");
  }
  if (!read_file(opts.at("-i"), message, error) || !read_file(opts.at("-s"), sig, error)) {
    return fail(error);
  }
  // The size is fixed for each algorithm, so any other length cannot be a valid signature and can
  // be reported with both numbers.
  if (sig.size() != a.output) {
    return fail(opts.at("-s") + ": invalid signature: " + std::to_string(sig.size()) + " bytes, an " +
                a.name + " signature has " + std::to_string(a.output));
  }
  int32_t status = 0;
  if (a.family == Family::MlDsa) {
    const PreparedMlDsa verifier(
        VESK_MLDSA_prepare_public_key(a.id, key.key.data(), key.key.size(), &status));
    if (verifier) {
      status = VESK_MLDSA_prepared_verify(verifier.get(), sig.data(), sig.size(), bytes_of(message),
                                          message.size(), ctx.empty() ? nullptr : ctx.data(), ctx.size());
    }
  } else {
    VESK_SLHDSA *h = VESK_SLHDSA_new(a.name.c_str());
    if (h == nullptr) {
      return fail("cannot create an SLH-DSA handle");
    }
    status = VESK_SLHDSA_verify_with_ctx_str(h, bytes_of(message), message.size(), sig.data(), sig.size(),
                                             ctx.empty() ? nullptr : ctx.data(), ctx.size(), key.key.data());
    VESK_SLHDSA_free(h);
  }
  if (status != 0) {
    return fail(opts.at("-s") + ": invalid signature: it does not verify under " + opts.at("-p"));
  }
  std::printf("%s: valid %s signature\n", opts.at("-s").c_str(), a.name.c_str());
  return kExitOk;
}

// Produces two files: the ciphertext, meant for the holder of the private key, and the 32-byte
// shared secret, written with the secret flag.
int cmd_encaps(const Options &opts) {
  std::string error;
  PublicKey key;
  if (!load_public_key(opts.at("-p"), key, error)) {
    return fail(error);
  }
  const Algorithm &a = *key.algorithm;
  if (a.family != Family::MlKem) {
    return fail(opts.at("-p") + ": an " + a.name + " key cannot encapsulate");
  }
  Bytes ct(a.output);
  SecretBytes ss(32);
  const PreparedKem encapsulator(
      VESK_KEM_prepare_encapsulation_key(a.id, key.key.data(), key.key.size(), nullptr));
  // The value used when preparation fails only has to differ from 0, since the test below looks at
  // nothing else.
  const int32_t status =
      encapsulator ? VESK_KEM_prepared_encapsulate(encapsulator.get(), ct.data(), ss.data()) : -7;
  if (status != 0) {
    return fail(opts.at("-p") + ": encapsulation failed (the key is not a valid " + a.name + " key)");
  }
  // The ciphertext goes first, and || stops at a failed write, so no shared secret is written when
  // the ciphertext could not be.
  if (!write_file(opts.at("-o"), ct.data(), ct.size(), false, error) ||
      !write_file(opts.at("-s"), ss.data(), ss.size(), /*secret=*/true, error)) {
    return fail(error);
  }
  return kExitOk;
}

int cmd_decaps(const Options &opts) {
  std::string error;
  PrivateKey key;
  if (!load_key_option(opts, "-k", key, error)) {
    return fail(error);
  }
  const Algorithm &a = *key.algorithm;
  if (a.family != Family::MlKem) {
    return fail(opts.at("-k") + ": an " + a.name + " key cannot decapsulate");
  }
  Bytes ct;
  if (!read_file(opts.at("-i"), ct, error)) {
    return fail(error);
  }
  // The decapsulation call receives no length, so this check is what keeps it from reading past
  // the end of a short file. For ML-KEM-768 exactly 1088 bytes are accepted.
  if (ct.size() != a.output) {
    return fail(opts.at("-i") + ": " + std::to_string(ct.size()) + " bytes, an " + a.name +
                " ciphertext has " + std::to_string(a.output));
  }
  SecretBytes ss(32);
  const PreparedKem decapsulator(
      VESK_KEM_prepare_decapsulation_key(a.id, key.secret_key.data(), key.secret_key.size(), nullptr));
  // ML-KEM does not report an altered ciphertext of the right length: it yields an unrelated
  // secret instead. A failure here is therefore put down to the key, and success does not show
  // that both sides hold the same secret.
  if (!decapsulator || VESK_KEM_prepared_decapsulate(decapsulator.get(), ss.data(), ct.data()) != 0) {
    return fail(opts.at("-k") + ": decapsulation failed (the private key is inconsistent)");
  }
  if (!write_file(opts.at("-s"), ss.data(), ss.size(), /*secret=*/true, error)) {
    return fail(error);
  }
  return kExitOk;
}

}  // namespace tool
