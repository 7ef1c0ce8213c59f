// The three configuration loaders on arbitrary file contents, through a temporary file, and
// the save-and-reload round trip of whatever they read.
#include <unistd.h>
#include <vesk/kem.h>
#include <vesk/mldsa.h>
#include <vesk/slhdsa.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Scratch files in $TMPDIR (default /tmp): a tmpfs there spares each save its disk flushes.
const char *scratch_path(int which) {
  static char paths[2][512] = {};
  char *path = paths[which];
  if (path[0] == '\0') {
    const char *dir = std::getenv("TMPDIR");
    std::snprintf(path, sizeof paths[which], "%s/vesk-fuzz-config-%d-%d.ini",
                  dir != nullptr && *dir != '\0' ? dir : "/tmp", static_cast<int>(getpid()), which);
  }
  return path;
}

// The record with the bytes after the log file name's terminator cleared: a shorter name read
// over a longer one leaves the old tail behind the zero byte, which no reader sees.
template <class Record>
Record normalised(const Record &record) {
  Record copy;
  std::memcpy(&copy, &record, sizeof copy);
  const std::size_t used = strnlen(copy.log_file, sizeof copy.log_file);
  if (used < sizeof copy.log_file) {
    std::memset(copy.log_file + used, 0, sizeof copy.log_file - used);
  }
  return copy;
}

// What a loader read survives a save and a second load unchanged.
template <class Record>
void check_round_trip(const Record *record, int32_t (*save)(const Record *, const char *),
                      Record *(*load)(const char *), void (*release)(Record *)) {
  const char *again = scratch_path(1);
  const int32_t saved = save(record, again);
  // A log file name holding a carriage return (a loader keeps one inside a value) is refused by
  // the save, which writes no line break into a settings file: -2, the invalid-argument status.
  if (saved == -2 && std::strpbrk(record->log_file, "\r\n") != nullptr) {
    return;
  }
  if (saved != 0) {
    std::abort();
  }
  Record *reloaded = load(again);
  if (reloaded == nullptr) {
    std::abort();
  }
  const Record a = normalised(*record), b = normalised(*reloaded);
  if (std::memcmp(&a, &b, sizeof(Record)) != 0) {
    std::abort();
  }
  release(reloaded);
}

// A loaded text field must be a zero-terminated string inside its 256 bytes.
void check_text(const char *field) {
  if (std::memchr(field, '\0', 256) == nullptr) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const char *path = scratch_path(0);
  std::FILE *file = std::fopen(path, "wb");
  if (file == nullptr) {
    return 0;
  }
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  if (VESK_KEM_CONFIG *kem = VESK_KEM_config_load(path)) {
    VESK_KEM_config_validate(kem);
    check_round_trip(kem, VESK_KEM_config_save, VESK_KEM_config_load, VESK_KEM_config_free);
    VESK_KEM_config_free(kem);
  }
  if (VESK_MLDSA_CONFIG *mldsa = VESK_MLDSA_config_load(path)) {
    VESK_MLDSA_config_validate(mldsa);
    check_round_trip(mldsa, VESK_MLDSA_config_save, VESK_MLDSA_config_load, VESK_MLDSA_config_free);
    VESK_MLDSA_config_free(mldsa);
  }
  if (VESK_SLHDSA_CONFIG *slh = VESK_SLHDSA_config_load(path)) {
    check_text(slh->log_file);
    VESK_SLHDSA_config_validate(slh);
    check_round_trip(slh, VESK_SLHDSA_config_save, VESK_SLHDSA_config_load, VESK_SLHDSA_config_free);
    VESK_SLHDSA_config_free(slh);
  }
  return 0;
}
