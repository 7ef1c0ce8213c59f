// The families' small INI-like configuration files: reading settings line by line, and gathering
// the text that a save writes (through common/replace_file.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

namespace vesk::config {

// The longest line, its line feed not counted, that the reader passes on. A longer line is
// skipped whole.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

// The largest file the reader reads; a larger one counts as a file that cannot be opened.
inline constexpr std::size_t kMaxFileSize = 1024 * 1024;

// Splits one line (without its line feed) into key and value, trimmed:
// - a line whose first character is '#', ';' or '[', an empty line and a line without '=' hold
//   no setting (false); comments and section headers are recognised only in the first column;
// - the line is split at its first '='; blanks (spaces, tabs) are dropped around the key;
// - blanks are dropped before the value, and line feeds, carriage returns and blanks after it.
bool split_setting(std::string_view line, std::string_view &key, std::string_view &value) noexcept;

// "true" and "1" are the only values that read as true; every other text reads as false.
inline bool is_true(std::string_view value) noexcept { return value == "true" || value == "1"; }

inline const char *flag_text(std::int32_t flag) noexcept { return flag != 0 ? "true" : "false"; }

// Receives each setting of a file, in file order.
using SettingSink = void (*)(void *context, std::string_view key, std::string_view value) noexcept;

enum class ReadResult { kRead, kNotOpened, kOutOfMemory };

// Opens path (null counts as a file that cannot be opened) and hands every setting line to sink.
// Only a regular file of at most kMaxFileSize bytes is read: anything else (a pipe, a device, a
// folder, a larger file) counts as a file that cannot be opened, and the open never waits. Each
// line is read whole; text after a zero byte in a line is ignored, as a C string ends there. A
// read error ends the file early; it is not reported.
ReadResult read_settings(const char *path, SettingSink sink, void *context) noexcept;

// A file text gathered in a fixed buffer, large enough for every family's file.
class FileText {
 public:
  void add(const char *format, ...) noexcept __attribute__((format(printf, 2, 3)));
  bool complete() const noexcept { return !overflow_; }
  const char *data() const noexcept { return buffer_; }
  std::size_t size() const noexcept { return size_; }
  // Writes the complete text as the whole content of path, safely (see common/replace_file.h);
  // false when the text overflowed or the file was not written.
  bool save(const char *path) const noexcept;

 private:
  char buffer_[4096];
  std::size_t size_ = 0;
  bool overflow_ = false;
};

// A saved text must not hold a line end: it would add lines of its own to the file.
inline bool is_one_line(std::string_view value) noexcept {
  return value.find_first_of("\n\r") == std::string_view::npos;
}

// ---- Typed glue for the family records --------------------------------------------------------

// A key that a family's loader knows: either a flag field or a 256-byte text field.
template <class Record>
struct Setting {
  const char *key;
  std::int32_t Record::*flag;
  char (Record::*text)[256];
};

// Longest text value taken for a 256-byte text field; a longer one leaves the field as it was.
inline constexpr std::size_t kMaxTextValue = 255;

template <class Record>
void apply_setting(Record &record, std::span<const Setting<Record>> settings, std::string_view key,
                   std::string_view value) noexcept {
  for (const Setting<Record> &setting : settings) {
    if (key != setting.key) {
      continue;
    }
    if (setting.flag != nullptr) {
      record.*setting.flag = is_true(value) ? 1 : 0;
    } else if (!value.empty() && value.size() <= kMaxTextValue) {
      char *field = record.*setting.text;
      std::memcpy(field, value.data(), value.size());
      field[value.size()] = '\0';
    }
    return;
  }
}

// True when any of the flag settings is set in the record.
template <class Record>
bool any_flag_set(const Record &record, std::span<const Setting<Record>> flags) noexcept {
  for (const Setting<Record> &setting : flags) {
    if (record.*setting.flag != 0) {
      return true;
    }
  }
  return false;
}

// Adds a section of flag settings to a saved file: "[name]", then one "key = true|false" line
// per setting, then a blank line unless the section ends the file.
template <class Record>
void add_flag_section(FileText &text, const char *name, const Record &record,
                      std::span<const Setting<Record>> flags, bool last = false) noexcept {
  text.add("[%s]\n", name);
  for (const Setting<Record> &setting : flags) {
    text.add("%s = %s\n", setting.key, flag_text(record.*setting.flag));
  }
  if (!last) {
    text.add("\n");
  }
}

// A heap copy of the record, released with std::free; null when memory runs out.
template <class Record>
Record *new_record(const Record &source) noexcept {
  auto *record = static_cast<Record *>(std::malloc(sizeof(Record)));
  if (record != nullptr) {
    std::memcpy(record, &source, sizeof(Record));
  }
  return record;
}

// A new record holding the defaults with the file's settings applied over them. A missing or
// unreadable file (or a null path) gives the defaults; null only when memory runs out.
template <class Record>
Record *load_record(const char *path, const Record &defaults,
                    std::span<const Setting<Record>> settings) noexcept {
  Record *record = new_record(defaults);
  if (record == nullptr) {
    return nullptr;
  }
  struct Target {
    Record *record;
    std::span<const Setting<Record>> settings;
  } target{record, settings};
  const SettingSink sink = [](void *context, std::string_view key, std::string_view value) noexcept {
    auto *t = static_cast<Target *>(context);
    apply_setting(*t->record, t->settings, key, value);
  };
  if (read_settings(path, sink, &target) == ReadResult::kOutOfMemory) {
    std::free(record);
    return nullptr;
  }
  return record;
}

}  // namespace vesk::config
