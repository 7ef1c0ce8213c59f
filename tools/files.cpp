#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
std::string describe(const std::string &name, const char *what) {
  return name + ": " + what + (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : std::string());
}

// Reads fd to its end; `name` is what a failure names.
bool read_descriptor(int fd, const std::string &name, Bytes &out, std::string &error) {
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
      if (errno == EINTR) {
        continue;
      }
      error = describe(name, "cannot read file");
      VESK_KEM_secure_zero(out.data(), out.size());
      out.clear();
      return false;
    }
    if (n == 0) {
      break;
    }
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
  return true;
}

// Whether a stat of `name`, as read (written) names it, succeeded: `-` is the descriptor itself.
bool stat_of(const std::string &name, bool written, struct stat &st) {
  if (is_standard_stream(name)) {
    return fstat(written ? STDOUT_FILENO : STDIN_FILENO, &st) == 0;
  }
  return stat(name.c_str(), &st) == 0;
}
}  // namespace

bool read_file(const std::string &path, Bytes &out, std::string &error) {
  if (is_standard_stream(path)) {
    return read_descriptor(STDIN_FILENO, "standard input", out, error);
  }
  errno = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = describe(path, "cannot open file");
    return false;
  }
  const bool ok = read_descriptor(fd, path, out, error);
  close(fd);
  return ok;
}

bool read_text_file(const std::string &path, std::string &out, std::string &error) {
  Bytes raw;
  if (!read_file(path, raw, error)) {
    return false;
  }
  // Pointer and length: the iterator form of assign builds an unwiped temporary copy first.
  wipe_string(out);
  out.assign(reinterpret_cast<const char *>(raw.data()), raw.size());
  VESK_KEM_secure_zero(raw.data(), raw.size());
  return true;
}

bool secret_to_terminal(const std::string &path, std::string &error) {
  if (!is_standard_stream(path) || isatty(STDOUT_FILENO) == 0) {
    return false;
  }
  error = "standard output is a terminal: refusing to print a private key or a shared secret there";
  return true;
}

bool write_file(const std::string &path, const void *data, size_t len, bool secret, std::string &error) {
  using vesk::files::Outcome;
  if (is_standard_stream(path)) {
    if (secret && secret_to_terminal(path, error)) {
      return false;
    }
    // Whatever the tool printed before comes first; standard output is written as it is.
    if (std::fflush(stdout) != 0 || !vesk::files::write_all(STDOUT_FILENO, data, len)) {
      error = describe("standard output", "cannot write");
      return false;
    }
    return true;
  }
  const vesk::files::Result result = vesk::files::write_whole_file(
      path.c_str(), data, len, secret ? vesk::files::Content::kSecret : vesk::files::Content::kPublic,
      vesk::files::Pipes::kWritten);
  errno = result.error;
  switch (result.outcome) {
    case Outcome::kWritten:
      return true;
    case Outcome::kCannotOpen:
      error = describe(path, "cannot create file");
      break;
    case Outcome::kNotAFile:
      error = describe(path, "not a regular file, a pipe or a character device: nothing written");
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

bool same_file(const std::string &a, bool a_written, const std::string &b, bool b_written) {
  const bool a_stream = is_standard_stream(a), b_stream = is_standard_stream(b);
  // Standard input and standard output are two streams, whatever they are connected to.
  if (a_stream && b_stream) {
    return a_written == b_written;
  }
  struct stat sa {};
  struct stat sb {};
  const bool a_exists = stat_of(a, a_written, sa), b_exists = stat_of(b, b_written, sb);
  if ((a_exists && S_ISCHR(sa.st_mode)) || (b_exists && S_ISCHR(sb.st_mode))) {
    return false;
  }
  if (a == b) {
    return true;
  }
  if (a_exists && b_exists) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  if (a_stream || b_stream) {
    return false;  // a stream has no path to compare
  }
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
    if (c >= '0' && c <= '9') {
      return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
      return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
      return c - 'A' + 10;
    }
    return -1;
  };
  if (text.size() % 2 != 0) {
    return false;
  }
  out.clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = digit(text[i]), lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) {
      return false;
    }
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

}  // namespace tool
