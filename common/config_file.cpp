#include "common/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>

namespace vesk::config {

namespace {

constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }
constexpr bool is_trailing_junk(char c) noexcept { return is_blank(c) || c == '\n' || c == '\r'; }

}  // namespace

bool split_setting(std::string_view line, std::string_view &key, std::string_view &value) noexcept {
  if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[' || line[0] == '\n') return false;
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;

  std::string_view k = line.substr(0, equals);
  while (!k.empty() && is_blank(k.front())) k.remove_prefix(1);
  while (!k.empty() && is_blank(k.back())) k.remove_suffix(1);

  std::string_view v = line.substr(equals + 1);
  while (!v.empty() && is_blank(v.front())) v.remove_prefix(1);
  // A value made only of a line end is empty: it must not become a one-character text.
  while (!v.empty() && is_trailing_junk(v.back())) v.remove_suffix(1);

  key = k;
  value = v;
  return true;
}

// ---- Reading --------------------------------------------------------------------------------------

namespace {

void deliver_line(std::string_view text, SettingSink sink, void *context) noexcept {
  text = text.substr(0, text.find('\0'));
  std::string_view key, value;
  if (split_setting(text, key, value)) sink(context, key, value);
}

}  // namespace

ReadResult read_settings(const char *path, SettingSink sink, void *context) noexcept {
  if (path == nullptr) return ReadResult::kNotOpened;
  // Opened without waiting, since a pipe without a writer would block the open; then only a
  // regular file of at most kMaxFileSize bytes is read (a device may never end).
  int fd;
  do fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return ReadResult::kNotOpened;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxFileSize)) {
    ::close(fd);
    return ReadResult::kNotOpened;
  }

  // The whole file, one byte more than the limit to see a file that grew past it.
  auto *text = static_cast<char *>(std::malloc(kMaxFileSize + 1));
  if (text == nullptr) {
    ::close(fd);
    return ReadResult::kOutOfMemory;
  }
  std::size_t size = 0;
  while (size <= kMaxFileSize) {
    const ssize_t got = ::read(fd, text + size, kMaxFileSize + 1 - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<std::size_t>(got);
  }
  ::close(fd);
  if (size > kMaxFileSize) {
    std::free(text);
    return ReadResult::kNotOpened;
  }

  std::string_view rest(text, size);
  while (!rest.empty()) {
    const std::size_t feed = rest.find('\n');
    const std::string_view line = rest.substr(0, feed);
    // The last line may lack its line feed.
    if (line.size() <= kMaxLineLength) deliver_line(line, sink, context);
    rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
  }
  std::free(text);
  return ReadResult::kRead;
}

// ---- The file text -------------------------------------------------------------------------------

void FileText::add(const char *format, ...) noexcept {
  if (overflow_) return;
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer_ + size_, sizeof buffer_ - size_, format, args);
  va_end(args);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof buffer_ - size_) {
    overflow_ = true;
    return;
  }
  size_ += static_cast<std::size_t>(n);
}

// ---- Saving ---------------------------------------------------------------------------------------

namespace {

constexpr int kMaxLinkDepth = 40;  // as the kernel's limit on a chain of symbolic links
constexpr int kTempAttempts = 64;

struct PathBuffer {
  char text[PATH_MAX];
};

bool copy_path(PathBuffer &out, std::string_view a, std::string_view b = {}) noexcept {
  if (a.size() + b.size() >= sizeof out.text) return false;
  if (!a.empty()) std::memcpy(out.text, a.data(), a.size());
  if (!b.empty()) std::memcpy(out.text + a.size(), b.data(), b.size());
  out.text[a.size() + b.size()] = '\0';
  return true;
}

// The directory part of a path, with its final '/', or empty for a name in the current directory.
std::string_view directory_of(const char *path) noexcept {
  const std::string_view p(path);
  const std::size_t slash = p.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : p.substr(0, slash + 1);
}

// Follows symbolic links at the end of path to the name they finally lead to (which need not
// exist yet). Directories along the way are left to the kernel. false when the chain is too long
// or a name does not fit.
bool resolve_final_link(const char *path, PathBuffer &target) noexcept {
  if (!copy_path(target, path)) return false;
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    struct stat st;
    if (::lstat(target.text, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target.text, link, sizeof link);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link) return false;
    const std::string_view link_text(link, static_cast<std::size_t>(n));
    PathBuffer next;
    // A relative link is relative to the directory that holds the link.
    const bool ok = link_text.front() == '/' ? copy_path(next, link_text)
                                             : copy_path(next, directory_of(target.text), link_text);
    if (!ok) return false;
    target = next;
  }
  return false;
}

bool write_all(int fd, const char *data, std::size_t size) noexcept {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool close_checked(int fd) noexcept {
  // After an interrupted close the descriptor is gone on Linux; retrying could close another one.
  return ::close(fd) == 0 || errno == EINTR;
}

// Creates a new file beside target, named ".<name>.tmp" and six characters, and returns its
// descriptor (-1 when none can be made).
int create_temporary(const char *target, mode_t mode, PathBuffer &temp) noexcept {
  static std::atomic<unsigned> counter{0};
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  const std::string_view directory = directory_of(target);
  const std::string_view name = std::string_view(target).substr(directory.size());
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    // The name only needs to be unlikely to exist; O_EXCL makes the creation safe.
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t seed = static_cast<std::uint64_t>(now.tv_nsec) ^
                         (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
                         (static_cast<std::uint64_t>(::getpid()) << 40) ^
                         (static_cast<std::uint64_t>(counter.fetch_add(1)) * 0x9E3779B97F4A7C15ull);
    char suffix[7];
    for (char &c : std::span(suffix, 6)) {
      c = kAlphabet[seed % (sizeof kAlphabet - 1)];
      seed /= sizeof kAlphabet - 1;
    }
    suffix[6] = '\0';
    char leaf[NAME_MAX + 1];
    const int n =
        std::snprintf(leaf, sizeof leaf, ".%.*s.tmp%s", static_cast<int>(name.size()), name.data(), suffix);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof leaf) return -1;
    if (!copy_path(temp, directory, leaf)) return -1;
    const int fd = ::open(temp.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST && errno != EINTR) return -1;
  }
  return -1;
}

// Makes the rename durable; a directory that cannot be synced does not undo the save.
void sync_directory(const char *target) noexcept {
  const std::string_view directory = directory_of(target);
  PathBuffer dir;
  if (!copy_path(dir, directory.empty() ? std::string_view(".") : directory)) return;
  const int fd = ::open(dir.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool write_in_place(const char *target, const char *data, std::size_t size) noexcept {
  int fd;
  do fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  bool ok = write_all(fd, data, size);
  // Devices and pipes need not support fsync; a regular file's flush must succeed.
  struct stat st;
  if (ok && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) ok = ::fsync(fd) == 0;
  return close_checked(fd) && ok;
}

enum class Replace { kDone, kFailed, kNoTemporary, kCannotRename };

Replace replace_with_temporary(const char *target, const struct stat *existing, const char *data,
                               std::size_t size) noexcept {
  PathBuffer temp;
  // An existing file's permissions are set after its owner (a change of owner clears set-id
  // bits); until then the new file is private to this process.
  const int fd = create_temporary(target, existing != nullptr ? 0600 : 0644, temp);
  if (fd < 0) return Replace::kNoTemporary;
  auto discard = [&](Replace result) noexcept {
    ::unlink(temp.text);
    return result;
  };
  if (existing != nullptr) {
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0)
      (void)::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    if (::fchmod(fd, existing->st_mode & 07777) != 0) {
      ::close(fd);
      return discard(Replace::kNoTemporary);
    }
  }
  const bool written = write_all(fd, data, size) && ::fsync(fd) == 0;
  if (!close_checked(fd) || !written) return discard(Replace::kFailed);
  if (::rename(temp.text, target) != 0) {
    const bool mount_point = errno == EBUSY || errno == EXDEV;
    return discard(mount_point ? Replace::kCannotRename : Replace::kFailed);
  }
  sync_directory(target);
  return Replace::kDone;
}

}  // namespace

bool save_file(const char *path, const char *data, std::size_t size) noexcept {
  if (path == nullptr || path[0] == '\0') return false;
  PathBuffer resolved;
  // A link chain that cannot be followed here is left to the kernel to judge.
  if (!resolve_final_link(path, resolved)) return write_in_place(path, data, size);
  const char *target = resolved.text;

  struct stat st;
  const struct stat *existing = nullptr;
  if (::lstat(target, &st) == 0) {
    if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return write_in_place(target, data, size);
    // A file this process may not write is not replaced behind its back: opening it in place
    // gives the refusal.
    if (::faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0) return write_in_place(target, data, size);
    existing = &st;
  } else if (errno != ENOENT) {
    return write_in_place(target, data, size);
  }
  switch (replace_with_temporary(target, existing, data, size)) {
    case Replace::kDone:
      return true;
    case Replace::kFailed:
      return false;
    case Replace::kNoTemporary:
    case Replace::kCannotRename:
      break;
  }
  return write_in_place(target, data, size);
}

}  // namespace vesk::config
