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

// The name "-" stands for standard input where the tool reads a file and for standard output
// where it writes one.
inline bool is_standard_stream(const std::string &path) { return path == "-"; }

// Reads a whole file (standard input for "-"). On failure `error` holds "<path>: <reason>".
bool read_file(const std::string &path, Bytes &out, std::string &error);
bool read_text_file(const std::string &path, std::string &out, std::string &error);

// Writes a whole file through the library's file-replacement policy (common/replace_file.h): a
// failure never leaves a damaged file in place of a good one, nor a new file behind. A secret is
// always a new file of mode 0600 renamed over the target, and is refused where that cannot be
// done. Character devices and pipes are written as they are; sockets are refused. "-" is standard
// output, written as it is, whatever it is connected to; a secret is refused there when it is a
// terminal (secret_to_terminal).
bool write_file(const std::string &path, const void *data, size_t len, bool secret, std::string &error);

// Whether writing a secret to path would print it on a terminal: path is "-" and standard output
// is a terminal. When so, `error` says it.
bool secret_to_terminal(const std::string &path, std::string &error);

// Whether two names, each read or written by the command, name the same file: the same text, the
// same device and inode, or (for names that do not exist yet) the same path once links and "."
// and ".." are resolved, a link to a file not yet there naming that file. "-" is the file that
// standard input (read) or standard output (written) is: two written "-" are the same, a read
// "-" and a written "-" are not. A character device is never "the same file" as anything: it
// holds no contents an output could destroy.
bool same_file(const std::string &a, bool a_written, const std::string &b, bool b_written);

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
