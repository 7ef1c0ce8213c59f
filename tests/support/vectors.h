// Readers for the known-answer vector files kept outside the repository: `key: value` blocks and
// the JSON files. Paths are relative to the vector folder chosen at configure time.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::test {

using Bytes = std::vector<std::uint8_t>;

// The vector folder (VESK_TEST_VECTORS) and a file inside it.
std::string vectors_dir();
std::string vector_path(std::string_view relative);

// Hex text to bytes; upper or lower case, surrounding blanks ignored. An odd length or a
// non-hex character fails the calling test (and returns what was decoded so far).
Bytes hex(std::string_view text);
std::string to_hex(const std::uint8_t *data, std::size_t len);
inline std::string to_hex(const Bytes &b) { return to_hex(b.data(), b.size()); }

// One DER element: tag, the minimal length form (up to two length bytes), content. The key
// suites build the files they hand the readers with it, independently of the encoders.
Bytes der_element(std::uint8_t tag, const Bytes &content);

// One block of a `key: value` file. Values keep their text; an empty value is "".
struct Block {
  std::map<std::string, std::string> fields;
  int line = 0;  // line number of the block's first field, for failure messages

  bool has(const std::string &key) const { return fields.count(key) != 0; }
  const std::string &text(const std::string &key) const;  // fails the test if absent
  Bytes bytes(const std::string &key) const { return hex(text(key)); }
  long long number(const std::string &key) const;
};

// Blocks are separated by blank lines; lines starting with '#' are comments. A line of the form
// `[key: value]` is a header whose field applies to every block after it (until the next header
// with the same key); the block's own fields take precedence.
std::vector<Block> read_blocks(const std::string &path);

nlohmann::json read_json(const std::string &path);

// The hex field `key` of a JSON object: nullopt when absent or null.
std::optional<Bytes> json_bytes(const nlohmann::json &object, const char *key);

}  // namespace vesk::test
