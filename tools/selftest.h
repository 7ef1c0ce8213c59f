// Known-answer self-test: for each algorithm, fixed inputs chosen by this project, the library's
// outputs, and the SHA3-256 digest those outputs must have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

struct SelftestCase {
  std::string algorithm;  // canonical name
  const char *expected;   // SHA3-256 of the outputs, hex
};

const std::vector<SelftestCase> &selftest_cases();

// Runs the case's fixed operations and hashes their outputs:
//   ML-KEM:  key pair from the seed 00 01 .. 3f, then deterministic encapsulation with the coins
//            80 81 .. 9f; digest of ek || dk || ct || ss (decapsulation must give ss back).
//   ML-DSA:  key pair from xi = 00 01 .. 1f, then a deterministic signature (rnd = 0^32, empty
//            context) of the message below; digest of pk || sk || sig (the signature must verify).
//   SLH-DSA: key pair from the seeds 00 01 .., 40 41 .., 80 81 .. (n bytes each); for the 128f sets
//            also a deterministic signature of the message; digest of pk || sk [|| sig].
// False when an operation fails or a consistency check does not hold.
bool selftest_digest(const std::string &algorithm, uint8_t digest[32]);

extern const char kSelftestMessage[];

}  // namespace tool
