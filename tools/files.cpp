#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/replace_file.h"
#include "vesk/kem.h"

namespace tool {

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept {
  if (this != &other) {
    wipe();
    bytes_ = std::move(other.bytes_);
  }
  return *this;
}

void SecretBytes::resize(size_t n) {
  wipe();
  bytes_.assign(n, 0);
}

void SecretBytes::wipe() { VESK_KEM_secure_zero(bytes_.data(), bytes_.size()); }

void wipe_string(std::string &s) {
  VESK_KEM_secure_zero(s.data(), s.size());
  s.clear();
}

namespace {
std::string describe(const std::string &path, const char *what) {
  return path + ": " + what + (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string());
}
}  // namespace

bool read_file(const std::string &path, Bytes &out, std::string &error) {
  errno = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = describe(path, "cannot open file");
    return false;
  }
  out.clear();
  // The file may be a private key: the read buffer is wiped on every way out, and the output
  // grows by copying into a larger block and wiping the old one, never by a plain reallocation
  // that would release a copy of the contents unwiped.
  uint8_t chunk[65536];
  struct ChunkWipe {
    uint8_t *bytes;
    size_t size;
    ~ChunkWipe() { VESK_KEM_secure_zero(bytes, size); }
  } wipe_chunk{chunk, sizeof chunk};
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = describe(path, "cannot read file");
      VESK_KEM_secure_zero(out.data(), out.size());
      out.clear();
      close(fd);
      return false;
    }
    if (n == 0) break;
    const size_t needed = out.size() + static_cast<size_t>(n);
    if (needed > out.capacity()) {
      Bytes grown;
      grown.reserve(std::max(needed, 2 * out.capacity()));
      grown.assign(out.begin(), out.end());
      VESK_KEM_secure_zero(out.data(), out.size());
      out.swap(grown);
    }
    out.insert(out.end(), chunk, chunk + n);
  }
  close(fd);
  return true;
}

bool read_text_file(const std::string &path, std::string &out, std::string &error) {
  Bytes raw;
  if (!read_file(path, raw, error)) return false;
  // Pointer and length: the iterator form of assign builds an unwiped temporary copy first.
  wipe_string(out);
  out.assign(reinterpret_cast<const char *>(raw.data()), raw.size());
  VESK_KEM_secure_zero(raw.data(), raw.size());
  return true;
}

bool write_file(const std::string &path, const void *data, size_t len, bool secret, std::string &error) {
  using vesk::files::Outcome;
  const vesk::files::Result result = vesk::files::write_whole_file(
      path.c_str(), data, len, secret ? vesk::files::Content::kSecret : vesk::files::Content::kPublic);
  errno = result.error;
  switch (result.outcome) {
    case Outcome::kWritten:
      return true;
    case Outcome::kCannotOpen:
      error = describe(path, "cannot create file");
      break;
    case Outcome::kNotAFile:
      error = describe(path, "not a regular file or a character device: nothing written");
      break;
    case Outcome::kNoReplacement:
      error =
          describe(path,
                   "cannot replace the file by a new private one (it has another hard link, or its folder "
                   "is not writable): nothing written");
      break;
    case Outcome::kCannotReserve:
      error = describe(path, "cannot reserve space for the file: it is left as it was");
      break;
    case Outcome::kWriteFailed:
      error = describe(path, "cannot write file");
      break;
    case Outcome::kLinkRefused:
      errno = 0;
      error = describe(path,
                       "refusing to follow a link in a shared sticky folder that is owned by neither this "
                       "user nor the folder's owner, or that changed while writing: nothing written");
      break;
  }
  return false;
}

bool same_file(const std::string &a, const std::string &b) {
  struct stat sa {};
  struct stat sb {};
  const bool a_exists = stat(a.c_str(), &sa) == 0, b_exists = stat(b.c_str(), &sb) == 0;
  if ((a_exists && S_ISCHR(sa.st_mode)) || (b_exists && S_ISCHR(sb.st_mode))) return false;
  if (a == b) return true;
  if (a_exists && b_exists) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  // A link to a file not yet there names the file that writing through it creates.
  auto name_of = [](const std::string &path) {
    char name[PATH_MAX];
    return vesk::files::final_name(path.c_str(), name) ? std::string(name) : path;
  };
  std::error_code a_error, b_error;
  const std::filesystem::path ca =
      std::filesystem::weakly_canonical(std::filesystem::absolute(name_of(a), a_error), a_error);
  const std::filesystem::path cb =
      std::filesystem::weakly_canonical(std::filesystem::absolute(name_of(b), b_error), b_error);
  return !a_error && !b_error && ca == cb;
}

bool parse_hex(const std::string &text, Bytes &out) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (text.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

}  // namespace tool
