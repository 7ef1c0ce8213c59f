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

// Writes a whole file through the library's file-replacement policy (common/replace_file.h): a
// failure never leaves a damaged file in place of a good one, nor a new file behind. A secret is
// always a new file of mode 0600 renamed over the target, and is refused where that cannot be
// done. Character devices are written as they are; pipes and sockets are refused.
bool write_file(const std::string &path, const void *data, size_t len, bool secret, std::string &error);

// Whether two paths name the same file: the same text, the same device and inode, or (for names
// that do not exist yet) the same path once links and "." and ".." are resolved, a link to a file
// not yet there naming that file. A character
// device is never "the same file" as anything: it holds no contents an output could destroy.
bool same_file(const std::string &a, const std::string &b);

// The address of a buffer's bytes, valid even for an empty buffer (whose data() may be null, which
// the library refuses whatever the length).
inline const uint8_t *bytes_of(const Bytes &bytes) {
  static const uint8_t kNoBytes = 0;
  return bytes.empty() ? &kNoBytes : bytes.data();
}

// Hex text to bytes; false on an odd length or a non-hex character.
bool parse_hex(const std::string &text, Bytes &out);

void wipe_string(std::string &s);

}  // namespace tool
