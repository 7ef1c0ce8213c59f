// ML-DSA verification of arbitrary signatures, keys and messages, for the three sets and every
// form: pure, with a context, pre-hash (HashML-DSA), external mu and signed message (open). The
// input is XORed over a real signature (or signed message), public key and message side (message,
// context, digest or mu), so that the empty input is a valid case. The front door must agree
// with the portable engine, and with the AVX2 engine where the processor has AVX2; and only the
// untouched case may verify: ML-DSA signatures have one encoding (FIPS 204 Algorithms 26-27:
// z packs bijectively, the hint encoding is checked strictly), and any change of the key or of
// what is signed changes mu. The one exception is a changed public key under an external mu:
// mu then no longer binds the key (tr = H(pk) went into it outside), and a change in the low
// bits of t1 can leave every high part of w' as it was, so such a key may still verify.
#include <vesk/engine/mldsa.h>
#include <vesk/engine/mldsa_avx2.h>
#include <vesk/kem.h>
#include <vesk/mldsa.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_input.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Engine {
  int (*verify)(const std::uint8_t *, std::uint64_t, const std::uint8_t *, std::uint64_t,
                const std::uint8_t *, std::uint64_t, const std::uint8_t *);
  int (*verify_extmu)(const std::uint8_t *, std::uint64_t, const std::uint8_t *, const std::uint8_t *);
  int (*open)(std::uint8_t *, std::uint64_t *, const std::uint8_t *, std::uint64_t, const std::uint8_t *,
              std::uint64_t, const std::uint8_t *);
  int (*verify_pre_hash)(const std::uint8_t *, std::uint64_t, const std::uint8_t *, std::uint64_t,
                         const std::uint8_t *, std::uint64_t, const std::uint8_t *, int);
};

struct Set {
  const char *name;
  std::size_t pk_bytes, sk_bytes, sig_bytes;
  int32_t (*verify_pre_hash)(const std::uint8_t *, std::uint64_t, const std::uint8_t *, std::uint64_t,
                             const std::uint8_t *, std::uint64_t, const std::uint8_t *, int);
  Engine ref, avx2;
};

const Set kSets[] = {
    {"ML-DSA-44",
     1312,
     2560,
     2420,
     VESK_MLDSA_ML_DSA_44_verify_pre_hash,
     {mldsa_ref44_verify, mldsa_ref44_verify_extmu, mldsa_ref44_open, mldsa_ref44_verify_pre_hash_internal},
     {mldsa_avx244_verify, mldsa_avx244_verify_extmu, mldsa_avx244_open,
      mldsa_avx244_verify_pre_hash_internal}},
    {"ML-DSA-65",
     1952,
     4032,
     3309,
     VESK_MLDSA_ML_DSA_65_verify_pre_hash,
     {mldsa_ref65_verify, mldsa_ref65_verify_extmu, mldsa_ref65_open, mldsa_ref65_verify_pre_hash_internal},
     {mldsa_avx265_verify, mldsa_avx265_verify_extmu, mldsa_avx265_open,
      mldsa_avx265_verify_pre_hash_internal}},
    {"ML-DSA-87",
     2592,
     4896,
     4627,
     VESK_MLDSA_ML_DSA_87_verify_pre_hash,
     {mldsa_ref87_verify, mldsa_ref87_verify_extmu, mldsa_ref87_open, mldsa_ref87_verify_pre_hash_internal},
     {mldsa_avx287_verify, mldsa_avx287_verify_extmu, mldsa_avx287_open,
      mldsa_avx287_verify_pre_hash_internal}},
};

enum Form { kPure, kContext, kPreHash, kExternalMu, kSignedMessage, kForms };

constexpr int kHashSha256 = 2;  // the pre-hash form's hash identifier (digest of 32 bytes)

// One key pair and a valid deterministic signature of each form.
struct Case {
  VESK_MLDSA *handle = nullptr;
  Bytes pk, message, context, digest, mu;
  Bytes sig[kForms];  // kSignedMessage: signature || message, under the context
};

Bytes text(const char *s) { return Bytes(s, s + std::strlen(s)); }

const Case &case_for(std::size_t index) {
  static Case cases[3];
  Case &c = cases[index];
  if (c.handle != nullptr) {
    return c;
  }
  const Set &s = kSets[index];
  c.handle = VESK_MLDSA_new(s.name);
  if (c.handle == nullptr) {
    std::abort();
  }
  c.pk.resize(s.pk_bytes);
  Bytes sk(s.sk_bytes);
  std::uint8_t seed[32] = {0x5E, static_cast<std::uint8_t>(index)};
  if (VESK_MLDSA_keypair_internal(c.handle, c.pk.data(), sk.data(), seed) != 0) {
    std::abort();
  }
  c.message = text("a message for the ML-DSA verification harness");
  c.context = text("fuzz context");
  c.digest.assign(32, 0xD1);
  c.mu.assign(64, 0x3C);
  const std::uint8_t rnd[32] = {};
  auto sign = [&](Bytes &out, const Bytes &m, const Bytes &pre, int externalmu) {
    out.resize(s.sig_bytes);
    std::uint64_t len = out.size();
    if (VESK_MLDSA_sign_internal(c.handle, out.data(), &len, m.data(), m.size(),
                                 pre.empty() ? nullptr : pre.data(), pre.size(), rnd, sk.data(),
                                 externalmu) != 0 ||
        len != s.sig_bytes) {
      std::abort();
    }
  };
  Bytes pure_prefix = {0, 0};
  Bytes ctx_prefix = {0, static_cast<std::uint8_t>(c.context.size())};
  ctx_prefix.insert(ctx_prefix.end(), c.context.begin(), c.context.end());
  sign(c.sig[kPure], c.message, pure_prefix, 0);
  sign(c.sig[kContext], c.message, ctx_prefix, 0);
  sign(c.sig[kExternalMu], c.mu, {}, 1);
  c.sig[kPreHash].resize(s.sig_bytes);
  std::uint64_t len = s.sig_bytes;
  if (VESK_MLDSA_sign_pre_hash_internal(c.handle, c.sig[kPreHash].data(), &len, c.digest.data(),
                                        c.digest.size(), c.context.data(), c.context.size(), rnd, sk.data(),
                                        kHashSha256) != 0) {
    std::abort();
  }
  c.sig[kSignedMessage] = c.sig[kContext];
  c.sig[kSignedMessage].insert(c.sig[kSignedMessage].end(), c.message.begin(), c.message.end());
  VESK_MLDSA_secure_zero(sk.data(), sk.size());
  return c;
}

void apply_diff(Bytes &buf, std::size_t start, const vesk::fuzz::Input &in) {
  for (std::size_t i = 0; i < in.size && start + i < buf.size(); ++i) {
    buf[start + i] ^= in.data[i];
  }
}

const std::uint8_t *ptr(const Bytes &b) { return b.empty() ? nullptr : b.data(); }

// Runs one form through the front door and one engine; returns whether each accepted.
struct Results {
  bool front, engine;
};

Results run(const Set &s, const Engine &e, const Case &c, Form form, const Bytes &sig, const Bytes &pk,
            const Bytes &side, const Bytes &ctx, int hash_id, bool front_door) {
  Results r{false, false};
  switch (form) {
    case kPure:
      if (front_door) {
        r.front = VESK_MLDSA_verify(c.handle, ptr(sig), sig.size(), ptr(side), side.size(), pk.data()) == 0;
      }
      r.engine = e.verify(ptr(sig), sig.size(), ptr(side), side.size(), nullptr, 0, pk.data()) == 0;
      break;
    case kContext:
      if (front_door) {
        r.front = VESK_MLDSA_verify_with_context(c.handle, ptr(sig), sig.size(), ptr(side), side.size(),
                                                 ptr(ctx), ctx.size(), pk.data()) == 0;
      }
      r.engine = e.verify(ptr(sig), sig.size(), ptr(side), side.size(), ptr(ctx), ctx.size(), pk.data()) == 0;
      break;
    case kPreHash:
      if (front_door) {
        r.front = s.verify_pre_hash(ptr(sig), sig.size(), ptr(side), side.size(), ptr(ctx), ctx.size(),
                                    pk.data(), hash_id) == 0;
      }
      r.engine = e.verify_pre_hash(ptr(sig), sig.size(), ptr(side), side.size(), ptr(ctx), ctx.size(),
                                   pk.data(), hash_id) == 0;
      break;
    case kExternalMu:
      // mu is exactly 64 bytes: the side buffer keeps that length.
      if (front_door) {
        r.front = VESK_MLDSA_verify_extmu(c.handle, ptr(sig), sig.size(), side.data(), pk.data()) == 0;
      }
      r.engine = e.verify_extmu(ptr(sig), sig.size(), side.data(), pk.data()) == 0;
      break;
    case kSignedMessage: {
      // m holds exactly the message part of sm, as the open functions require.
      const std::size_t m_bytes = sig.size() > s.sig_bytes ? sig.size() - s.sig_bytes : 0;
      auto open_one = [&](auto &&call) {
        Bytes m(m_bytes == 0 ? 1 : m_bytes, 0xA5);
        std::uint64_t mlen = 12345;
        const bool ok = call(m.data(), &mlen) == 0;
        if (ok && (mlen != m_bytes || std::memcmp(m.data(), sig.data() + s.sig_bytes, m_bytes) != 0)) {
          std::abort();
        }
        if (!ok && mlen != 0) {
          std::abort();
        }
        return ok;
      };
      if (front_door) {
        r.front = open_one([&](std::uint8_t *m, std::uint64_t *mlen) {
          return VESK_MLDSA_open(c.handle, m, mlen, ptr(sig), sig.size(), ptr(ctx), ctx.size(), pk.data());
        });
      }
      r.engine = open_one([&](std::uint8_t *m, std::uint64_t *mlen) {
        return e.open(m, mlen, ptr(sig), sig.size(), ptr(ctx), ctx.size(), pk.data());
      });
      break;
    }
    default:
      std::abort();
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  vesk::fuzz::Input in{data, size};
  const std::size_t index = in.byte() % 3;
  const Form form = static_cast<Form>(in.byte() % kForms);
  const std::uint8_t mode = in.byte();
  const std::uint8_t offset = in.byte();
  const std::uint8_t extra = in.byte();
  const Set &s = kSets[index];
  const Case &c = case_for(index);

  // Exact-sized heap copies of every input, so that the address sanitizer sees any overread.
  Bytes sig = c.sig[form], pk = c.pk, ctx = c.context;
  Bytes side = form == kPreHash ? c.digest : form == kExternalMu ? c.mu : c.message;
  int hash_id = kHashSha256;
  // bit 0: diff over the signature (or signed message), at offset/256 of its length;
  // bit 1: diff over the public key; bit 2: diff over the message side; bit 3: diff over the
  // context; bit 4: signature length changed by (extra % 5) - 2; bit 5: hash identifier
  // extra % 14 (pre-hash form); bit 6: context length extra (up to 255).
  if (mode & 1) {
    apply_diff(sig, sig.size() * offset / 256, in);
  }
  if (mode & 2) {
    apply_diff(pk, pk.size() * offset / 256, in);
  }
  if (mode & 4) {
    apply_diff(side, side.size() * offset / 256, in);
  }
  if (mode & 8) {
    apply_diff(ctx, 0, in);
  }
  if (mode & 16) {
    sig.resize(sig.size() + (extra % 5) - 2, 0);
  }
  if (mode & 32) {
    hash_id = extra % 14;
  }
  if (mode & 64) {
    ctx.resize(extra, 0x77);
  }
  if (form == kPure) {
    ctx.clear();
  }
  if (form == kExternalMu) {
    side.resize(64);
  }

  // The signed-message form carries its message inside sm; the side buffer is not used there.
  const Bytes &side_signed = form == kPreHash ? c.digest : form == kExternalMu ? c.mu : c.message;
  const bool untouched = sig == c.sig[form] && pk == c.pk &&
                         (form == kSignedMessage || side == side_signed) &&
                         (form == kPure || form == kExternalMu || ctx == c.context) &&
                         (form != kPreHash || hash_id == kHashSha256);

  const Results ref = run(s, s.ref, c, form, sig, pk, side, ctx, hash_id, true);
  if (ref.front != ref.engine) {
    std::abort();
  }
  if (VESK_KEM_has_avx2()) {
    const Results avx2 = run(s, s.avx2, c, form, sig, pk, side, ctx, hash_id, false);
    if (avx2.engine != ref.engine) {
      std::abort();
    }
  }
  const bool only_key_changed_under_mu =
      form == kExternalMu && pk != c.pk && sig == c.sig[form] && side == side_signed;
  if (ref.front != untouched && !(only_key_changed_under_mu && ref.front)) {
    std::abort();
  }
  return 0;
}
