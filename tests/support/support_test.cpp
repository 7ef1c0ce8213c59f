// The vector readers themselves: block splitting, headers, comments, empty values and JSON
// fields that are absent or null.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "tests/support/vectors.h"

namespace vesk::test {
namespace {

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is returned for reading.
std::string write_temp(const char *name, const char *text) {
  std::string path = testing::TempDir() + name;
  std::ofstream(path) << text;
  return path;
}

TEST(VectorSupport, BlocksHeadersCommentsAndEmptyValues) {
  // The repeated blank lines must not produce empty blocks, and the second header must end the
  // open block without a blank line before it. That gives three blocks.
  const std::string path = write_temp("blocks.txt",
                                      "# a comment\n"
                                      "[dk: 0A0b]\n"
                                      "\n"
                                      "c: 01\n"
                                      "k: \n"
                                      "\n\n"
                                      "c:FF\n"
                                      "hash: SHA-256\n"
                                      "hashid: 12\n"
                                      "[dk: cc]\n"
                                      "c: 02\n");
  const auto blocks = read_blocks(path);
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].bytes("dk"), (Bytes{0x0a, 0x0b}));
  EXPECT_EQ(blocks[0].bytes("c"), Bytes{0x01});
  // A key with nothing after the colon is present with an empty value, which differs from an
  // absent key.
  EXPECT_TRUE(blocks[0].has("k"));
  EXPECT_TRUE(blocks[0].bytes("k").empty());
  EXPECT_EQ(blocks[1].bytes("c"), Bytes{0xff});
  EXPECT_EQ(blocks[1].text("hash"), "SHA-256");
  EXPECT_EQ(blocks[1].number("hashid"), 12);
  // A header applies to all blocks after it until it is replaced, so the second block still sees
  // the first dk.
  EXPECT_EQ(blocks[1].bytes("dk"), (Bytes{0x0a, 0x0b}));
  EXPECT_EQ(blocks[2].bytes("dk"), Bytes{0xcc});
  std::remove(path.c_str());
}

TEST(VectorSupport, HexRoundTripAndRejects) {
  const Bytes b = hex(" 00ff7A ");
  EXPECT_EQ(b, (Bytes{0x00, 0xff, 0x7a}));
  EXPECT_EQ(to_hex(b), "00ff7a");
  // The macro catches the failure that hex() records, so the test passes only if exactly one
  // failure with this text occurs.
  EXPECT_NONFATAL_FAILURE(hex("abc"), "odd-length");
  EXPECT_NONFATAL_FAILURE(hex("zz"), "bad hex");
}

TEST(VectorSupport, JsonAbsentAndNullFields) {
  const auto j = nlohmann::json::parse(R"({"a": "0102", "b": null})");
  // Absent and null fields both give no value, so callers cannot tell them apart.
  EXPECT_EQ(*json_bytes(j, "a"), (Bytes{1, 2}));
  EXPECT_FALSE(json_bytes(j, "b").has_value());
  EXPECT_FALSE(json_bytes(j, "c").has_value());
}

}  // namespace
}  // namespace vesk::test
