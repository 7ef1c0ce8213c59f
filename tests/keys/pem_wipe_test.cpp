// PEM export and import of private keys leave no copy of the key in memory that OpenSSL
// releases: the program routes OpenSSL's allocations through functions that look at every block
// released or moved while a call runs. And the base64 text is byte for byte what OpenSSL's base64 filter
// BIO writes.
#include <gtest/gtest.h>
#include <malloc.h>
#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/pem.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

std::vector<unsigned char> g_secret_slice;  // 16 bytes taken from the key being exported
bool g_watching = false;
int g_released_with_secret = 0;

void inspect(void *p) {
  if (!g_watching || p == nullptr || g_secret_slice.empty()) {
    return;
  }
  if (memmem(p, malloc_usable_size(p), g_secret_slice.data(), g_secret_slice.size()) != nullptr) {
    ++g_released_with_secret;
  }
}
// While watching, the allocation numbered g_refuse_at (from 1) is refused; 0 refuses none.
unsigned g_refuse_at = 0, g_allocations = 0;
bool refused() { return g_watching && ++g_allocations == g_refuse_at; }
void *hooked_malloc(size_t n, const char *, int) { return refused() ? nullptr : std::malloc(n); }
void *hooked_realloc(void *p, size_t n, const char *, int) {
  if (refused()) {
    return nullptr;
  }
  inspect(p);
  return std::realloc(p, n);
}
void hooked_free(void *p, const char *, int) {
  inspect(p);
  std::free(p);
}
// Installed before OpenSSL's first allocation in this program.
const bool g_hooked = CRYPTO_set_mem_functions(hooked_malloc, hooked_realloc, hooked_free) == 1;

std::vector<uint8_t> patterned(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i] = static_cast<uint8_t>(0x9D * i + 0x31);
  }
  return v;
}

// Runs call (an export or an import) with the secret's bytes [from, from + 16) watched; with
// refuse_at, that allocation of the call is refused (and the call may fail).
template <class Call>
int released_copies(const std::vector<uint8_t> &secret, size_t from, Call call, unsigned refuse_at = 0) {
  g_secret_slice.assign(secret.begin() + from, secret.begin() + from + 16);
  g_released_with_secret = 0;
  g_allocations = 0;
  g_refuse_at = refuse_at;
  g_watching = true;
  const int32_t status = call();
  g_watching = false;
  if (refuse_at == 0) {
    EXPECT_EQ(status, 0);
  }
  return g_released_with_secret;
}

TEST(PemWipe, PrivateKeyExportsReleaseNoCopyOfTheKey) {
  ASSERT_TRUE(g_hooked) << "OpenSSL allocated before the hooks were installed";
  std::vector<char> pem(16384);
  uint64_t len = 0;

  const std::vector<uint8_t> seed = patterned(64);
  for (size_t from : {0u, 24u, 48u}) {
    SCOPED_TRACE(from);
    len = pem.size();
    EXPECT_EQ(
        released_copies(seed, from,
                        [&] { return VESK_KEM_export_private_key_pem(3, seed.data(), pem.data(), &len); }),
        0);
  }
  // A seed and the expanded key it gives (the export checks that they belong together).
  std::vector<uint8_t> mldsa = patterned(32), mldsa_pk(1312);
  mldsa.resize(32 + 2560);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_44_keypair_internal(mldsa_pk.data(), mldsa.data() + 32, mldsa.data()), 0);
  for (size_t from : {0u, 1300u, 2560u}) {
    SCOPED_TRACE(from);
    len = pem.size();
    EXPECT_EQ(released_copies(mldsa, from,
                              [&] {
                                return VESK_MLDSA_export_private_key_pem_format(
                                    mldsa.data(), mldsa.size(), pem.data(), &len, VESK_MLDSA_KEY_FORMAT_BOTH);
                              }),
              0);
  }
  const std::vector<uint8_t> slh = patterned(128);
  for (size_t from : {0u, 60u, 112u}) {
    SCOPED_TRACE(from);
    len = pem.size();
    EXPECT_EQ(released_copies(slh, from,
                              [&] {
                                return VESK_SLHDSA_export_private_key_pem_ex(11, slh.data(), slh.size(),
                                                                             pem.data(), &len);
                              }),
              0);
  }
}

TEST(PemWipe, PrivateKeyImportsReleaseNoCopyOfTheKey) {
  ASSERT_TRUE(g_hooked);
  std::vector<char> pem(16384);
  uint64_t len = pem.size();

  const std::vector<uint8_t> seed = patterned(64);
  ASSERT_EQ(VESK_KEM_export_private_key_pem(3, seed.data(), pem.data(), &len), 0);
  for (size_t from : {0u, 24u, 48u}) {
    SCOPED_TRACE(from);
    int32_t level = 0;
    uint8_t out[64];
    EXPECT_EQ(
        released_copies(seed, from, [&] { return VESK_KEM_import_private_key_pem(pem.data(), &level, out); }),
        0);
  }
  // Every 8-byte step of the largest ML-DSA key, which spans several of the filter's blocks: an
  // ML-DSA-87 expanded key and its public key (the import checks that they belong together).
  std::vector<uint8_t> mldsa(4896 + 2592);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_87_keypair_internal(mldsa.data() + 4896, mldsa.data(), patterned(32).data()),
            0);
  len = pem.size();
  ASSERT_EQ(VESK_MLDSA_export_private_key_pem(mldsa.data(), mldsa.size(), pem.data(), &len), 0);
  for (size_t from = 0; from + 16 <= mldsa.size(); from += 8) {
    SCOPED_TRACE(from);
    std::vector<uint8_t> out(mldsa.size());
    uint64_t out_len = out.size();
    EXPECT_EQ(
        released_copies(mldsa, from,
                        [&] { return VESK_MLDSA_import_private_key_pem(pem.data(), out.data(), &out_len); }),
        0);
  }
  const std::vector<uint8_t> slh = patterned(128);
  len = pem.size();
  ASSERT_EQ(VESK_SLHDSA_export_private_key_pem_ex(11, slh.data(), slh.size(), pem.data(), &len), 0);
  for (size_t from : {0u, 60u, 112u}) {
    SCOPED_TRACE(from);
    uint8_t out[128];
    uint64_t out_len = sizeof out;
    EXPECT_EQ(
        released_copies(
            slh, from,
            [&] { return VESK_SLHDSA_import_private_key_pem_ex(pem.data(), len, out, &out_len, nullptr); }),
        0);
  }
}

// With any one of its allocations refused, a PEM import that succeeds or fails still leaves no
// copy of the key in what it releases (the base64 filter's context is scrubbed either way).
TEST(PemWipe, ImportsWithAnAllocationRefusedReleaseNoCopyOfTheKey) {
  ASSERT_TRUE(g_hooked);
  std::vector<char> pem(16384);
  uint64_t len = pem.size();
  const std::vector<uint8_t> seed = patterned(64);
  ASSERT_EQ(VESK_KEM_export_private_key_pem(3, seed.data(), pem.data(), &len), 0);
  unsigned refuse_at = 1;
  for (; refuse_at < 100; ++refuse_at) {
    SCOPED_TRACE(refuse_at);
    int32_t level = 0;
    uint8_t out[64];
    EXPECT_EQ(
        released_copies(
            seed, 24, [&] { return VESK_KEM_import_private_key_pem(pem.data(), &level, out); }, refuse_at),
        0);
    if (g_allocations < refuse_at) {
      break;  // the import ran without reaching the refusal
    }
  }
  EXPECT_LT(refuse_at, 100u);
}

// What OpenSSL's base64 filter BIO with its default flags writes for data.
std::string bio_base64(const std::vector<uint8_t> &data) {
  BIO *chain = BIO_push(BIO_new(BIO_f_base64()), BIO_new(BIO_s_mem()));
  if (!data.empty()) {
    BIO_write(chain, data.data(), static_cast<int>(data.size()));
  }
  (void)BIO_flush(chain);
  BUF_MEM *buffer = nullptr;
  BIO_get_mem_ptr(BIO_next(chain), &buffer);
  std::string text(buffer->data, buffer->length);
  BIO_free_all(chain);
  return text;
}

TEST(PemWipe, Base64LinesAreThoseOfTheFilterBio) {
  for (size_t n = 0; n <= 200; ++n) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> data = patterned(n);
    vesk::pem::EncodedText plain, armoured;
    ASSERT_TRUE(vesk::pem::encode(plain, data.data(), n, nullptr, nullptr));
    ASSERT_TRUE(vesk::pem::encode(armoured, data.data(), n, "<begin>\n", "<end>\n"));
    const std::string expected = bio_base64(data);
    EXPECT_EQ(std::string(plain.data(), plain.size()), expected);
    EXPECT_EQ(std::string(armoured.data(), armoured.size()), "<begin>\n" + expected + "<end>\n");
  }
}

}  // namespace
