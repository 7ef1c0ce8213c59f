#include "tests/support/vectors.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vesk::test {

std::string vectors_dir() { return VESK_VECTORS_DIR; }

std::string vector_path(std::string_view relative) { return vectors_dir() + "/" + std::string(relative); }

namespace {
int hex_digit(char c) {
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
}
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}
}  // namespace

Bytes hex(std::string_view text) {
  text = trim(text);
  Bytes out;
  // Checked after trimming, so surrounding blanks do not count towards the length.
  if (text.size() % 2 != 0) {
    ADD_FAILURE() << "odd-length hex string of " << text.size() << " characters";
    return out;
  }
  out.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) {
      ADD_FAILURE() << "bad hex character at offset " << i;
      // The bytes decoded before the bad character are still returned.
      return out;
    }
    // For "7A", hi is 7 and lo is 10, which gives 0x70 | 0x0A = 0x7A.
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

std::string to_hex(const std::uint8_t *data, std::size_t len) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string s;
  s.reserve(2 * len);
  for (std::size_t i = 0; i < len; ++i) {
    s.push_back(kDigits[data[i] >> 4]);
    s.push_back(kDigits[data[i] & 15]);
  }
  return s;
}

const std::string &Block::text(const std::string &key) const {
  // Static, so that the reference returned for a missing key stays valid after the call.
  static const std::string kEmpty;
  auto it = fields.find(key);
  if (it == fields.end()) {
    ADD_FAILURE() << "block at line " << line << " has no field '" << key << "'";
    return kEmpty;
  }
  return it->second;
}

// std::stoll throws when the text does not start with a number, which includes the empty string
// returned for a missing key.
long long Block::number(const std::string &key) const { return std::stoll(text(key)); }

std::vector<Block> read_blocks(const std::string &path) {
  std::ifstream in(path);
  std::vector<Block> blocks;
  if (!in) {
    ADD_FAILURE() << "cannot open vector file " << path;
    return blocks;
  }
  std::map<std::string, std::string> headers;
  Block current;
  bool open = false;
  auto close_block = [&] {
    if (!open) {
      return;
    }
    for (const auto &[key, value] : headers) {
      current.fields.emplace(key, value);
    }
    blocks.push_back(std::move(current));
    current = Block{};
    open = false;
  };
  std::string raw;
  int line_no = 0;
  while (std::getline(in, raw)) {
    ++line_no;
    std::string_view line = trim(raw);
    if (line.empty()) {
      close_block();
      continue;
    }
    if (line.front() == '#') {
      continue;
    }
    bool header = false;
    if (line.front() == '[' && line.back() == ']') {
      header = true;
      line = line.substr(1, line.size() - 2);
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      ADD_FAILURE() << path << ":" << line_no << ": line without ':'";
      continue;
    }
    std::string key(trim(line.substr(0, colon)));
    std::string value(trim(line.substr(colon + 1)));
    if (header) {
      close_block();
      headers[key] = value;
      continue;
    }
    if (!open) {
      open = true;
      current.line = line_no;
    }
    current.fields[key] = value;
  }
  close_block();
  return blocks;
}

nlohmann::json read_json(const std::string &path) {
  std::ifstream in(path);
  if (!in) {
    ADD_FAILURE() << "cannot open vector file " << path;
    return nlohmann::json::object();
  }
  // Malformed JSON throws here, unlike a file that cannot be opened, which gives an empty object.
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/true);
}

std::optional<Bytes> json_bytes(const nlohmann::json &object, const char *key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    return std::nullopt;
  }
  return hex(it->get<std::string>());
}

Bytes der_element(std::uint8_t tag, const Bytes &content) {
  const std::size_t n = content.size();
  Bytes out;
  out.reserve(n + 4);
  out.push_back(tag);
  if (n >= 0x100) {
    out.push_back(0x82);
    out.push_back(static_cast<std::uint8_t>(n >> 8));
  } else if (n >= 0x80) {
    out.push_back(0x81);
  }
  out.push_back(static_cast<std::uint8_t>(n));
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

}  // namespace vesk::test
