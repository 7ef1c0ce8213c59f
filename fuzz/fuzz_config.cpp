// The three configuration loaders on arbitrary file contents, through a temporary file.
#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/slhdsa.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char *scratch_path() {
  static char path[64] = {};
  if (path[0] == '\0') std::snprintf(path, sizeof path, "/tmp/vesk-fuzz-config-%d.ini", static_cast<int>(getpid()));
  return path;
}

// A loaded text field must be a zero-terminated string inside its 256 bytes.
void check_text(const char *field) {
  if (std::memchr(field, '\0', 256) == nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const char *path = scratch_path();
  std::FILE *file = std::fopen(path, "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  if (VESK_KEM_CONFIG *kem = VESK_KEM_config_load(path)) {
    VESK_KEM_config_validate(kem);
    VESK_KEM_config_free(kem);
  }
  if (VESK_MLDSA_CONFIG *mldsa = VESK_MLDSA_config_load(path)) {
    VESK_MLDSA_config_validate(mldsa);
    VESK_MLDSA_config_free(mldsa);
  }
  if (VESK_SLHDSA_CONFIG *slh = VESK_SLHDSA_config_load(path)) {
    check_text(slh->log_file);
    VESK_SLHDSA_config_validate(slh);
    VESK_SLHDSA_config_free(slh);
  }
  return 0;
}
