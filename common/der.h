// DER building blocks of the key encoders: the definite-length rules, a bounds-checked reader,
// the writer beside it and the object identifiers of the three families.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vesk::der {

// ASN.1 tags the key structures use.
inline constexpr std::uint8_t kTagInteger = 0x02;
inline constexpr std::uint8_t kTagBitString = 0x03;
inline constexpr std::uint8_t kTagOctetString = 0x04;
inline constexpr std::uint8_t kTagNull = 0x05;
inline constexpr std::uint8_t kTagOid = 0x06;
inline constexpr std::uint8_t kTagSequence = 0x30;

// Object identifiers, content bytes only (each is written 06 09 followed by these nine bytes).
// 2.16.840.1.101.3.4 is 60 86 48 01 65 03 04; then 04 n for ML-KEM, 03 n for the signatures.
inline constexpr std::size_t kOidLength = 9;
inline constexpr std::uint8_t kOidMlKem512[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                          0x03, 0x04, 0x04, 0x01};
inline constexpr std::uint8_t kOidMlKem768[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                          0x03, 0x04, 0x04, 0x02};
inline constexpr std::uint8_t kOidMlKem1024[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                           0x03, 0x04, 0x04, 0x03};
inline constexpr std::uint8_t kOidMlDsa44[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                         0x03, 0x04, 0x03, 0x11};
inline constexpr std::uint8_t kOidMlDsa65[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                         0x03, 0x04, 0x03, 0x12};
inline constexpr std::uint8_t kOidMlDsa87[kOidLength] = {0x60, 0x86, 0x48, 0x01, 0x65,
                                                         0x03, 0x04, 0x03, 0x13};
// SLH-DSA: 2.16.840.1.101.3.4.3.20 to .31, the last arc being the set id plus 19.
inline constexpr std::uint8_t kOidBase[8] = {0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x03};

// Reads one DER length at cursor (which must lie before end) and advances past it. A first byte
// below 0x80 is the length; 0x81 to 0x84 announce one to four big-endian length bytes, which must
// lie before end and be the shortest form of the value (0x81 only for 128 and more, no leading
// zero byte), as DER requires. Returns the number of bytes consumed (1 to 5), or 0 on failure,
// in which case value is unspecified and cursor may have moved. The value is not compared with
// what remains.
int asn1_decode_length(const std::uint8_t *&cursor, const std::uint8_t *end, std::uint64_t &value) noexcept;

// Writes length in DER form: one byte below 128, else 0x81, 0x82 or 0x83 and one, two or three
// big-endian bytes. Returns the bytes written (1 to 4). Lengths of 2^24 and above cannot be
// written; encoded_length_size reports 0 for them and callers refuse such sizes first.
std::size_t asn1_encode_length(std::uint8_t *out, std::uint64_t length) noexcept;

// The number of bytes asn1_encode_length writes for length; 0 for lengths of 2^24 or more.
constexpr std::size_t encoded_length_size(std::uint64_t length) noexcept {
  return length < 0x80 ? 1 : length < 0x100 ? 2 : length < 0x10000 ? 3 : length < 0x1000000 ? 4 : 0;
}

// A cursor over [begin, end) that never reads outside it. Every method returns false, leaving
// the reader at an unspecified position inside the range, when the input does not hold what
// is asked for.
class Reader {
 public:
  Reader(const std::uint8_t *data, std::size_t len) noexcept : cursor_(data), end_(data + len) {}

  const std::uint8_t *position() const noexcept { return cursor_; }
  std::size_t remaining() const noexcept { return static_cast<std::size_t>(end_ - cursor_); }
  bool at_end() const noexcept { return cursor_ == end_; }

  // The next byte equals tag; consumes it.
  bool expect(std::uint8_t tag) noexcept {
    if (cursor_ >= end_ || *cursor_ != tag) {
      return false;
    }
    ++cursor_;
    return true;
  }
  // The next bytes equal bytes[0..len); consumes them.
  bool expect(const std::uint8_t *bytes, std::size_t len) noexcept;
  // One byte, whatever it is.
  bool byte(std::uint8_t &out) noexcept {
    if (cursor_ >= end_) {
      return false;
    }
    out = *cursor_++;
    return true;
  }
  // The next byte, without consuming it.
  bool peek(std::uint8_t &out) const noexcept {
    if (cursor_ >= end_) {
      return false;
    }
    out = *cursor_;
    return true;
  }
  // One element with the given tag: its length (minimal, and within what remains) and its
  // content, which the reader moves past. A Reader over the content reads the element's inside.
  bool element(std::uint8_t tag, const std::uint8_t *&content, std::size_t &len) noexcept;
  bool element(std::uint8_t tag, Reader &inside) noexcept;
  // Moves past count bytes, which must all be there.
  bool skip(std::uint64_t count) noexcept {
    if (count > remaining()) {
      return false;
    }
    cursor_ += count;
    return true;
  }
  // Moves past count bytes and hands back where they start.
  bool take(std::uint64_t count, const std::uint8_t *&start) noexcept {
    start = cursor_;
    return skip(count);
  }

 private:
  const std::uint8_t *cursor_;
  const std::uint8_t *end_;
};

// Context-specific tags of OneAsymmetricKey (RFC 5958): [0] IMPLICIT attributes (constructed)
// and [1] IMPLICIT publicKey (a primitive BIT STRING).
inline constexpr std::uint8_t kTagAttributes = 0xA0;
inline constexpr std::uint8_t kTagPublicKey = 0x81;

// A byte range inside the DER that was read.
struct Span {
  const std::uint8_t *data = nullptr;
  std::size_t size = 0;
  bool empty() const noexcept { return data == nullptr; }
};

// True when oid holds exactly the kOidLength content bytes of expected.
bool oid_equals(const Span &oid, const std::uint8_t *expected) noexcept;

// The strict readers of the two outer structures every importer starts with. Both accept only
// DER: minimal lengths, every length consistent with its container, nothing after the outer
// SEQUENCE and nothing after the last element of any SEQUENCE, and an AlgorithmIdentifier that
// holds its OID and no parameters (the post-quantum key standards require them absent). The
// OID and the key bytes are handed back for the family to judge.

// SubjectPublicKeyInfo (RFC 5280): SEQUENCE { SEQUENCE { OID }, BIT STRING } with no unused
// bits; key is the BIT STRING content after its unused-bits byte.
struct SubjectPublicKeyInfo {
  Span oid;
  Span key;
};
bool read_subject_public_key_info(const std::uint8_t *der, std::size_t len,
                                  SubjectPublicKeyInfo &out) noexcept;

// OneAsymmetricKey / PKCS#8 PrivateKeyInfo (RFC 5958): SEQUENCE { INTEGER version 0 or 1,
// SEQUENCE { OID }, OCTET STRING privateKey, [0] attributes OPTIONAL, [1] publicKey OPTIONAL }.
// The attributes are skipped; the public key, a BIT STRING with no unused bits, is allowed in
// version 1 only, and public_key is empty when it is absent. The caller must check that a
// public key given here is the one of the private key.
struct OneAsymmetricKey {
  Span oid;
  Span private_key;  // the privateKey OCTET STRING content
  Span public_key;   // the [1] BIT STRING content after its unused-bits byte
};
bool read_one_asymmetric_key(const std::uint8_t *der, std::size_t len, OneAsymmetricKey &out) noexcept;

// ---- Writing ----------------------------------------------------------------------------------
//
// An encoding is described once, by a body: a callable taking a writer (`[&](auto &w) { ... }`)
// that calls the writer's byte, bytes and element in the order of the encoding. The same body
// runs through a Sizer, which counts the bytes it would write (in constant expressions too,
// where the key standards fix every size), and through a Writer, which writes them. Every
// length is the shortest DER form of its content's size, which element measures before it
// writes the first byte of the element.

// One element of content bytes: tag, length, content.
constexpr std::size_t element_size(std::size_t content) noexcept {
  return 1 + encoded_length_size(content) + content;
}

template <class Body>
constexpr std::size_t measure(Body &&body) noexcept;

// Counts the bytes a body writes; the data pointers are never read (they may be null).
class Sizer {
 public:
  constexpr void byte(std::uint8_t /*value*/) noexcept { ++size_; }
  constexpr void bytes(const std::uint8_t * /*data*/, std::size_t len) noexcept { size_ += len; }
  template <class Body>
  constexpr void element(std::uint8_t /*tag*/, Body &&body) noexcept {
    size_ += element_size(measure(body));
  }
  constexpr std::size_t size() const noexcept { return size_; }

 private:
  std::size_t size_ = 0;
};

// The number of bytes body writes. Lengths of 2^24 and more cannot be written
// (asn1_encode_length); callers refuse such sizes first.
template <class Body>
constexpr std::size_t measure(Body &&body) noexcept {
  Sizer sizer;
  body(sizer);
  return sizer.size();
}

// Writes what a body describes at out, which must hold measure(body) bytes.
class Writer {
 public:
  explicit Writer(std::uint8_t *out) noexcept : out_(out) {}
  void byte(std::uint8_t value) noexcept { out_[written_++] = value; }
  void bytes(const std::uint8_t *data, std::size_t len) noexcept {
    if (len == 0) {
      return;  // data may be null then
    }
    std::memcpy(out_ + written_, data, len);
    written_ += len;
  }
  template <class Body>
  void element(std::uint8_t tag, Body &&body) noexcept {
    byte(tag);
    written_ += asn1_encode_length(out_ + written_, measure(body));
    body(*this);
  }
  std::size_t written() const noexcept { return written_; }

 private:
  std::uint8_t *out_;
  std::size_t written_ = 0;
};

// Writes body at out (measure(body) bytes); returns the number of bytes written.
template <class Body>
std::size_t write(std::uint8_t *out, Body &&body) noexcept {
  Writer writer(out);
  body(writer);
  return writer.written();
}

// The structures the readers above read, as bodies for a Sizer or a Writer.

template <class W>
constexpr void octet_string(W &w, const std::uint8_t *data, std::size_t len) noexcept {
  w.element(kTagOctetString, [&](auto &content) { content.bytes(data, len); });
}

// AlgorithmIdentifier ::= SEQUENCE { OID } with the kOidLength content bytes of oid and no
// parameters.
template <class W>
constexpr void algorithm_identifier(W &w, const std::uint8_t *oid) noexcept {
  w.element(kTagSequence, [&](auto &algorithm) {
    algorithm.element(kTagOid, [&](auto &content) { content.bytes(oid, kOidLength); });
  });
}

// SubjectPublicKeyInfo: SEQUENCE { AlgorithmIdentifier, BIT STRING with no unused bits }.
template <class W>
constexpr void subject_public_key_info(W &w, const std::uint8_t *oid, const std::uint8_t *key,
                                       std::size_t len) noexcept {
  w.element(kTagSequence, [&](auto &info) {
    algorithm_identifier(info, oid);
    info.element(kTagBitString, [&](auto &bits) {
      bits.byte(0x00);  // no unused bits
      bits.bytes(key, len);
    });
  });
}

// OneAsymmetricKey version 0: SEQUENCE { INTEGER 0, AlgorithmIdentifier, OCTET STRING }, the
// privateKey content written by private_key (a body).
template <class W, class PrivateKey>
constexpr void one_asymmetric_key(W &w, const std::uint8_t *oid, PrivateKey &&private_key) noexcept {
  w.element(kTagSequence, [&](auto &key) {
    key.element(kTagInteger, [](auto &version) { version.byte(0x00); });
    algorithm_identifier(key, oid);
    key.element(kTagOctetString, private_key);
  });
}

// The privateKey CHOICE of the ML-KEM and ML-DSA key standards: seed [0] IMPLICIT OCTET STRING,
// expandedKey OCTET STRING, or both SEQUENCE { OCTET STRING seed, OCTET STRING expandedKey }.
inline constexpr std::uint8_t kTagSeed = 0x80;
enum class KeyChoice { seed, expanded_key, both };
template <class W>
constexpr void private_key_choice(W &w, KeyChoice choice, const std::uint8_t *seed, std::size_t seed_len,
                                  const std::uint8_t *expanded, std::size_t expanded_len) noexcept {
  switch (choice) {
    case KeyChoice::seed:
      w.element(kTagSeed, [&](auto &content) { content.bytes(seed, seed_len); });
      break;
    case KeyChoice::expanded_key:
      octet_string(w, expanded, expanded_len);
      break;
    case KeyChoice::both:
      w.element(kTagSequence, [&](auto &both) {
        octet_string(both, seed, seed_len);
        octet_string(both, expanded, expanded_len);
      });
      break;
  }
}

}  // namespace vesk::der
