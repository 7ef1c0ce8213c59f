// The vesk-pqc tool's key-file reader on arbitrary file contents: the input is written to a file
// and read back as a private key and as a public key. A key that loads must be consistent (the
// sizes of its algorithm, a seed of the family's length) and must survive the tool's own round trip: written
// as PEM and read again, it gives the same bytes.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/keys.h"

namespace {

const std::string &scratch_path() {
  static const std::string path = [] {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/vesk_fuzz_tool_keys." +
           std::to_string(getpid()) + ".pem";
  }();
  return path;
}

void write_scratch(const void *data, std::size_t size) {
  std::FILE *f = std::fopen(scratch_path().c_str(), "wb");
  if (f == nullptr) {
    std::abort();
  }
  if (size != 0 && std::fwrite(data, 1, size, f) != size) {
    std::abort();
  }
  if (std::fclose(f) != 0) {
    std::abort();
  }
}

bool same(const tool::SecretBytes &a, const tool::SecretBytes &b) {
  return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

void check_private(const tool::PrivateKey &key) {
  const tool::Algorithm &a = *key.algorithm;
  if (key.secret_key.size() != a.secret_key) {
    std::abort();
  }
  if (!key.public_key.empty() && key.public_key.size() != a.public_key) {
    std::abort();
  }
  switch (a.family) {
    case tool::Family::MlKem:
      if (key.seed.size() != 0 && key.seed.size() != 64) {
        std::abort();
      }
      break;
    case tool::Family::MlDsa:
      if (key.seed.size() != 0 && key.seed.size() != 32) {
        std::abort();
      }
      break;
    case tool::Family::SlhDsa:
      if (key.seed.size() != 0 || key.public_key.size() != a.public_key) {
        std::abort();
      }
      break;
  }
  // Written in every form the key allows (the seed and both forms need its seed; SLH-DSA has
  // one form) and read again, it gives the same key.
  const bool has_seed = key.seed.size() != 0;
  for (tool::KeyFormat format : {tool::KeyFormat::seed, tool::KeyFormat::both, tool::KeyFormat::expanded}) {
    if (a.family == tool::Family::SlhDsa && format != tool::KeyFormat::seed) {
      continue;
    }
    if (a.family != tool::Family::SlhDsa && format != tool::KeyFormat::expanded && !has_seed) {
      continue;
    }
    std::string pem, error;
    if (!tool::private_key_pem(key, format, pem, error)) {
      std::abort();
    }
    write_scratch(pem.data(), pem.size());
    tool::wipe_string(pem);
    tool::PrivateKey again;
    if (!tool::load_private_key(scratch_path(), nullptr, again, error)) {
      std::abort();
    }
    const bool seed_kept = a.family == tool::Family::SlhDsa || format != tool::KeyFormat::expanded;
    if (again.algorithm != key.algorithm || !same(again.secret_key, key.secret_key) ||
        (seed_kept && !same(again.seed, key.seed)) ||
        (!again.public_key.empty() && !key.public_key.empty() && again.public_key != key.public_key)) {
      std::abort();
    }
  }
}

void check_public(const tool::PublicKey &key) {
  const tool::Algorithm &a = *key.algorithm;
  if (key.key.size() != a.public_key) {
    std::abort();
  }
  std::string pem, error;
  if (!tool::public_key_pem(a, key.key, pem, error)) {
    std::abort();
  }
  write_scratch(pem.data(), pem.size());
  tool::PublicKey again;
  if (!tool::load_public_key(scratch_path(), again, error) || again.algorithm != key.algorithm ||
      again.key != key.key) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string error;
  {
    write_scratch(data, size);
    tool::PrivateKey key;
    if (tool::load_private_key(scratch_path(), nullptr, key, error)) {
      if (key.algorithm == nullptr) {
        std::abort();
      }
      check_private(key);
    } else if (error.empty()) {
      std::abort();  // a refusal always says why
    }
  }
  {
    write_scratch(data, size);
    tool::PublicKey key;
    error.clear();
    if (tool::load_public_key(scratch_path(), key, error)) {
      if (key.algorithm == nullptr) {
        std::abort();
      }
      check_public(key);
    } else if (error.empty()) {
      std::abort();
    }
  }
  std::remove(scratch_path().c_str());
  return 0;
}
