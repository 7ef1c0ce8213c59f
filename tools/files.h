// Files and byte buffers of the tool. Secret buffers wipe themselves; files that hold private
// keys or shared secrets are created with mode 0600.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tool {

using Bytes = std::vector<uint8_t>;

// A byte buffer that is wiped before its memory is released.
class SecretBytes {
 public:
  SecretBytes() = default;
  explicit SecretBytes(size_t n) : bytes_(n) {}
  SecretBytes(const SecretBytes &) = delete;
  SecretBytes &operator=(const SecretBytes &) = delete;
  SecretBytes(SecretBytes &&other) noexcept : bytes_(std::move(other.bytes_)) {}
  SecretBytes &operator=(SecretBytes &&other) noexcept;
  ~SecretBytes() { wipe(); }

  void resize(size_t n);  // wipes the old contents first
  void wipe();
  uint8_t *data() { return bytes_.data(); }
  const uint8_t *data() const { return bytes_.data(); }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads a whole file. On failure `error` holds "<path>: <reason>".
bool read_file(const std::string &path, Bytes &out, std::string &error);
bool read_text_file(const std::string &path, std::string &out, std::string &error);

// Writes a whole file (replacing it). A secret file is always a new file of mode 0600: an
// existing regular file is replaced by renaming a complete 0600 copy over it, so that no
// descriptor opened on the old file can read the secret. Devices and pipes are written in place.
bool write_file(const std::string &path, const void *data, size_t len, bool secret, std::string &error);

// Hex text to bytes; false on an odd length or a non-hex character.
bool parse_hex(const std::string &text, Bytes &out);

void wipe_string(std::string &s);

}  // namespace tool
