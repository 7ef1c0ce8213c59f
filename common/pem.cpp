// PEM base64: encoding by EVP_EncodeBlock into wiped buffers, decoding through OpenSSL BIOs whose
// context is scrubbed before it is released.
#include "common/pem.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "common/declassify.h"
#include "common/secure.h"

namespace vesk::pem {

EncodedText::~EncodedText() {
  if (data_ != nullptr) {
    OPENSSL_cleanse(data_, capacity_);
    std::free(data_);
  }
}

bool encode(EncodedText &out, const std::uint8_t *data, std::size_t len, const char *begin_line,
            const char *end_line) noexcept {
  if (len > static_cast<std::size_t>(INT_MAX)) {
    return false;
  }
  constexpr std::size_t kLineInput = 48;  // bytes per 64-character line
  const bool armoured = begin_line != nullptr && end_line != nullptr;
  const std::size_t begin_size = armoured ? std::strlen(begin_line) : 0;
  const std::size_t end_size = armoured ? std::strlen(end_line) : 0;
  const std::size_t lines = (len + kLineInput - 1) / kLineInput;
  const std::size_t base64_size = 4 * ((len + 2) / 3) + lines;
  // One byte more for the zero byte EVP_EncodeBlock writes after each line.
  const std::size_t capacity = begin_size + base64_size + end_size + 1;
  auto *text = static_cast<char *>(std::malloc(capacity));
  if (text == nullptr) {
    return false;
  }
  out.data_ = text;
  out.capacity_ = capacity;
  char *p = text;
  if (armoured) {
    std::memcpy(p, begin_line, begin_size);
    p += begin_size;
  }
  for (std::size_t at = 0; at < len; at += kLineInput) {
    const std::size_t chunk = len - at < kLineInput ? len - at : kLineInput;
    // OpenSSL's base64 encoder looks its alphabet up by the input bytes, so the constant-time
    // check treats what it encodes (a private key's DER among others) as public from here.
    vesk::ct::declassify(data + at, chunk);
    p += EVP_EncodeBlock(reinterpret_cast<unsigned char *>(p), data + at, static_cast<int>(chunk));
    *p++ = '\n';
  }
  if (armoured) {
    std::memcpy(p, end_line, end_size);
    p += end_size;
  }
  out.size_ = static_cast<std::size_t>(p - text);
  return true;
}

namespace {

// OpenSSL releases a base64 filter's context without wiping it, and after a read that context
// still holds the text it last took in and the bytes it last decoded (possibly a private key).
// Running the filter, reset, over base64 of zero bytes in the line layout of a PEM body, more
// than twice its input block of 1024 characters, leaves only 'A's and zero bytes there.
constexpr std::size_t kScrubLines = 40;
constexpr std::size_t kScrubLine = 65;  // 64 characters and a line feed
constexpr auto kScrubText = [] {
  std::array<char, kScrubLines * kScrubLine> text{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = i % kScrubLine == kScrubLine - 1 ? '\n' : 'A';
  }
  return text;
}();

// The BIO over the scrub text is made before anything is decoded (scrub_text), so that a refused
// allocation cannot leave the context unscrubbed; the filter takes it over.
BIO *scrub_text() noexcept { return BIO_new_mem_buf(kScrubText.data(), static_cast<int>(kScrubText.size())); }

void scrub_filter(BIO *base64, BIO *zeros) noexcept {
  BIO_free(BIO_pop(base64));  // the memory BIO over the body
  BIO_push(base64, zeros);
  (void)BIO_reset(base64);
  std::uint8_t sink[512];
  while (BIO_read(base64, sink, sizeof sink) > 0) {
  }
}

// A body holds base64 lines and nothing else: the base64 alphabet, its padding and white space
// (line breaks, spaces, tabs), which the decoder skips. The decoder itself stops quietly at the
// first character it does not know and hands back what it decoded before it, so anything else
// in the body, which could hide a second payload behind a valid one, is refused here.
bool base64_body(const char *body, std::size_t body_len) noexcept {
  for (std::size_t i = 0; i < body_len; ++i) {
    const auto c = static_cast<unsigned char>(body[i]);
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '/' || c == '=';
    if (!alphabet && c != '\n' && c != '\r' && c != ' ' && c != '\t') {
      return false;
    }
  }
  return true;
}

}  // namespace

long decode(const char *body, std::size_t body_len, std::uint8_t *out, std::size_t capacity) noexcept {
  // A body beyond what a memory BIO can describe is no key of ours: nothing is read.
  if (body_len == 0 || body_len > static_cast<std::size_t>(INT_MAX)) {
    return 0;
  }
  // The base64 text is read by the alphabet check below and by OpenSSL's decoder, which looks
  // characters up in a table: the constant-time check treats it as public.
  vesk::ct::declassify(body, body_len);
  if (!base64_body(body, body_len)) {
    return 0;
  }
  BIO *zeros = scrub_text();
  if (zeros == nullptr) {
    return kBioFailure;
  }
  BIO *memory = BIO_new_mem_buf(body, static_cast<int>(body_len));
  BIO *base64 = memory != nullptr ? BIO_new(BIO_f_base64()) : nullptr;
  if (base64 == nullptr) {
    BIO_free(memory);
    BIO_free(zeros);
    return kBioFailure;
  }
  BIO *chain = BIO_push(base64, memory);
  std::size_t total = 0;
  while (total < capacity) {
    const std::size_t want = capacity - total;
    const int got = BIO_read(chain, out + total, static_cast<int>(want > INT_MAX ? INT_MAX : want));
    if (got <= 0) {
      break;
    }
    total += static_cast<std::size_t>(got);
  }
  // A body that decodes to more than the caller can take is not cut short to fit: it is refused.
  std::uint8_t beyond = 0;
  if (total == capacity && BIO_read(chain, &beyond, 1) > 0) {
    secure_zero(out, total);
    beyond = 0;
    total = 0;
  }
  scrub_filter(base64, zeros);
  BIO_free_all(base64);
  return static_cast<long>(total);
}

namespace {

// The begin line must be a line of its own: at the start of the text or just after a line feed,
// and ended by a line feed (or a carriage return and a line feed) right after its dashes. A
// begin line glued to the base64 or with other characters before it on its line is no armour.
// Returns where the body starts, just after that line break, or null.
const char *body_after_begin_line(const char *text, const char *begin_line) noexcept {
  const char *begin = std::strstr(text, begin_line);
  if (begin == nullptr || (begin != text && begin[-1] != '\n')) {
    return nullptr;
  }
  const char *after = begin + std::strlen(begin_line);
  if (after[0] == '\r' && after[1] == '\n') {
    return after + 2;
  }
  return after[0] == '\n' ? after + 1 : nullptr;
}

}  // namespace

bool find_body_first_markers(const char *text, const char *begin_line, const char *end_line,
                             Body &body) noexcept {
  const char *start = body_after_begin_line(text, begin_line);
  const char *end = std::strstr(text, end_line);
  if (start == nullptr || end == nullptr || end < start) {
    return false;
  }
  body.data = start;
  body.size = static_cast<std::size_t>(end - start);
  return true;
}

bool find_body_after_begin(const char *text, const char *begin_line, const char *end_line,
                           Body &body) noexcept {
  const char *start = body_after_begin_line(text, begin_line);
  if (start == nullptr) {
    return false;
  }
  const char *end = std::strstr(start, end_line);
  if (end == nullptr) {
    return false;
  }
  body.data = start;
  body.size = static_cast<std::size_t>(end - start);
  return true;
}

WriteResult write_armoured(const std::uint8_t *der, std::size_t der_len, const char *begin_line,
                           const char *end_line, char *out, std::uint64_t *out_len) noexcept {
  EncodedText text;
  if (!encode(text, der, der_len, begin_line, end_line)) {
    return WriteResult::bio_failure;
  }
  if (*out_len < text.size() + 1) {
    *out_len = text.size() + 1;
    return WriteResult::too_small;
  }
  std::memcpy(out, text.data(), text.size());
  out[text.size()] = '\0';
  *out_len = text.size();
  return WriteResult::ok;
}

long read_armoured(const char *text, const char *begin_marker, const char *end_marker, std::uint8_t *out,
                   std::size_t capacity) noexcept {
  Body body;
  if (!find_body_first_markers(text, begin_marker, end_marker, body)) {
    return 0;
  }
  return decode(body.data, body.size, out, capacity);
}

}  // namespace vesk::pem
