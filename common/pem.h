// PEM text (RFC 7468) in the layout of OpenSSL's base64 filter BIO with its default flags: the
// encoder breaks lines after 64 characters and ends the last line with a line feed; the decoder,
// OpenSSL's base64 filter BIO over a memory BIO, reads line-broken base64.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesk::pem {

// Armour lines, each with its line feed; the imports search for them without it.
inline constexpr char kHeaderPublic[] = "-----BEGIN PUBLIC KEY-----\n";
inline constexpr char kFooterPublic[] = "-----END PUBLIC KEY-----\n";
inline constexpr char kHeaderPrivate[] = "-----BEGIN PRIVATE KEY-----\n";
inline constexpr char kFooterPrivate[] = "-----END PRIVATE KEY-----\n";
static_assert(sizeof(kHeaderPublic) - 1 == 27 && sizeof(kFooterPublic) - 1 == 25);
static_assert(sizeof(kHeaderPrivate) - 1 == 28 && sizeof(kFooterPrivate) - 1 == 26);
// The same lines without their line feeds, as the imports search for them.
inline constexpr char kBeginPublic[] = "-----BEGIN PUBLIC KEY-----";
inline constexpr char kEndPublic[] = "-----END PUBLIC KEY-----";
inline constexpr char kBeginPrivate[] = "-----BEGIN PRIVATE KEY-----";
inline constexpr char kEndPrivate[] = "-----END PRIVATE KEY-----";

// Text in a buffer of its own. The destructor wipes the buffer (it may carry an encoded private
// key) and frees it.
class EncodedText {
 public:
  EncodedText() = default;
  ~EncodedText();
  EncodedText(const EncodedText &) = delete;
  EncodedText &operator=(const EncodedText &) = delete;

  const char *data() const noexcept { return data_; }
  std::size_t size() const noexcept { return size_; }

 private:
  friend bool encode(EncodedText &, const std::uint8_t *, std::size_t, const char *, const char *) noexcept;
  char *data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Base64 of data[0..len) into out, in the layout of OpenSSL's base64 filter BIO with its default
// flags: a line feed after every 64 characters and after the last line, nothing for no data.
// Each line is made by EVP_EncodeBlock straight into out's buffer, so that no copy of the data
// is left in memory that OpenSSL allocates and releases unwiped (the filter BIO's context keeps
// the last partial block of its input). With armour lines (both non-null), they are written
// before and after the base64 text, as the KEM and ML-DSA encoders do; with null armour only the
// base64 lines are produced (the SLH-DSA encoders add the armour by hand). Returns false when
// the buffer cannot be allocated.
bool encode(EncodedText &out, const std::uint8_t *data, std::size_t len, const char *begin_line,
            const char *end_line) noexcept;

// Result of decode: the number of bytes decoded (0 when nothing could be read), or kBioFailure
// when a BIO cannot be created.
inline constexpr long kBioFailure = -1;

// Decodes the base64 body[0..body_len) into out. Nothing is decoded (0) when the body holds
// anything but base64 characters, padding and white space, or when it decodes to more than
// capacity bytes (what was decoded is wiped).
long decode(const char *body, std::size_t body_len, std::uint8_t *out, std::size_t capacity) noexcept;

// A body located between armour lines.
struct Body {
  const char *data = nullptr;
  std::size_t size = 0;
};

// Both searches take the first begin line of the text, which must be a line of its own: at the
// start of the text or after a line feed, and followed directly by its line feed (or CR LF);
// other lines before it and after the end line are ignored.
//
// The KEM and ML-DSA search: the first begin line and the first end line of the whole text
// (each without its line feed); the body runs from just after the begin line's line feed to
// the end line. False unless both are there and the begin line comes first.
bool find_body_first_markers(const char *text, const char *begin_line, const char *end_line,
                             Body &body) noexcept;

// The SLH-DSA search: the begin line, then the end line after it; the body runs from just after
// the begin line's line feed to the end line.
bool find_body_after_begin(const char *text, const char *begin_line, const char *end_line,
                           Body &body) noexcept;

// The armoured PEM of the KEM and ML-DSA encoders: begin line, base64 of der, end line, copied to
// out with a terminating zero byte.
enum class WriteResult { ok, bio_failure, too_small };
// On ok *out_len is the text length (without the zero byte); on too_small it is the text length
// plus one, the capacity needed. out must not be null.
WriteResult write_armoured(const std::uint8_t *der, std::size_t der_len, const char *begin_line,
                           const char *end_line, char *out, std::uint64_t *out_len) noexcept;

// The KEM and ML-DSA import path: locates the body with find_body_first_markers and decodes at
// most capacity bytes of it. Returns the count decoded (> 0), 0 when the armour is missing or
// nothing decodes, or kBioFailure.
long read_armoured(const char *text, const char *begin_marker, const char *end_marker, std::uint8_t *out,
                   std::size_t capacity) noexcept;

}  // namespace vesk::pem
