// Generated from slhdsa/src/shell.cmake by cmake/shell/generate.cmake: edit the list, not this file.
// The per-set SLH-DSA functions: each passes its set's parameter record to the checked operation.
#include "slhdsa/src/adapters.h"
#include "vesk/engine/slhdsa.h"
#include "vesk/slhdsa.h"

using namespace vesk::slhdsa_sets;

extern "C" {

// ---- SLH-DSA-SHA2-128s
int32_t VESK_SLHDSA_SHA2_128s_keypair(uint8_t *pk, uint8_t *sk) {
  // No lengths are passed, so the caller must provide the room: 32 bytes for pk and 64 for sk in
  // this set. The second half of sk repeats pk, which the private key import relies on when a DER
  // holds both.
  return checked_keypair(&slh_dsa_sha2_128s, pk, sk);
}
// sig_len is a pointer because the signature's length travels through it, while sk comes without a
// length and must be a full key of this set. A signature here takes 7856 bytes.
int32_t VESK_SLHDSA_SHA2_128s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                   const uint8_t *sk) {
  return checked_sign(&slh_dsa_sha2_128s, sig, sig_len, msg, msg_len, sk);
}
// The message comes first here but the signature comes first in sign. Both are a byte pointer and
// a size, so swapping the pairs still compiles.
int32_t VESK_SLHDSA_SHA2_128s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                     const uint8_t *pk) {
  return checked_verify(&slh_dsa_sha2_128s, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHA2-128f
int32_t VESK_SLHDSA_SHA2_128f_keypair(uint8_t *pk, uint8_t *sk) {
  // These keys have the same sizes as those of SHA2-128s, so length cannot tell the two apart. To
  // keep the right OID, export them through the _ex functions with set id 2; the plain exports
  // would label them as set 1.
  return checked_keypair(&slh_dsa_sha2_128f, pk, sk);
}
int32_t VESK_SLHDSA_SHA2_128f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                   const uint8_t *sk) {
  // The record must be the one the key was made with: a 128s key has the same size and would not
  // be noticed by its length. Signatures grow to 17088 bytes, against 7856 for 128s.
  return checked_sign(&slh_dsa_sha2_128f, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHA2_128f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                     const uint8_t *pk) {
  return checked_verify(&slh_dsa_sha2_128f, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHA2-192s
int32_t VESK_SLHDSA_SHA2_192s_keypair(uint8_t *pk, uint8_t *sk) {
  // Needs 48 bytes for pk and 96 for sk; buffers sized for a 128-bit set are too short.
  return checked_keypair(&slh_dsa_sha2_192s, pk, sk);
}
int32_t VESK_SLHDSA_SHA2_192s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                   const uint8_t *sk) {
  // A signature of this set takes 16224 bytes.
  return checked_sign(&slh_dsa_sha2_192s, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHA2_192s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                     const uint8_t *pk) {
  return checked_verify(&slh_dsa_sha2_192s, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHA2-192f
int32_t VESK_SLHDSA_SHA2_192f_keypair(uint8_t *pk, uint8_t *sk) {
  // Set id 4 in the key encodings, sharing the 48 and 96 byte key sizes with set 3.
  return checked_keypair(&slh_dsa_sha2_192f, pk, sk);
}
int32_t VESK_SLHDSA_SHA2_192f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                   const uint8_t *sk) {
  // A signature takes 35664 bytes, more than the 29792 of SHA2-256s, so the security level alone
  // does not give the largest buffer needed.
  return checked_sign(&slh_dsa_sha2_192f, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHA2_192f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                     const uint8_t *pk) {
  return checked_verify(&slh_dsa_sha2_192f, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHA2-256s
int32_t VESK_SLHDSA_SHA2_256s_keypair(uint8_t *pk, uint8_t *sk) {
  // Needs 64 bytes for pk and 128 for sk, the largest key sizes in the family.
  return checked_keypair(&slh_dsa_sha2_256s, pk, sk);
}
int32_t VESK_SLHDSA_SHA2_256s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                   const uint8_t *sk) {
  return checked_sign(&slh_dsa_sha2_256s, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHA2_256s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                     const uint8_t *pk) {
  return checked_verify(&slh_dsa_sha2_256s, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHA2-256f
int32_t VESK_SLHDSA_SHA2_256f_keypair(uint8_t *pk, uint8_t *sk) {
  return checked_keypair(&slh_dsa_sha2_256f, pk, sk);
}
int32_t VESK_SLHDSA_SHA2_256f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                   const uint8_t *sk) {
  // At 49856 bytes this signature size, shared with SHAKE-256f, is the largest of the twelve sets;
  // a buffer meant for every set must hold it.
  return checked_sign(&slh_dsa_sha2_256f, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHA2_256f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                     const uint8_t *pk) {
  return checked_verify(&slh_dsa_sha2_256f, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHAKE-128s
int32_t VESK_SLHDSA_SHAKE_128s_keypair(uint8_t *pk, uint8_t *sk) {
  // Set id 7: the SHAKE sets follow the six SHA2 ones in the same order. Key and signature sizes
  // equal those of SHA2-128s, so only the record separates the two hash families here.
  return checked_keypair(&slh_dsa_shake_128s, pk, sk);
}
int32_t VESK_SLHDSA_SHAKE_128s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                    const uint8_t *sk) {
  return checked_sign(&slh_dsa_shake_128s, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHAKE_128s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                      const uint8_t *pk) {
  // A signature made under SHA2-128s has the length expected here, yet does not verify, because
  // the hashes differ.
  return checked_verify(&slh_dsa_shake_128s, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHAKE-128f
int32_t VESK_SLHDSA_SHAKE_128f_keypair(uint8_t *pk, uint8_t *sk) {
  return checked_keypair(&slh_dsa_shake_128f, pk, sk);
}
int32_t VESK_SLHDSA_SHAKE_128f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                    const uint8_t *sk) {
  return checked_sign(&slh_dsa_shake_128f, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHAKE_128f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                      const uint8_t *pk) {
  return checked_verify(&slh_dsa_shake_128f, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHAKE-192s
int32_t VESK_SLHDSA_SHAKE_192s_keypair(uint8_t *pk, uint8_t *sk) {
  // Set id 9, whose OID ends in 28 (9 plus 19). The plain exports would write 22, the suffix of
  // set 3, for the same key lengths.
  return checked_keypair(&slh_dsa_shake_192s, pk, sk);
}
int32_t VESK_SLHDSA_SHAKE_192s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                    const uint8_t *sk) {
  return checked_sign(&slh_dsa_shake_192s, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHAKE_192s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                      const uint8_t *pk) {
  return checked_verify(&slh_dsa_shake_192s, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHAKE-192f
int32_t VESK_SLHDSA_SHAKE_192f_keypair(uint8_t *pk, uint8_t *sk) {
  return checked_keypair(&slh_dsa_shake_192f, pk, sk);
}
int32_t VESK_SLHDSA_SHAKE_192f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                    const uint8_t *sk) {
  return checked_sign(&slh_dsa_shake_192f, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHAKE_192f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                      const uint8_t *pk) {
  return checked_verify(&slh_dsa_shake_192f, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHAKE-256s
int32_t VESK_SLHDSA_SHAKE_256s_keypair(uint8_t *pk, uint8_t *sk) {
  // Set id 11; the 64-byte pk and 128-byte sk match set 5 in size but not in use.
  return checked_keypair(&slh_dsa_shake_256s, pk, sk);
}
int32_t VESK_SLHDSA_SHAKE_256s_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                    const uint8_t *sk) {
  return checked_sign(&slh_dsa_shake_256s, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHAKE_256s_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                      const uint8_t *pk) {
  return checked_verify(&slh_dsa_shake_256s, msg, msg_len, sig, sig_len, pk);
}

// ---- SLH-DSA-SHAKE-256f
int32_t VESK_SLHDSA_SHAKE_256f_keypair(uint8_t *pk, uint8_t *sk) {
  // Set id 12, the last the key encodings accept, with OID suffix 31.
  return checked_keypair(&slh_dsa_shake_256f, pk, sk);
}
int32_t VESK_SLHDSA_SHAKE_256f_sign(uint8_t *sig, size_t *sig_len, const uint8_t *msg, size_t msg_len,
                                    const uint8_t *sk) {
  return checked_sign(&slh_dsa_shake_256f, sig, sig_len, msg, msg_len, sk);
}
int32_t VESK_SLHDSA_SHAKE_256f_verify(const uint8_t *msg, size_t msg_len, const uint8_t *sig, size_t sig_len,
                                      const uint8_t *pk) {
  // The record, pk and signature must all belong to this set; pk carries no length or set id that
  // could reveal a mix-up.
  return checked_verify(&slh_dsa_shake_256f, msg, msg_len, sig, sig_len, pk);
}

}  // extern "C"
