#include "tools/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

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

namespace {

bool write_all(int fd, const void *data, size_t len) {
  const auto *p = static_cast<const uint8_t *>(data);
  size_t left = len;
  while (left > 0) {
    const ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// The descriptor a secret is written to. A regular file that already exists (found through any
// symbolic links) is never written in place, since a process that opened it while it was readable
// could read the secret through that descriptor: the secret goes to a new 0600 file in the same
// directory, which `staged` names and write_file renames over the target once it is complete.
// A path that does not exist yet is created 0600 exclusively; devices and pipes are written in
// place. -1 on failure, with errno set.
int open_secret(const std::string &path, std::string &staged, std::string &target) {
  staged.clear();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT) return -1;
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (!S_ISREG(st.st_mode)) return open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  char *resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return -1;
  target = resolved;
  std::free(resolved);
  staged = target.substr(0, target.rfind('/') + 1) + ".vesk-pqc-XXXXXX";
  const int fd = mkostemp(staged.data(), O_CLOEXEC);  // mode 0600, created exclusively
  if (fd < 0) staged.clear();
  return fd;
}

}  // namespace

bool write_file(const std::string &path, const void *data, size_t len, bool secret, std::string &error) {
  errno = 0;
  std::string staged, target;
  const int fd = secret ? open_secret(path, staged, target)
                        : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = describe(path, "cannot create file");
    return false;
  }
  const auto discard = [&] {
    if (!staged.empty()) unlink(staged.c_str());
  };
  if (!write_all(fd, data, len)) {
    error = describe(path, "cannot write file");
    close(fd);
    discard();
    return false;
  }
  if (close(fd) != 0) {
    error = describe(path, "cannot write file");
    discard();
    return false;
  }
  if (!staged.empty() && rename(staged.c_str(), target.c_str()) != 0) {
    error = describe(path, "cannot replace file");
    discard();
    return false;
  }
  return true;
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
