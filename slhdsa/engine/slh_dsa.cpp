// SLH-DSA key generation, signing and verification (FIPS 205 sections 9 and 10): pure signing
// with a context, the internal interface on a framed message, and pre-hash signing.
#include <cstring>

#include "common/declassify.h"
#include "common/secure.h"
#include "slhdsa/engine/address.h"
#include "slhdsa/engine/tree.h"

namespace {

using vesk::slhdsa::kMaxN;

using vesk::slhdsa::kFramedMessage;
constexpr std::size_t kMaxContext = 255;

// The hashing context of one operation; it holds SK.seed and SK.prf while signing and during key
// generation, so it wipes itself on every way out.
using Context = vesk::Wiped<slh_var>;

// FIPS 205 Algorithm 18 after the seeds are in place: PK.root = the root of the top XMSS tree,
// written into sk and pk.
void compute_root(std::uint8_t *sk, std::uint8_t *pk, const slh_param *prm) {
  const std::size_t n = prm->n;
  Context var;
  prm->mk_var(&*var, nullptr, sk, prm);
  vesk::slhdsa::clear_address(var->adrs);
  vesk::slhdsa::set_layer(var->adrs, prm->d - 1);
  std::uint8_t root[kMaxN];
  vesk::slhdsa::xmss_node(&*var, root, 0, prm->hp);
  vesk::ct::declassify(root, n);  // PK.root
  std::memcpy(sk + 3 * n, root, n);
  std::memcpy(pk + n, root, n);
}

// FIPS 205 Algorithm 19 with the message framing of the slots: ctx_len <= 255 hashes
// 0x00 || ctx_len || ctx || msg, kFramedMessage hashes msg as it is. R and the digest are
// computed before the first byte of sig is written, so sig may overlap msg or ctx.
std::size_t sign_message(std::uint8_t *sig, const std::uint8_t *msg, std::size_t msg_len,
                         const std::uint8_t *ctx, std::size_t ctx_len, const std::uint8_t *sk,
                         const std::uint8_t *addrnd, const slh_param *prm) {
  const std::size_t n = prm->n;
  Context var;
  prm->mk_var(&*var, nullptr, sk, prm);
  // Deterministic variant: PK.seed stands in for the additional randomness.
  const std::uint8_t *opt_rand = addrnd != nullptr ? addrnd : var->pk_seed;
  std::uint8_t randomizer[kMaxN];  // R
  prm->prf_msg(&*var, randomizer, opt_rand, msg, msg_len, ctx, ctx_len);
  vesk::ct::declassify(randomizer, n);  // R opens the signature
  std::uint8_t digest[vesk::slhdsa::kDigestBuffer];
  prm->h_msg(&*var, digest, randomizer, msg, msg_len, ctx, ctx_len);
  // The digest, and the FORS indices and tree and leaf indices taken from it, follow from R and
  // the message: public.
  vesk::ct::declassify(digest, sizeof digest);
  std::memcpy(sig, randomizer, n);
  return n + vesk::slhdsa::sign_digest(&*var, sig + n, digest);
}

// FIPS 205 Algorithm 20 with the same framing.
int verify_message(const std::uint8_t *msg, std::size_t msg_len, const std::uint8_t *sig, std::size_t sig_len,
                   const std::uint8_t *ctx, std::size_t ctx_len, const std::uint8_t *pk,
                   const slh_param *prm) {
  if (sig_len != vesk::slhdsa::signature_bytes(*prm)) {
    return 0;  // the signature is not read
  }
  slh_var var;
  prm->mk_var(&var, pk, nullptr, prm);
  std::uint8_t digest[vesk::slhdsa::kDigestBuffer];
  prm->h_msg(&var, digest, sig, msg, msg_len, ctx, ctx_len);
  return vesk::slhdsa::verify_digest(&var, digest, sig, sig_len, *prm);
}

// The pre-hash functions of FIPS 205 section 10.2, with the last byte of their OID under
// 2.16.840.1.101.3.4.2.
struct PreHash {
  const char *name;
  std::size_t digest_bytes;
  std::uint8_t oid_last;
  void (*digest)(std::uint8_t *out, const std::uint8_t *in, std::size_t len);
};

const PreHash kPreHashes[] = {
    {"SHA2-256", 32, 0x01, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha2_256(o, i, l); }},
    {"SHA2-384", 48, 0x02, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha2_384(o, i, l); }},
    {"SHA2-512", 64, 0x03, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha2_512(o, i, l); }},
    {"SHA2-224", 28, 0x04, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha2_224(o, i, l); }},
    {"SHA2-512/224", 28, 0x05,
     [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha2_512_224(o, i, l); }},
    {"SHA2-512/256", 32, 0x06,
     [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha2_512_256(o, i, l); }},
    {"SHA3-224", 28, 0x07, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha3(o, 28, i, l); }},
    {"SHA3-256", 32, 0x08, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha3(o, 32, i, l); }},
    {"SHA3-384", 48, 0x09, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha3(o, 48, i, l); }},
    {"SHA3-512", 64, 0x0A, [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { sha3(o, 64, i, l); }},
    {"SHAKE-128", 32, 0x0B,
     [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { shake(o, 32, i, l, 16); }},
    {"SHAKE-256", 64, 0x0C,
     [](std::uint8_t *o, const std::uint8_t *i, std::size_t l) { shake(o, 64, i, l, 32); }},
};

// DER of the OID 2.16.840.1.101.3.4.2.x without its last byte.
constexpr std::uint8_t kHashOidPrefix[10] = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02};
constexpr std::size_t kOidBytes = sizeof kHashOidPrefix + 1;
// 0x01 || ctx_len || ctx (at most 255) || OID || digest (at most 64).
constexpr std::size_t kMaxPreHashMessage = 2 + kMaxContext + kOidBytes + 64;
static_assert(kMaxPreHashMessage == 332);

// M' = 0x01 || ctx_len || ctx || OID(PH) || PH(msg) (FIPS 205 Algorithms 23 and 25); its length,
// or 0 when the context is too long or the name is not one of the twelve.
std::size_t hash_slh_dsa_pad(std::uint8_t *out, const std::uint8_t *msg, std::size_t msg_len,
                             const std::uint8_t *ctx, std::size_t ctx_len, const char *ph) {
  if (ctx_len > kMaxContext) {
    return 0;
  }
  out[0] = 0x01;
  out[1] = static_cast<std::uint8_t>(ctx_len);
  if (ctx_len != 0) {
    std::memcpy(out + 2, ctx, ctx_len);
  }
  if (ph == nullptr) {
    return 0;
  }
  for (const PreHash &entry : kPreHashes) {
    if (std::strcmp(ph, entry.name) != 0) {
      continue;
    }
    std::uint8_t *p = out + 2 + ctx_len;
    std::memcpy(p, kHashOidPrefix, sizeof kHashOidPrefix);
    p[sizeof kHashOidPrefix] = entry.oid_last;
    static const std::uint8_t kEmpty = 0;
    entry.digest(p + kOidBytes, msg != nullptr ? msg : &kEmpty, msg_len);
    return 2 + ctx_len + kOidBytes + entry.digest_bytes;
  }
  return 0;
}

}  // namespace

extern "C" {

int slh_keygen(uint8_t *sk, uint8_t *pk, slh_random_fn random_source, const slh_param *prm) {
  const std::size_t n = prm->n;
  // SK.seed || SK.prf || PK.seed, straight into sk.
  const int rc = random_source(sk, static_cast<int32_t>(3 * n));
  if (rc != 0) {
    vesk::secure_zero(sk, 3 * n);  // leave no partial key behind
    return rc;
  }
  vesk::ct::secret(sk, 2 * n);  // SK.seed and SK.prf; PK.seed is public
  std::memcpy(pk, sk + 2 * n, n);
  std::memset(sk + 3 * n, 0, n);
  compute_root(sk, pk, prm);
  return 0;
}

int slh_keygen_internal(uint8_t *sk, uint8_t *pk, const uint8_t *sk_seed, const uint8_t *sk_prf,
                        const uint8_t *pk_seed, const slh_param *prm) {
  const std::size_t n = prm->n;
  std::uint8_t seeds[3 * kMaxN];
  vesk::WipeGuard wipe(seeds, sizeof seeds);
  std::memcpy(seeds, sk_seed, n);
  std::memcpy(seeds + n, sk_prf, n);
  std::memcpy(seeds + 2 * n, pk_seed, n);
  std::memcpy(sk, seeds, 3 * n);
  std::memset(sk + 3 * n, 0, n);
  std::memcpy(pk, seeds + 2 * n, n);
  compute_root(sk, pk, prm);
  return 0;
}

size_t slh_sign(uint8_t *sig, const uint8_t *msg, size_t msg_len, const uint8_t *ctx, size_t ctx_len,
                const uint8_t *sk, const uint8_t *addrnd, const slh_param *prm) {
  if (ctx_len > kMaxContext) {
    return 0;
  }
  return sign_message(sig, msg, msg_len, ctx, ctx_len, sk, addrnd, prm);
}

size_t slh_sign_internal(uint8_t *sig, const uint8_t *msg, size_t msg_len, const uint8_t *sk,
                         const uint8_t *addrnd, const slh_param *prm) {
  return sign_message(sig, msg, msg_len, nullptr, kFramedMessage, sk, addrnd, prm);
}

int slh_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len, const uint8_t *ctx,
               size_t ctx_len, const uint8_t *pk, const slh_param *prm) {
  if (ctx_len > kMaxContext) {
    return 0;
  }
  return verify_message(msg, msg_len, sig, sig_len, ctx, ctx_len, pk, prm);
}

int slh_verify_internal(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                        const uint8_t *pk, const slh_param *prm) {
  return verify_message(msg, msg_len, sig, sig_len, nullptr, kFramedMessage, pk, prm);
}

size_t hash_slh_sign(uint8_t *sig, const uint8_t *msg, size_t msg_len, const uint8_t *ctx, size_t ctx_len,
                     const char *ph, const uint8_t *sk, const uint8_t *addrnd, const slh_param *prm) {
  std::uint8_t framed[kMaxPreHashMessage];
  vesk::WipeGuard wipe(framed, sizeof framed);
  const std::size_t framed_len = hash_slh_dsa_pad(framed, msg, msg_len, ctx, ctx_len, ph);
  if (framed_len == 0) {
    return 0;
  }
  return slh_sign_internal(sig, framed, framed_len, sk, addrnd, prm);
}

int hash_slh_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                    const uint8_t *ctx, size_t ctx_len, const char *ph, const uint8_t *pk,
                    const slh_param *prm) {
  std::uint8_t framed[kMaxPreHashMessage];
  vesk::WipeGuard wipe(framed, sizeof framed);
  const std::size_t framed_len = hash_slh_dsa_pad(framed, msg, msg_len, ctx, ctx_len, ph);
  if (framed_len == 0) {
    return 0;
  }
  return slh_verify_internal(framed, framed_len, sig, sig_len, pk, prm);
}

}  // extern "C"
