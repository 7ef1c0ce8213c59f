# The exported FIPS 202 services of the lattice engines, once per engine (ML-KEM, ML-DSA) and
# build. The instance files and their declarations (vesk/engine/fips202.h, included by
# vesk/hash.h) are written from this list by cmake/shell/generate.cmake. @P@@B@Hash names the
# operation set of fips202/fips202.h (MlkemRefHash, MldsaAvx2Hash, ...).
shell_set(mlkem Mlkem "mlkem")
shell_set(mldsa Mldsa "mldsa")
shell_build(ref Ref "portable build")
shell_build(avx2 Avx2 "AVX2 build")

shell_op(keccakf1600_xor_bytes RETURNS void NAME "@SET@_@BUILD@_keccakf1600_xor_bytes"
         PARAMS "uint64_t *state, const uint8_t *data, uint32_t offset, uint32_t length"
         CALL "vesk::fips202::@P@@B@Hash::keccakf1600_xor_bytes")
shell_op(keccakf1600_extract_bytes RETURNS void NAME "@SET@_@BUILD@_keccakf1600_extract_bytes"
         PARAMS "const uint64_t *state, uint8_t *out, uint32_t offset, uint32_t length"
         CALL "vesk::fips202::@P@@B@Hash::keccakf1600_extract_bytes")
shell_op(keccakf1600x4_xor_bytes RETURNS void NAME "@SET@_@BUILD@_keccakf1600x4_xor_bytes"
         PARAMS "uint64_t *state, const uint8_t *data0, const uint8_t *data1, const uint8_t *data2, const uint8_t *data3, uint32_t offset, uint32_t length"
         CALL "vesk::fips202::@P@@B@Hash::keccakf1600x4_xor_bytes")
shell_op(keccakf1600x4_extract_bytes RETURNS void NAME "@SET@_@BUILD@_keccakf1600x4_extract_bytes"
         PARAMS "const uint64_t *state, uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, uint32_t offset, uint32_t length"
         CALL "vesk::fips202::@P@@B@Hash::keccakf1600x4_extract_bytes")
shell_op(keccakf1600_permute RETURNS void NAME "@SET@_@BUILD@_keccakf1600_permute"
         PARAMS "uint64_t *state"
         CALL "vesk::fips202::@P@@B@Hash::keccakf1600_permute")
shell_op(keccakf1600x4_permute RETURNS void NAME "@SET@_@BUILD@_keccakf1600x4_permute"
         PARAMS "uint64_t *state"
         CALL "vesk::fips202::@P@@B@Hash::keccakf1600x4_permute")
shell_op(mlkem_shake128_init SETS mlkem RETURNS void NAME "@SET@_@BUILD@_shake128_init"
         PARAMS "keccak_state *state"
         CALL "vesk::fips202::@P@@B@Hash::shake128_init")
shell_op(shake128_absorb_once SETS mlkem RETURNS void NAME "@SET@_@BUILD@_shake128_absorb_once"
         PARAMS "keccak_state *state, const uint8_t *input, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::shake128_absorb_once")
shell_op(shake128_squeezeblocks SETS mlkem RETURNS void NAME "@SET@_@BUILD@_shake128_squeezeblocks"
         PARAMS "uint8_t *output, size_t nblocks, keccak_state *state"
         CALL "vesk::fips202::@P@@B@Hash::shake128_squeezeblocks")
shell_op(mlkem_shake128_release SETS mlkem RETURNS void NAME "@SET@_@BUILD@_shake128_release"
         PARAMS "keccak_state *state"
         CALL "vesk::fips202::@P@@B@Hash::shake128_release")
shell_op(shake128x4_init RETURNS void NAME "@SET@_@BUILD@_shake128x4_init"
         PARAMS "keccak_state_x4 *state"
         CALL "vesk::fips202::@P@@B@Hash::shake128x4_init")
shell_op(shake128x4_absorb_once RETURNS void NAME "@SET@_@BUILD@_shake128x4_absorb_once"
         PARAMS "keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1, const uint8_t *in2, const uint8_t *in3, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::shake128x4_absorb_once")
shell_op(shake128x4_squeezeblocks RETURNS void NAME "@SET@_@BUILD@_shake128x4_squeezeblocks"
         PARAMS "uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t nblocks, keccak_state_x4 *state"
         CALL "vesk::fips202::@P@@B@Hash::shake128x4_squeezeblocks")
shell_op(shake128x4_release RETURNS void NAME "@SET@_@BUILD@_shake128x4_release"
         PARAMS "keccak_state_x4 *state"
         CALL "vesk::fips202::@P@@B@Hash::shake128x4_release")
shell_op(shake256 RETURNS void NAME "@SET@_@BUILD@_shake256"
         PARAMS "uint8_t *output, size_t outlen, const uint8_t *input, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::shake256")
shell_op(shake256x4 SETS mlkem RETURNS void NAME "@SET@_@BUILD@_shake256x4"
         PARAMS "uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t outlen, const uint8_t *in0, const uint8_t *in1, const uint8_t *in2, const uint8_t *in3, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::shake256x4")
shell_op(sha3_256 SETS mlkem RETURNS void NAME "@SET@_@BUILD@_sha3_256"
         PARAMS "uint8_t *output, const uint8_t *input, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::sha3_256")
shell_op(sha3_512 SETS mlkem RETURNS void NAME "@SET@_@BUILD@_sha3_512"
         PARAMS "uint8_t *output, const uint8_t *input, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::sha3_512")
shell_op(mldsa_shake128_init SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake128_init"
         PARAMS "mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake128_init")
shell_op(shake128_absorb SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake128_absorb"
         PARAMS "mld_shake_ctx *ctx, const uint8_t *input, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::shake128_absorb")
shell_op(shake128_finalize SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake128_finalize"
         PARAMS "mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake128_finalize")
shell_op(shake128_squeeze SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake128_squeeze"
         PARAMS "uint8_t *output, size_t outlen, mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake128_squeeze")
shell_op(mldsa_shake128_release SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake128_release"
         PARAMS "mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake128_release")
shell_op(shake256_init SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256_init"
         PARAMS "mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake256_init")
shell_op(shake256_absorb SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256_absorb"
         PARAMS "mld_shake_ctx *ctx, const uint8_t *input, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::shake256_absorb")
shell_op(shake256_finalize SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256_finalize"
         PARAMS "mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake256_finalize")
shell_op(shake256_squeeze SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256_squeeze"
         PARAMS "uint8_t *output, size_t outlen, mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake256_squeeze")
shell_op(shake256_release SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256_release"
         PARAMS "mld_shake_ctx *ctx"
         CALL "vesk::fips202::@P@@B@Hash::shake256_release")
shell_op(shake256x4_init SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256x4_init"
         PARAMS "keccak_state_x4 *state"
         CALL "vesk::fips202::@P@@B@Hash::shake256x4_init")
shell_op(shake256x4_absorb_once SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256x4_absorb_once"
         PARAMS "keccak_state_x4 *state, const uint8_t *in0, const uint8_t *in1, const uint8_t *in2, const uint8_t *in3, size_t inlen"
         CALL "vesk::fips202::@P@@B@Hash::shake256x4_absorb_once")
shell_op(shake256x4_squeezeblocks SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256x4_squeezeblocks"
         PARAMS "uint8_t *out0, uint8_t *out1, uint8_t *out2, uint8_t *out3, size_t nblocks, keccak_state_x4 *state"
         CALL "vesk::fips202::@P@@B@Hash::shake256x4_squeezeblocks")
shell_op(shake256x4_release SETS mldsa RETURNS void NAME "@SET@_@BUILD@_shake256x4_release"
         PARAMS "keccak_state_x4 *state"
         CALL "vesk::fips202::@P@@B@Hash::shake256x4_release")

shell_header(include/vesk/engine/fips202.h GUARD VESK_ENGINE_FIPS202_H BUILDS ref avx2
  INCLUDES <stddef.h> <stdint.h> vesk/export.h vesk/hash.h
  DOC "libvesk-pqc: the FIPS 202 services of the lattice engines, one copy per engine build:
   mlkem_ref_ (portable ML-KEM), mlkem_avx2_ (AVX2 ML-KEM), mldsa_ref_ (portable ML-DSA),
   mldsa_avx2_ (AVX2 ML-DSA). vesk/hash.h describes the operations, the state records and the
   layouts.")
shell_source(fips202/instances_ref.cpp BUILD ref
  DOC "The FIPS 202 services of the portable builds: the exported C names over the operation sets of fips202/fips202.h, with the portable 4-way permutation."
  INCLUDES <cstddef> fips202/fips202.h vesk/hash.h)
shell_source(fips202/instances_avx2.cpp BUILD avx2
  DOC "The FIPS 202 services of the AVX2 builds: the exported C names over the operation sets of fips202/fips202.h, with the AVX2 4-way permutation."
  INCLUDES <cstddef> fips202/fips202.h vesk/hash.h)
