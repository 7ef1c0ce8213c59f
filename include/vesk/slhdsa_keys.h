/* Generated from slhdsa/src/key_shell.cmake by cmake/shell/generate.cmake: edit the list, not this file. */
/* libvesk-pqc: the SLH-DSA key-encoding functions, included by vesk/slhdsa.h, which describes
   their arguments and results. */
#ifndef VESK_SLHDSA_KEYS_H
#define VESK_SLHDSA_KEYS_H

#include <stdint.h>

#include "vesk/export.h"

/* Declares the functions that turn raw SLH-DSA keys into DER or PEM and back, in a plain form and
   an _ex form that also carries the parameter-set id. A caller asks for the size with a null
   output, allocates, then calls again with that capacity in the length argument. A raw key's
   length fixes only its security level, so a key of set 8 (SHAKE-128f) exported by a plain
   function comes back from an _ex import as set 1. */
VESK_BEGIN_DECLS

/* ---- public keys */
VESK_API int32_t VESK_SLHDSA_export_public_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                   uint64_t *der_len);
/* der_len must be the encoding's exact length, not the buffer's capacity, since trailing bytes are
   refused: a 32-byte public key encodes to 50 bytes. */
VESK_API int32_t VESK_SLHDSA_import_public_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                                   uint64_t *key_len);
VESK_API int32_t VESK_SLHDSA_export_public_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                                   uint64_t *pem_len);
VESK_API int32_t VESK_SLHDSA_import_public_key_pem(const char *pem, uint64_t pem_len, uint8_t *key,
                                                   uint64_t *key_len);

/* ---- private keys */
VESK_API int32_t VESK_SLHDSA_export_private_key_der(const uint8_t *key, uint64_t key_len, uint8_t *der,
                                                    uint64_t *der_len);
/* For a 64-byte private key, the public key in a version 1 encoding must equal bytes 32 to 63. */
VESK_API int32_t VESK_SLHDSA_import_private_key_der(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                                    uint64_t *key_len);
VESK_API int32_t VESK_SLHDSA_export_private_key_pem(const uint8_t *key, uint64_t key_len, char *pem,
                                                    uint64_t *pem_len);
VESK_API int32_t VESK_SLHDSA_import_private_key_pem(const char *pem, uint64_t pem_len, uint8_t *key,
                                                    uint64_t *key_len);

/* ---- public keys, the _ex forms */
VESK_API int32_t VESK_SLHDSA_export_public_key_der_ex(int32_t set_id, const uint8_t *key, uint64_t key_len,
                                                      uint8_t *der, uint64_t *der_len);
VESK_API int32_t VESK_SLHDSA_import_public_key_der_ex(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                                      uint64_t *key_len, int32_t *set_id);
/* The id and key length are checked even for a size query: set 3 with a 32-byte key fails, because
   its public keys are 48 bytes. */
VESK_API int32_t VESK_SLHDSA_export_public_key_pem_ex(int32_t set_id, const uint8_t *key, uint64_t key_len,
                                                      char *pem, uint64_t *pem_len);
VESK_API int32_t VESK_SLHDSA_import_public_key_pem_ex(const char *pem, uint64_t pem_len, uint8_t *key,
                                                      uint64_t *key_len, int32_t *set_id);

/* ---- private keys, the _ex forms */
VESK_API int32_t VESK_SLHDSA_export_private_key_der_ex(int32_t set_id, const uint8_t *key, uint64_t key_len,
                                                       uint8_t *der, uint64_t *der_len);
/* A size query returns 0 too, so one call with a null key yields both the length to allocate and
   the set. */
VESK_API int32_t VESK_SLHDSA_import_private_key_der_ex(const uint8_t *der, uint64_t der_len, uint8_t *key,
                                                       uint64_t *key_len, int32_t *set_id);
VESK_API int32_t VESK_SLHDSA_export_private_key_pem_ex(int32_t set_id, const uint8_t *key, uint64_t key_len,
                                                       char *pem, uint64_t *pem_len);
VESK_API int32_t VESK_SLHDSA_import_private_key_pem_ex(const char *pem, uint64_t pem_len, uint8_t *key,
                                                       uint64_t *key_len, int32_t *set_id);

VESK_END_DECLS

#endif /* VESK_SLHDSA_KEYS_H */
