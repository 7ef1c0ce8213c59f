// The nine per-set KEM operations held by the static algorithm records. Private to the library
// (hidden visibility); each picks the engine build on every call.
#pragma once

#include <cstdint>

extern "C" {
std::int32_t vesk_mlkem_keypair_512(std::uint8_t *pk, std::uint8_t *sk);
std::int32_t vesk_mlkem_keypair_768(std::uint8_t *pk, std::uint8_t *sk);
std::int32_t vesk_mlkem_keypair_1024(std::uint8_t *pk, std::uint8_t *sk);
std::int32_t vesk_mlkem_encaps_512(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk);
std::int32_t vesk_mlkem_encaps_768(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk);
std::int32_t vesk_mlkem_encaps_1024(std::uint8_t *ct, std::uint8_t *ss, const std::uint8_t *pk);
std::int32_t vesk_mlkem_decaps_512(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk);
std::int32_t vesk_mlkem_decaps_768(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk);
std::int32_t vesk_mlkem_decaps_1024(std::uint8_t *ss, const std::uint8_t *ct, const std::uint8_t *sk);
}
