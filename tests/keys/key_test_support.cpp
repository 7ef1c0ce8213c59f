#include "tests/keys/key_test_support.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>

namespace vesk::test::keys {

bool openssl_parses_der(const Bytes &der) {
  char path[] = "/tmp/vesk_keys_der_XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) {
    return false;
  }
  const bool written = write(fd, der.data(), der.size()) == static_cast<ssize_t>(der.size());
  close(fd);
  bool ok = false;
  if (written) {
    const std::string command =
        std::string("openssl asn1parse -inform DER -in ") + path + " > /dev/null 2>&1";
    ok = std::system(command.c_str()) == 0;
  }
  unlink(path);
  return ok;
}

Bytes check_pem_layout(const std::string &text, const std::string &label) {
  const std::string begin = "-----BEGIN " + label + "-----\n";
  const std::string end = "-----END " + label + "-----\n";
  EXPECT_EQ(text.compare(0, begin.size(), begin), 0) << "begin line";
  EXPECT_GE(text.size(), begin.size() + end.size());
  if (text.size() < begin.size() + end.size()) {
    return {};
  }
  EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0) << "end line";
  const std::string body = text.substr(begin.size(), text.size() - begin.size() - end.size());
  std::string joined;
  std::istringstream lines(body);
  std::string line;
  std::vector<std::string> all;
  while (std::getline(lines, line)) {
    all.push_back(line);
  }
  EXPECT_FALSE(all.empty());
  EXPECT_EQ(body.back(), '\n');
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string &l = all[i];
    if (i + 1 < all.size()) {
      EXPECT_EQ(l.size(), 64u) << "line " << i;
    } else {
      EXPECT_TRUE(l.size() >= 1 && l.size() <= 64) << "last line has " << l.size();
    }
    for (char c : l) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')
          << "character " << static_cast<int>(c);
    }
    joined += l;
  }
  Bytes decoded(joined.size());
  const int n = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char *>(joined.data()),
                                static_cast<int>(joined.size()));
  EXPECT_GE(n, 0);
  if (n < 0) {
    return {};
  }
  // EVP_DecodeBlock counts the padding bytes as output: drop one per '='.
  std::size_t padding = 0;
  for (auto it = joined.rbegin(); it != joined.rend() && *it == '='; ++it) {
    ++padding;
  }
  decoded.resize(static_cast<std::size_t>(n) - padding);
  return decoded;
}

void for_each_truncation(const Bytes &der, const std::function<void(const Bytes &)> &f) {
  for (std::size_t i = 0; i < der.size(); ++i) {
    f(Bytes(der.begin(), der.begin() + static_cast<long>(i)));
  }
}

void for_each_mutation(const Bytes &der, std::size_t span, int random_rounds,
                       const std::function<void(const Bytes &)> &f) {
  const std::uint8_t specials[] = {0x00, 0x7F, 0x80, 0x81, 0x82, 0x84, 0x85, 0xFF};
  for (std::size_t i = 0; i < std::min(span, der.size()); ++i) {
    for (std::uint8_t v : specials) {
      Bytes m = der;
      m[i] = v;
      f(m);
    }
    for (int d : {-1, 1}) {
      Bytes m = der;
      m[i] = static_cast<std::uint8_t>(m[i] + d);
      f(m);
    }
  }
  std::mt19937 rng(0x5eed);
  for (int round = 0; round < random_rounds; ++round) {
    Bytes m = der;
    const int changes = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < changes; ++c) {
      // Mostly the header, where the structure is.
      const std::size_t at =
          (rng() % 4 == 0) ? rng() % m.size() : rng() % std::min<std::size_t>(m.size(), 40);
      m[at] = static_cast<std::uint8_t>(rng());
    }
    if (rng() % 2 == 0) {
      m.resize(rng() % (m.size() + 1));
    }
    f(m);
  }
}

void for_each_random_pem(const std::string &label, const std::string &valid_text, int rounds,
                         const std::function<void(const std::string &)> &f) {
  static const char alphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/==\n\n\n-- \t*\x01\xff";
  const std::string begin = "-----BEGIN " + label + "-----\n";
  const std::string end = "-----END " + label + "-----\n";
  std::mt19937 rng(0xbead);
  for (int round = 0; round < rounds; ++round) {
    std::string text;
    if (round % 2 == 0) {
      std::string body(rng() % 300, 'A');
      for (char &c : body) {
        c = alphabet[rng() % (sizeof alphabet - 1)];
      }
      text = begin + body + end;
    } else {
      text = valid_text;
      const int changes = 1 + static_cast<int>(rng() % 3);
      for (int c = 0; c < changes; ++c) {
        text[begin.size() + rng() % (text.size() - begin.size())] = alphabet[rng() % (sizeof alphabet - 1)];
      }
    }
    f(text);
  }
}

Bytes pattern_bytes(std::size_t n, std::uint8_t salt) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) {
    b[i] = static_cast<std::uint8_t>(i * 31 + salt);
  }
  return b;
}

}  // namespace vesk::test::keys
