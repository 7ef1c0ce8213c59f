#include "common/config_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "common/replace_file.h"

namespace vesk::config {

namespace {

constexpr bool is_blank(char c) noexcept { return c == ' ' || c == '\t'; }
constexpr bool is_trailing_junk(char c) noexcept { return is_blank(c) || c == '\n' || c == '\r'; }

}  // namespace

bool split_setting(std::string_view line, std::string_view &key, std::string_view &value) noexcept {
  if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[' || line[0] == '\n') {
    return false;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    return false;
  }

  std::string_view k = line.substr(0, equals);
  while (!k.empty() && is_blank(k.front())) {
    k.remove_prefix(1);
  }
  while (!k.empty() && is_blank(k.back())) {
    k.remove_suffix(1);
  }

  std::string_view v = line.substr(equals + 1);
  while (!v.empty() && is_blank(v.front())) {
    v.remove_prefix(1);
  }
  // A value made only of a line end is empty: it must not become a one-character text.
  while (!v.empty() && is_trailing_junk(v.back())) {
    v.remove_suffix(1);
  }

  key = k;
  value = v;
  return true;
}

// ---- Reading --------------------------------------------------------------------------------------

namespace {

void deliver_line(std::string_view text, SettingSink sink, void *context) noexcept {
  text = text.substr(0, text.find('\0'));
  std::string_view key, value;
  if (split_setting(text, key, value)) {
    sink(context, key, value);
  }
}

}  // namespace

ReadResult read_settings(const char *path, SettingSink sink, void *context) noexcept {
  if (path == nullptr) {
    return ReadResult::kNotOpened;
  }
  // Opened without waiting, since a pipe without a writer would block the open; then only a
  // regular file of at most kMaxFileSize bytes is read (a device may never end).
  int fd;
  do {
    fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    return ReadResult::kNotOpened;
  }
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
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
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
    if (line.size() <= kMaxLineLength) {
      deliver_line(line, sink, context);
    }
    rest.remove_prefix(feed == std::string_view::npos ? rest.size() : feed + 1);
  }
  std::free(text);
  return ReadResult::kRead;
}

// ---- The file text -------------------------------------------------------------------------------

void FileText::add(const char *format, ...) noexcept {
  if (overflow_) {
    return;
  }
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

bool FileText::save(const char *path) const noexcept {
  return complete() && files::write_whole_file(path, buffer_, size_, files::Content::kPublic).ok();
}

}  // namespace vesk::config
