#include "common/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

namespace vesk::files {

namespace {

constexpr int kMaxLinkDepth = 40;  // as the kernel's limit on a chain of symbolic links
constexpr int kTempAttempts = 64;
constexpr mode_t kNewPublicMode = 0644;  // less the umask
constexpr mode_t kSecretMode = 0600;

struct PathBuffer {
  char text[PATH_MAX];
};

bool copy_path(PathBuffer &out, std::string_view a, std::string_view b = {}) noexcept {
  if (a.size() + b.size() >= sizeof out.text) {
    return false;
  }
  if (!a.empty()) {
    std::memcpy(out.text, a.data(), a.size());
  }
  if (!b.empty()) {
    std::memcpy(out.text + a.size(), b.data(), b.size());
  }
  out.text[a.size() + b.size()] = '\0';
  return true;
}

// The folder part of a path, with its final '/', or empty for a name in the current folder.
std::string_view directory_of(const char *path) noexcept {
  const std::string_view p(path);
  const std::size_t slash = p.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : p.substr(0, slash + 1);
}

enum class Resolved { kName, kTooLong, kRefused };

// The kernel's fs.protected_symlinks rule: in a sticky world-writable folder, where anyone may
// plant a link, a link is followed only when the caller or the folder's owner owns it.
bool may_follow(const char *link, const struct stat &link_stat) noexcept {
  const std::string_view directory = directory_of(link);
  PathBuffer dir;
  struct stat st;
  if (!copy_path(dir, directory.empty() ? std::string_view(".") : directory) || ::stat(dir.text, &st) != 0) {
    return false;
  }
  if ((st.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) {
    return true;
  }
  return link_stat.st_uid == ::geteuid() || link_stat.st_uid == st.st_uid;
}

// Follows symbolic links at the end of path to the name they finally lead to (which need not
// exist yet). Folders along the way are left to the kernel. With check_owners, a link that
// may_follow refuses stops the walk.
Resolved resolve_final_link(const char *path, PathBuffer &target, bool check_owners) noexcept {
  if (!copy_path(target, path)) {
    return Resolved::kTooLong;
  }
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    struct stat st;
    if (::lstat(target.text, &st) != 0 || !S_ISLNK(st.st_mode)) {
      return Resolved::kName;
    }
    if (check_owners && !may_follow(target.text, st)) {
      return Resolved::kRefused;
    }
    char link[PATH_MAX];
    const ssize_t n = ::readlink(target.text, link, sizeof link);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link) {
      return Resolved::kTooLong;
    }
    const std::string_view link_text(link, static_cast<std::size_t>(n));
    PathBuffer next;
    // A relative link is relative to the folder that holds the link.
    const bool ok = link_text.front() == '/' ? copy_path(next, link_text)
                                             : copy_path(next, directory_of(target.text), link_text);
    if (!ok) {
      return Resolved::kTooLong;
    }
    target = next;
  }
  return Resolved::kTooLong;
}

bool close_checked(int fd) noexcept {
  // After an interrupted close the descriptor is gone on Linux; retrying could close another one.
  return ::close(fd) == 0 || errno == EINTR;
}

// Opens path without waiting (a pipe opened for writing would wait for a reader) and checks what
// was opened: the descriptor, back in blocking mode, when it is of the wanted kind; otherwise -1
// with errno set, or -2 for another kind of file.
int open_checked(const char *path, int flags, mode_t mode, bool (*wanted)(mode_t)) noexcept {
  int fd;
  do {
    fd = ::open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !wanted(st.st_mode)) {
    ::close(fd);
    return -2;
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

bool is_regular(mode_t mode) noexcept { return S_ISREG(mode); }
bool is_character_device(mode_t mode) noexcept { return S_ISCHR(mode); }
bool is_pipe(mode_t mode) noexcept { return S_ISFIFO(mode); }

Result opened_failure(int fd) noexcept {
  return fd == -2 ? Result{Outcome::kNotAFile, 0} : Result{Outcome::kCannotOpen, errno};
}

// Creates a new file beside target, named ".<name>.tmp" and six characters, and returns its
// descriptor (-1 with errno set when none can be made).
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
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof leaf || !copy_path(temp, directory, leaf)) {
      errno = ENAMETOOLONG;
      return -1;
    }
    const int fd = ::open(temp.text, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
      return fd;
    }
    if (errno != EEXIST && errno != EINTR) {
      return -1;
    }
  }
  return -1;
}

// Makes a rename or a creation durable; a folder that cannot be flushed does not undo the save.
void sync_directory(const char *target) noexcept {
  const std::string_view directory = directory_of(target);
  PathBuffer dir;
  if (!copy_path(dir, directory.empty() ? std::string_view(".") : directory)) {
    return;
  }
  const int fd = ::open(dir.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return;
  }
  (void)::fsync(fd);
  ::close(fd);
}

// A character device, or a pipe the caller allows, written as it is.
Result write_device(const char *path, const void *data, std::size_t size, bool pipe) noexcept {
  int fd;
  if (pipe) {
    // Blocking: a named pipe opened for writing waits for its reader.
    do {
      fd = ::open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !is_pipe(st.st_mode))) {
      ::close(fd);
      fd = -2;
    }
  } else {
    fd = open_checked(path, O_WRONLY, 0, is_character_device);
  }
  if (fd < 0) {
    return opened_failure(fd);
  }
  // Neither a device nor a pipe need support fsync.
  const bool written = write_all(fd, data, size);
  const int saved = errno;
  if (!close_checked(fd) || !written) {
    return {Outcome::kWriteFailed, written ? errno : saved};
  }
  return {Outcome::kWritten, 0};
}

// An existing regular file that must keep its inode: the new length is reserved first, so that a
// failure from there on can only come from the disk itself, not from a lack of space.
Result write_in_place(const char *target, const void *data, std::size_t size) noexcept {
  const int fd = open_checked(target, O_WRONLY | O_NOFOLLOW, 0, is_regular);
  if (fd < 0) {
    return opened_failure(fd);
  }
  if (size > 0) {
    const int error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    if (error != 0) {
      ::close(fd);
      return {Outcome::kCannotReserve, error};
    }
  }
  bool ok = write_all(fd, data, size) && ::ftruncate(fd, static_cast<off_t>(size)) == 0 && ::fsync(fd) == 0;
  const int saved = errno;
  ok = close_checked(fd) && ok;
  return ok ? Result{Outcome::kWritten, 0} : Result{Outcome::kWriteFailed, saved};
}

// A file that does not exist yet and cannot be made beside itself: created in place, and removed
// again when its write fails.
Result create_in_place(const char *target, const void *data, std::size_t size, Content content) noexcept {
  const mode_t mode = content == Content::kSecret ? kSecretMode : kNewPublicMode;
  int fd;
  do {
    fd = ::open(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return {Outcome::kCannotOpen, errno};
  }
  bool ok = (content != Content::kSecret || ::fchmod(fd, kSecretMode) == 0) && write_all(fd, data, size) &&
            ::fsync(fd) == 0;
  const int saved = errno;
  ok = close_checked(fd) && ok;
  if (!ok) {
    ::unlink(target);
    return {Outcome::kWriteFailed, saved};
  }
  sync_directory(target);
  return {Outcome::kWritten, 0};
}

enum class Replace { kDone, kFailed, kNoTemporary, kLinkChanged };

struct ReplaceResult {
  Replace replace;
  int error;
};

// Replaces target, the name that the links at the end of path lead to.
ReplaceResult replace_with_new(const char *path, const char *target, const struct stat *existing,
                               const void *data, std::size_t size, Content content) noexcept {
  PathBuffer temp;
  // An existing file's permissions are set after its owner (a change of owner clears set-id
  // bits); until then the new file is private to this process.
  const bool private_first = content == Content::kSecret || existing != nullptr;
  const int fd = create_temporary(target, private_first ? kSecretMode : kNewPublicMode, temp);
  if (fd < 0) {
    return {Replace::kNoTemporary, errno};
  }
  auto discard = [&](Replace replace, int error) noexcept {
    ::unlink(temp.text);
    return ReplaceResult{replace, error};
  };
  if (content == Content::kSecret) {
    // Exactly 0600, whatever the umask left of it.
    if (::fchmod(fd, kSecretMode) != 0) {
      const int saved = errno;
      ::close(fd);
      return discard(Replace::kFailed, saved);
    }
  } else if (existing != nullptr) {
    if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
      (void)::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
    }
    if (::fchmod(fd, existing->st_mode & 07777) != 0) {
      ::close(fd);
      return discard(Replace::kNoTemporary, 0);
    }
  }
  const bool written = write_all(fd, data, size) && ::fsync(fd) == 0;
  const int saved = errno;
  if (!close_checked(fd) || !written) {
    return discard(Replace::kFailed, written ? errno : saved);
  }
  // The links may have been changed while the file was written: they must still lead, by the
  // same rule, to the name about to be replaced.
  PathBuffer again;
  if (resolve_final_link(path, again, true) != Resolved::kName || std::strcmp(again.text, target) != 0) {
    return discard(Replace::kLinkChanged, EPERM);
  }
  if (::rename(temp.text, target) != 0) {
    // A mount point cannot be renamed over: the target is written another way.
    const int error = errno;
    const bool mount_point = error == EBUSY || error == EXDEV;
    return discard(mount_point ? Replace::kNoTemporary : Replace::kFailed, error);
  }
  sync_directory(target);
  return {Replace::kDone, 0};
}

}  // namespace

bool write_all(int fd, const void *data, std::size_t size) noexcept {
  const auto *bytes = static_cast<const unsigned char *>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

Result write_whole_file(const char *path, const void *data, std::size_t size, Content content,
                        Pipes pipes) noexcept {
  if (path == nullptr || path[0] == '\0') {
    return {Outcome::kCannotOpen, ENOENT};
  }
  PathBuffer resolved;
  switch (resolve_final_link(path, resolved, true)) {
    case Resolved::kName:
      break;
    case Resolved::kTooLong:
      return {Outcome::kCannotOpen, ELOOP};
    case Resolved::kRefused:
      return {Outcome::kLinkRefused, EPERM};
  }
  // What the path finally names decides the way it is written (the kernel's own links, such as
  // /dev/stdout, may lead to a pipe that has no name to resolve by hand).
  struct stat st;
  if (::stat(path, &st) == 0) {
    if (S_ISCHR(st.st_mode)) {
      return write_device(path, data, size, false);
    }
    if (S_ISFIFO(st.st_mode) && pipes == Pipes::kWritten) {
      return write_device(path, data, size, true);
    }
    if (!S_ISREG(st.st_mode)) {
      return {Outcome::kNotAFile, 0};
    }
  } else if (errno != ENOENT) {
    return {Outcome::kCannotOpen, errno};
  }

  const char *target = resolved.text;
  const struct stat *existing = nullptr;
  if (::lstat(target, &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      return {Outcome::kNotAFile, 0};  // it changed since the first look
    }
    // A file this process may not write is not replaced behind its back.
    if (::faccessat(AT_FDCWD, target, W_OK, AT_EACCESS) != 0) {
      return {Outcome::kCannotOpen, errno};
    }
    existing = &st;
  } else if (errno != ENOENT) {
    return {Outcome::kCannotOpen, errno};
  }

  if (existing == nullptr || existing->st_nlink == 1) {
    const ReplaceResult replaced = replace_with_new(path, target, existing, data, size, content);
    if (replaced.replace == Replace::kDone) {
      return {Outcome::kWritten, 0};
    }
    if (replaced.replace == Replace::kLinkChanged) {
      return {Outcome::kLinkRefused, replaced.error};
    }
    if (replaced.replace == Replace::kFailed) {
      return {Outcome::kWriteFailed, replaced.error};
    }
  }
  if (existing == nullptr) {
    return create_in_place(target, data, size, content);
  }
  if (content == Content::kSecret) {
    return {Outcome::kNoReplacement, 0};
  }
  return write_in_place(target, data, size);
}

bool final_name(const char *path, char (&name)[PATH_MAX]) noexcept {
  PathBuffer resolved;
  if (path == nullptr || resolve_final_link(path, resolved, false) != Resolved::kName) {
    return false;
  }
  std::memcpy(name, resolved.text, sizeof name);
  return true;
}

}  // namespace vesk::files
