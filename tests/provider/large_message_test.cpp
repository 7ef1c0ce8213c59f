// Streamed signing and verification of a message of 2 GiB (past INT_MAX, which OpenSSL's
// OPENSSL_memdup refuses): OpenSSL 3.0 duplicates the operation context before the final step,
// and the buffered message must survive that. Label slow; the test needs about 2 GiB of memory
// (2.04 GiB resident at its peak: the 2 GiB buffer; 3 GiB of address space while it grows).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/provider/provider_env.h"

namespace vesk::test {
namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::size_t kTotal = std::size_t{1} << 31;  // INT_MAX + 1 bytes

// Feeds the 2 GiB message (chunk i holds the byte i, the last byte `last`) to update.
template <class Update>
bool feed(EVP_MD_CTX *md, Update update, std::uint8_t last) {
  std::vector<std::uint8_t> chunk(kChunk);
  for (std::size_t off = 0; off < kTotal; off += kChunk) {
    std::fill(chunk.begin(), chunk.end(), static_cast<std::uint8_t>(off / kChunk));
    if (off + kChunk == kTotal) {
      chunk.back() = last;
    }
    if (update(md, chunk.data(), chunk.size()) != 1) {
      return false;
    }
  }
  return true;
}

// ML-DSA-44 (the buffering is the same for both families): the signature verifies, and does not
// verify a message whose last byte differs.
TEST(ProviderLargeMessage, StreamedTwoGiB) {
  Pkey key = generate("ML-DSA-44");
  ASSERT_NE(key, nullptr);
  std::vector<unsigned char> sig;
  {
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestSignInit_ex(md, nullptr, nullptr, libctx(), nullptr, key.get(), nullptr), 1);
    ASSERT_TRUE(feed(md, EVP_DigestSignUpdate, 0x01));
    std::size_t len = 0;
    ASSERT_EQ(EVP_DigestSignFinal(md, nullptr, &len), 1);
    sig.resize(len);
    ASSERT_EQ(EVP_DigestSignFinal(md, sig.data(), &len), 1) << ossl_errors();
    sig.resize(len);
    EVP_MD_CTX_free(md);
  }
  for (const std::uint8_t last : {0x01, 0x02}) {
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    ASSERT_EQ(EVP_DigestVerifyInit_ex(md, nullptr, nullptr, libctx(), nullptr, key.get(), nullptr), 1);
    ASSERT_TRUE(feed(md, EVP_DigestVerifyUpdate, last));
    EXPECT_EQ(EVP_DigestVerifyFinal(md, sig.data(), sig.size()), last == 0x01 ? 1 : 0) << ossl_errors();
    EVP_MD_CTX_free(md);
  }
  ERR_clear_error();
}

}  // namespace
}  // namespace vesk::test
