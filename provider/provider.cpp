// Entry point of the vesk provider module: registers the OIDs and signature ids the algorithms
// need (OpenSSL 3.0 knows none of them), creates the child library context and answers the
// core's queries.
#include "provider/provider.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/provider.h>

#include <atomic>
#include <cstring>

#include "vesk/kem.h"

namespace vesk_provider {

namespace {

// The core's BIO functions, the same for every instance in the process; published atomically
// because libraries may initialise the provider from several threads.
std::atomic<OSSL_FUNC_BIO_write_ex_fn *> c_bio_write_ex{nullptr};
std::atomic<OSSL_FUNC_BIO_read_ex_fn *> c_bio_read_ex{nullptr};

const OSSL_PARAM *gettable_params(void *) {
  static const OSSL_PARAM params[] = {
      OSSL_PARAM_DEFN(OSSL_PROV_PARAM_NAME, OSSL_PARAM_UTF8_PTR, nullptr, 0),
      OSSL_PARAM_DEFN(OSSL_PROV_PARAM_VERSION, OSSL_PARAM_UTF8_PTR, nullptr, 0),
      OSSL_PARAM_DEFN(OSSL_PROV_PARAM_BUILDINFO, OSSL_PARAM_UTF8_PTR, nullptr, 0),
      OSSL_PARAM_DEFN(OSSL_PROV_PARAM_STATUS, OSSL_PARAM_INTEGER, nullptr, 0), OSSL_PARAM_END};
  return params;
}

int get_params(void *, OSSL_PARAM params[]) {
  OSSL_PARAM *p;
  if ((p = OSSL_PARAM_locate(params, OSSL_PROV_PARAM_NAME)) != nullptr &&
      !OSSL_PARAM_set_utf8_ptr(p, "libvesk-pqc provider")) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PROV_PARAM_VERSION)) != nullptr &&
      !OSSL_PARAM_set_utf8_ptr(p, VESK_KEM_get_version())) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PROV_PARAM_BUILDINFO)) != nullptr &&
      !OSSL_PARAM_set_utf8_ptr(p, VESK_KEM_get_version())) {
    return 0;
  }
  if ((p = OSSL_PARAM_locate(params, OSSL_PROV_PARAM_STATUS)) != nullptr && !OSSL_PARAM_set_int(p, 1)) {
    return 0;
  }
  return 1;
}

const OSSL_ALGORITHM *query(void *, int operation_id, int *no_cache) {
  *no_cache = 0;
  switch (operation_id) {
    case OSSL_OP_KEYMGMT:
      return keymgmt_algorithms();
    case OSSL_OP_KEM:
      return kem_algorithms();
    case OSSL_OP_SIGNATURE:
      return signature_algorithms();
    case OSSL_OP_ENCODER:
      return encoder_algorithms();
    case OSSL_OP_DECODER:
      return decoder_algorithms();
    default:
      return nullptr;
  }
}

int get_capabilities(void *, const char *capability, OSSL_CALLBACK *cb, void *arg) {
  if (std::strcmp(capability, "TLS-GROUP") == 0) {
    return tls_group_capability(cb, arg);
  }
  if (std::strcmp(capability, "TLS-SIGALG") == 0) {
    return tls_sigalg_capability(cb, arg);
  }
  return 0;
}

void teardown(void *vctx) {
  auto *ctx = static_cast<ProvCtx *>(vctx);
  if (ctx == nullptr) {
    return;
  }
  OSSL_LIB_CTX_free(ctx->libctx);
  OPENSSL_free(ctx);
}

const OSSL_DISPATCH provider_functions[] = {
    {OSSL_FUNC_PROVIDER_TEARDOWN, reinterpret_cast<void (*)(void)>(teardown)},
    {OSSL_FUNC_PROVIDER_GETTABLE_PARAMS, reinterpret_cast<void (*)(void)>(gettable_params)},
    {OSSL_FUNC_PROVIDER_GET_PARAMS, reinterpret_cast<void (*)(void)>(get_params)},
    {OSSL_FUNC_PROVIDER_QUERY_OPERATION, reinterpret_cast<void (*)(void)>(query)},
    {OSSL_FUNC_PROVIDER_GET_CAPABILITIES, reinterpret_cast<void (*)(void)>(get_capabilities)},
    {0, nullptr}};

}  // namespace

int core_bio_write(OSSL_CORE_BIO *bio, const void *data, std::size_t len) {
  std::size_t written = 0;
  OSSL_FUNC_BIO_write_ex_fn *write = c_bio_write_ex.load(std::memory_order_acquire);
  return write != nullptr && write(bio, data, len, &written) && written == len;
}

int core_bio_read(OSSL_CORE_BIO *bio, void *data, std::size_t len, std::size_t *read) {
  OSSL_FUNC_BIO_read_ex_fn *read_ex = c_bio_read_ex.load(std::memory_order_acquire);
  return read_ex != nullptr && read_ex(bio, data, len, read);
}

}  // namespace vesk_provider

using namespace vesk_provider;

extern "C" __attribute__((visibility("default"))) int OSSL_provider_init(const OSSL_CORE_HANDLE *handle,
                                                                         const OSSL_DISPATCH *in,
                                                                         const OSSL_DISPATCH **out,
                                                                         void **provctx) {
  OSSL_FUNC_core_obj_create_fn *obj_create = nullptr;
  OSSL_FUNC_core_obj_add_sigid_fn *obj_add_sigid = nullptr;
  OSSL_FUNC_BIO_write_ex_fn *bio_write = nullptr;
  OSSL_FUNC_BIO_read_ex_fn *bio_read = nullptr;
  for (const OSSL_DISPATCH *f = in; f->function_id != 0; ++f) {
    switch (f->function_id) {
      case OSSL_FUNC_CORE_OBJ_CREATE:
        obj_create = OSSL_FUNC_core_obj_create(f);
        break;
      case OSSL_FUNC_CORE_OBJ_ADD_SIGID:
        obj_add_sigid = OSSL_FUNC_core_obj_add_sigid(f);
        break;
      case OSSL_FUNC_BIO_WRITE_EX:
        bio_write = OSSL_FUNC_BIO_write_ex(f);
        break;
      case OSSL_FUNC_BIO_READ_EX:
        bio_read = OSSL_FUNC_BIO_read_ex(f);
        break;
      default:
        break;
    }
  }
  if (obj_create == nullptr || obj_add_sigid == nullptr || bio_write == nullptr || bio_read == nullptr) {
    return 0;
  }
  c_bio_write_ex.store(bio_write, std::memory_order_release);
  c_bio_read_ex.store(bio_read, std::memory_order_release);
  // Nothing of the library is started here: its operations initialise themselves on first use,
  // and the random source needs a provider that may be loaded after this one.
  // One OID per algorithm; a signature algorithm's signature OID is its key OID, with no digest.
  for (std::size_t i = 0; i < kAlgCount; ++i) {
    const Alg &a = kAlgs[i];
    if (a.oid == nullptr) {
      continue;
    }
    if (!obj_create(handle, a.oid, a.name, a.name)) {
      return 0;
    }
    if (a.family != Family::MlKem && !obj_add_sigid(handle, a.name, "", a.name)) {
      return 0;
    }
  }
  auto *ctx = static_cast<ProvCtx *>(OPENSSL_zalloc(sizeof(ProvCtx)));
  if (ctx == nullptr) {
    return 0;
  }
  ctx->handle = handle;
  // ml-kem.* and ml-dsa.* settings of the provider's configuration section; a malformed value
  // stops the provider from loading rather than writing keys in forms nobody asked for.
  if (!read_form_settings(ctx, in)) {
    OPENSSL_free(ctx);
    return 0;
  }
  // The classical halves of the hybrids and the PKCS#8 encryption run in a child of the calling
  // library context, which sees the providers loaded there (the default provider).
  ctx->libctx = OSSL_LIB_CTX_new_child(handle, in);
  if (ctx->libctx == nullptr) {
    OPENSSL_free(ctx);
    return 0;
  }
  *provctx = ctx;
  *out = provider_functions;
  return 1;
}
