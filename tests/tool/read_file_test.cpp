// The tool's file reader on a file larger than its read buffer: no block it releases while the
// output grows still holds the file's contents. The program replaces the global allocation
// functions to look at every block released while a read runs.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>

#include "tools/files.h"

namespace {

constexpr char kMarker[] = "private-key-bytes:";  // repeated through the file
constexpr std::size_t kMarkerLen = sizeof kMarker - 1;

bool g_watching = false;
int g_released_with_contents = 0;

void inspect(void *p, std::size_t n) noexcept {
  if (!g_watching || p == nullptr) {
    return;
  }
  const auto *bytes = static_cast<const unsigned char *>(p);
  if (n >= kMarkerLen && memmem(bytes, n, kMarker, kMarkerLen) != nullptr) {
    ++g_released_with_contents;
  }
}

}  // namespace

void *operator new(std::size_t n) {
  if (void *p = std::malloc(n == 0 ? 1 : n)) {
    return p;
  }
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept {
  if (p != nullptr) {
    inspect(p, malloc_usable_size(p));
  }
  std::free(p);
}
void operator delete(void *p, std::size_t n) noexcept {
  inspect(p, n);
  std::free(p);
}

namespace {

TEST(ReadFile, GrowingOutputReleasesNoCopyOfTheContents) {
  char name[] = "/tmp/vesk-read-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::string content;
  while (content.size() < 300 * 1024) {
    content += kMarker;
  }
  std::ofstream(name, std::ios::binary) << content;

  std::string text, error;
  g_watching = true;
  const bool ok = tool::read_text_file(name, text, error);
  g_watching = false;
  std::remove(name);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(text, content);
  EXPECT_EQ(g_released_with_contents, 0);
  tool::wipe_string(text);
}

}  // namespace
