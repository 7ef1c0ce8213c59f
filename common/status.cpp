/*
 * Turns status codes into fixed English texts, with one table per numbering. Codes run downwards
 * from 0, so the negated code is the index, and the returned strings are static and must not be
 * freed.
 */
#include "common/status.h"

namespace vesk {

const char *kem_status_text(std::int32_t code) noexcept {
  static constexpr const char *kTexts[] = {
      "Success",
      "General error",
      "Invalid argument",
      "Null pointer error",
      "Memory allocation error",
      "Random number generation error",
      "Verification failed",
      "Decoding error",
      "Not implemented",
  };
  // Keeps the index within 0 to 8: -7 reads entry 7, "Decoding error".
  if (code > 0 || code < -8) {
    return "Unknown error";
  }
  return kTexts[-code];
}

const char *signature_status_text(std::int32_t code) noexcept {
  static constexpr const char *kTexts[] = {
      "Success",
      "Generic error",
      "Invalid argument",
      "Null pointer",
      "Memory allocation failed",
      "RNG failure",
      "Verification failed",
      "Decoding failed",
      "Not implemented",
      "Cryptographic operation failed",
      "File I/O error",
      "Memory error",
      "Encoding failed",
      "Buffer too small",
      "Invalid signature",
  };
  // The bound must move with the table: -14 reads the last entry, "Invalid signature".
  if (code > 0 || code < -14) {
    return "Unknown error";
  }
  return kTexts[-code];
}

}  // namespace vesk
