// OpenSSL EVP digests as the independent reference of the hash suites.
#pragma once

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace vesk::test {

using Bytes = std::vector<std::uint8_t>;

// Digest of data with md; for the SHAKE functions outlen bytes of output, else the digest size.
inline Bytes evp_hash(const EVP_MD *md, const std::uint8_t *data, std::size_t len, std::size_t outlen = 0) {
  EVP_MD_CTX *ctx = EVP_MD_CTX_new();
  const bool xof = (EVP_MD_get_flags(md) & EVP_MD_FLAG_XOF) != 0;
  Bytes out(xof ? outlen : static_cast<std::size_t>(EVP_MD_get_size(md)));
  bool ok = EVP_DigestInit_ex(ctx, md, nullptr) == 1 && EVP_DigestUpdate(ctx, data, len) == 1;
  if (xof) {
    // OpenSSL rejects a zero-length XOF request on some versions; ask for one byte then.
    Bytes tmp(out.size() == 0 ? 1 : out.size());
    ok = ok && EVP_DigestFinalXOF(ctx, tmp.data(), tmp.size()) == 1;
    std::copy(tmp.begin(), tmp.begin() + static_cast<std::ptrdiff_t>(out.size()), out.begin());
  } else {
    unsigned int n = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, out.data(), &n) == 1 && n == out.size();
  }
  EVP_MD_CTX_free(ctx);
  if (!ok) {
    out.clear();
  }
  return out;
}

inline Bytes evp_hash(const EVP_MD *md, const Bytes &data, std::size_t outlen = 0) {
  return evp_hash(md, data.data(), data.size(), outlen);
}

inline Bytes random_bytes(std::mt19937_64 &rng, std::size_t len) {
  Bytes b(len);
  for (auto &x : b) {
    x = static_cast<std::uint8_t>(rng());
  }
  return b;
}

// Input lengths 0 .. 3 blocks + 1 of the given rate, then a few random longer ones.
inline std::vector<std::size_t> message_lengths(std::size_t rate, std::mt19937_64 &rng) {
  std::vector<std::size_t> lens;
  for (std::size_t n = 0; n <= 3 * rate + 1; ++n) {
    lens.push_back(n);
  }
  for (int i = 0; i < 6; ++i) {
    lens.push_back(3 * rate + 2 + rng() % 4000);
  }
  return lens;
}

}  // namespace vesk::test
