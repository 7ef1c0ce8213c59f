// Helpers of the key-encoding suites: OpenSSL's own DER parser as an outside judge, the PEM
// layout rules, and malformed-input loops that hand each candidate over in a heap block of
// exactly its size (so that the sanitizer build catches any read past the end).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/vectors.h"

namespace vesk::test::keys {

// Runs `openssl asn1parse -inform DER` over der; true when it parses the whole input.
bool openssl_parses_der(const Bytes &der);

// Checks text is begin line, base64 lines of 64 characters (the last one 1 to 64), end line,
// each line ending in a line feed, and nothing else; returns the decoded body (via OpenSSL's
// one-shot decoder, independent of the BIO path under test).
Bytes check_pem_layout(const std::string &text, const std::string &label);

// Every prefix der[0..i) for i < der.size(), as an exact-size heap copy.
void for_each_truncation(const Bytes &der, const std::function<void(const Bytes &)> &f);

// Single-byte mutations of the first `span` bytes with values that matter to a DER reader
// (0x00, 0x7F, 0x80, 0x81, 0x82, 0x84, 0x85, 0xFF, the byte ± 1), then `random_rounds`
// inputs with a few random bytes changed and a random truncation (fixed seed).
void for_each_mutation(const Bytes &der, std::size_t span, int random_rounds,
                       const std::function<void(const Bytes &)> &f);

// PEM texts for the label whose bodies are random mixes of base64 characters, padding, line
// feeds, dashes and other bytes, some of them a valid body with a few characters changed
// (fixed seed).
void for_each_random_pem(const std::string &label, const std::string &valid_text, int rounds,
                         const std::function<void(const std::string &)> &f);

// Hex of a fixed pattern of n bytes (keys whose content does not matter to the encoders).
Bytes pattern_bytes(std::size_t n, std::uint8_t salt);

inline Bytes to_bytes(const std::string &s) { return Bytes(s.begin(), s.end()); }

}  // namespace vesk::test::keys
