// Every DER and PEM key importer of the three families on arbitrary bytes.
#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/slhdsa.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace {

constexpr std::size_t kMlkemPk = 1568;
constexpr std::size_t kMldsaPk = 2592;
constexpr std::size_t kMldsaSk = 7488;
constexpr std::size_t kSlhPk = 64;
constexpr std::size_t kSlhSk = 128;

// A heap buffer of exactly n bytes (at least one, so that a zero capacity still has an address).
// A capacity mode of 127 makes the SLH-DSA imports size queries (null output).
struct Out {
  explicit Out(std::size_t n, bool query = false) : bytes(n == 0 ? 1 : n), len(n), query(query) {}
  std::uint8_t *data() { return query ? nullptr : bytes.data(); }
  std::vector<std::uint8_t> bytes;
  std::uint64_t len;
  bool query;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  vesk::fuzz::Input in{data, size};
  const unsigned which = in.byte() % 24;
  const std::uint8_t cap_mode = in.byte();
  const std::uint8_t cap_mode2 = in.byte();
  const std::uint8_t armour = in.byte();

  // DER: an exact-sized copy of the rest.
  std::vector<std::uint8_t> der(in.data, in.data + in.size);
  const std::uint8_t *d = der.empty() ? reinterpret_cast<const std::uint8_t *>("") : der.data();
  const std::uint64_t dl = der.size();

  // PEM: optionally framed by armour lines, always zero-terminated.
  const bool priv = (which % 2) == 1;
  std::string text;
  if (armour & 1) {
    text += priv ? "-----BEGIN PRIVATE KEY-----\n" : "-----BEGIN PUBLIC KEY-----\n";
  }
  text.append(reinterpret_cast<const char *>(in.data), in.size);
  if (armour & 2) {
    text += priv ? "-----END PRIVATE KEY-----\n" : "-----END PUBLIC KEY-----\n";
  }
  std::vector<char> pem(text.begin(), text.end());
  pem.push_back('\0');
  const char *p = pem.data();

  int32_t set_id = -99;
  int32_t level = -99;
  switch (which) {
    case 0: {
      Out k(vesk::fuzz::capacity(cap_mode, kMlkemPk));
      VESK_KEM_import_public_key_der(d, dl, k.data(), &k.len);
      break;
    }
    case 1: {
      std::vector<std::uint8_t> seed(64);
      VESK_KEM_import_private_key_der(d, dl, &level, seed.data());
      break;
    }
    case 2: {
      Out k(vesk::fuzz::capacity(cap_mode, kMlkemPk));
      VESK_KEM_import_public_key_pem(p, k.data(), &k.len);
      break;
    }
    case 3: {
      std::vector<std::uint8_t> seed(64);
      VESK_KEM_import_private_key_pem(p, &level, seed.data());
      break;
    }
    case 4: {
      Out k(vesk::fuzz::capacity(cap_mode, kMldsaPk));
      VESK_MLDSA_import_public_key_der(d, dl, k.data(), &k.len);
      break;
    }
    case 5: {
      Out k(vesk::fuzz::capacity(cap_mode, kMldsaSk));
      VESK_MLDSA_import_private_key_der(d, dl, k.data(), &k.len);
      break;
    }
    case 6: {
      Out k(vesk::fuzz::capacity(cap_mode, kMldsaPk));
      VESK_MLDSA_import_public_key_pem(p, k.data(), &k.len);
      break;
    }
    case 7: {
      Out k(vesk::fuzz::capacity(cap_mode, kMldsaSk));
      VESK_MLDSA_import_private_key_pem(p, k.data(), &k.len);
      break;
    }
    case 9: {
      Out sk(vesk::fuzz::capacity(cap_mode, kMldsaSk));
      Out pk(vesk::fuzz::capacity(cap_mode2, kMldsaPk));
      if (armour & 4) {
        VESK_MLDSA_import_private_key_der_format(d, dl, sk.data(), &sk.len, pk.data(), &pk.len);
      } else {
        VESK_MLDSA_import_private_key_der_format(d, dl, sk.data(), &sk.len, nullptr, nullptr);
      }
      break;
    }
    case 11: {
      Out sk(vesk::fuzz::capacity(cap_mode, kMldsaSk));
      Out pk(vesk::fuzz::capacity(cap_mode2, kMldsaPk));
      if (armour & 4) {
        VESK_MLDSA_import_private_key_pem_format(p, sk.data(), &sk.len, pk.data(), &pk.len);
      } else {
        VESK_MLDSA_import_private_key_pem_format(p, sk.data(), &sk.len, nullptr, nullptr);
      }
      break;
    }
    case 12: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhPk), cap_mode == 127);
      VESK_SLHDSA_import_public_key_der(d, dl, k.data(), &k.len);
      break;
    }
    case 13: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhSk), cap_mode == 127);
      VESK_SLHDSA_import_private_key_der(d, dl, k.data(), &k.len);
      break;
    }
    case 14: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhPk), cap_mode == 127);
      VESK_SLHDSA_import_public_key_pem(p, pem.size() - 1, k.data(), &k.len);
      break;
    }
    case 15: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhSk), cap_mode == 127);
      VESK_SLHDSA_import_private_key_pem(p, pem.size() - 1, k.data(), &k.len);
      break;
    }
    case 16: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhPk), cap_mode == 127);
      VESK_SLHDSA_import_public_key_der_ex(d, dl, k.data(), &k.len, (armour & 4) ? &set_id : nullptr);
      break;
    }
    case 17: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhSk), cap_mode == 127);
      VESK_SLHDSA_import_private_key_der_ex(d, dl, k.data(), &k.len, (armour & 4) ? &set_id : nullptr);
      break;
    }
    case 18: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhPk), cap_mode == 127);
      VESK_SLHDSA_import_public_key_pem_ex(p, pem.size() - 1, k.data(), &k.len,
                                           (armour & 4) ? &set_id : nullptr);
      break;
    }
    case 19: {
      Out k(vesk::fuzz::capacity(cap_mode, kSlhSk), cap_mode == 127);
      VESK_SLHDSA_import_private_key_pem_ex(p, pem.size() - 1, k.data(), &k.len,
                                            (armour & 4) ? &set_id : nullptr);
      break;
    }
    case 20: {
      // Export round trip of arbitrary key bytes: every export that succeeds imports back to the
      // same bytes.
      std::vector<char> text(32768);
      std::uint64_t text_len = text.size();
      Out k(kMldsaSk);
      const int32_t set = 1 + cap_mode % 12;
      if (VESK_SLHDSA_export_private_key_pem_ex(set, d, dl, text.data(), &text_len) == 0) {
        int32_t found = 0;
        k.len = kSlhSk;
        if (VESK_SLHDSA_import_private_key_pem_ex(text.data(), text_len, k.data(), &k.len, &found) != 0 ||
            found != set || k.len != dl || std::memcmp(k.data(), d, dl) != 0) {
          std::abort();
        }
      }
      text_len = text.size();
      if (VESK_MLDSA_export_private_key_pem(d, dl, text.data(), &text_len) == 0) {
        // An expanded key alone always comes back; the forms with a seed or a public key come
        // back only when their parts belong to one key pair (else -7).
        k.len = kMldsaSk;
        const int32_t status = VESK_MLDSA_import_private_key_pem(text.data(), k.data(), &k.len);
        const bool expanded_only = dl == 2560 || dl == 4032 || dl == 4896;
        if (status != 0 && (expanded_only || status != VESK_MLDSA_ERROR_DECODING)) {
          std::abort();
        }
        const std::size_t skip = (dl == 2592 || dl == 4064 || dl == 4928) ? 32 : 0;  // seed dropped
        if (status == 0 && (k.len != dl - skip || std::memcmp(k.data(), d + skip, k.len) != 0)) {
          std::abort();
        }
      }
      text_len = text.size();
      if (VESK_KEM_export_public_key_pem(d, dl, text.data(), &text_len) == 0) {
        k.len = kMlkemPk;
        if (VESK_KEM_import_public_key_pem(text.data(), k.data(), &k.len) != 0 || k.len != dl ||
            std::memcmp(k.data(), d, dl) != 0) {
          std::abort();
        }
      }
      break;
    }
    case 21:
    case 23: {
      // The ML-KEM private-key import of every choice, DER (21) and PEM (23).
      Out dk(vesk::fuzz::capacity(cap_mode, 3168));
      std::vector<std::uint8_t> seed(64);
      int32_t format = -99;
      const int32_t status =
          which == 21 ? VESK_KEM_import_private_key_der_ex(d, dl, &level, dk.data(), &dk.len,
                                                           (cap_mode2 & 1) ? seed.data() : nullptr, &format)
                      : VESK_KEM_import_private_key_pem_ex(p, &level, dk.data(), &dk.len,
                                                           (cap_mode2 & 1) ? seed.data() : nullptr, &format);
      if (status == 0 && format != VESK_KEM_KEY_FORMAT_BOTH && format != VESK_KEM_KEY_FORMAT_SEED &&
          format != VESK_KEM_KEY_FORMAT_EXPANDED_KEY) {
        std::abort();
      }
      break;
    }
    default:
      break;
  }
  if (set_id != -99 && (set_id < 1 || set_id > 12)) {
    std::abort();  // written only with a valid set
  }
  return 0;
}
