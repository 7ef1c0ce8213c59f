// The twelve SLH-DSA parameter sets as test cases, and the vector files they read (parsed once
// per test program and shared between cases).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "common/cpu.h"
#include "common/impl.h"
#include "slhdsa/engine/batch.h"
#include "tests/support/vectors.h"
#include "vesk/engine/slhdsa.h"

namespace vesk::test::slh {

struct SetCase {
  const char *stem;  // file stem: "sha2_128s", ...
  const slh_param *prm;
  bool small;  // the slow-signing "s" sets
};

inline const std::vector<SetCase> &all_sets() {
  static const std::vector<SetCase> sets = {
      {"sha2_128s", &slh_dsa_sha2_128s, true},   {"sha2_128f", &slh_dsa_sha2_128f, false},
      {"sha2_192s", &slh_dsa_sha2_192s, true},   {"sha2_192f", &slh_dsa_sha2_192f, false},
      {"sha2_256s", &slh_dsa_sha2_256s, true},   {"sha2_256f", &slh_dsa_sha2_256f, false},
      {"shake_128s", &slh_dsa_shake_128s, true}, {"shake_128f", &slh_dsa_shake_128f, false},
      {"shake_192s", &slh_dsa_shake_192s, true}, {"shake_192f", &slh_dsa_shake_192f, false},
      {"shake_256s", &slh_dsa_shake_256s, true}, {"shake_256f", &slh_dsa_shake_256f, false},
  };
  return sets;
}

inline std::string set_name(const testing::TestParamInfo<SetCase> &info) { return info.param.stem; }

// A hashing path of the engine: the portable one (every instruction-set variant off) or one of
// the batched tables (the variant of the set's hash family), put in force for the scope of a
// UsePath.
struct PathCase {
  const char *name;
  const slhdsa::BatchOps *table;
  impl::Variant variant = impl::Variant::kPortable;
};

inline bool is_shake_set(const slh_param *prm) { return prm->mk_var == shake_mk_var; }

// The paths that serve a set on this processor: portable first, then every fast table of its
// family that the processor can run.
inline std::vector<PathCase> paths_for(const slh_param *prm) {
  const bool sha_ni = cpu::sha_ni_usable(), avx2 = cpu::avx2_usable();
  using impl::Variant;
  std::vector<PathCase> paths = {{"portable", &slhdsa::kPortableBatch, Variant::kPortable}};
  if (is_shake_set(prm)) {
    if (avx2) {
      paths.push_back({"keccak_x4", &slhdsa::kShakeLanesBatch, Variant::kAvx2});
    }
    return paths;
  }
  if (sha_ni && avx2) {
    paths.push_back({"shani_avx2", &slhdsa::kSha2ShaNiAvx2Batch, Variant::kShaNiAvx2});
  }
  if (sha_ni) {
    paths.push_back({"shani", &slhdsa::kSha2ShaNiBatch, Variant::kShaNi});
  }
  if (avx2) {
    paths.push_back({"avx2", &slhdsa::kSha2Avx2Batch, Variant::kAvx2});
  }
  return paths;
}

// Puts a path in force for its scope (for both hash families: a path of the other family's table
// is not reached by the sets it serves), and restores the previous choice afterwards. The portable
// path turns every instruction-set variant off.
class UsePath {
 public:
  explicit UsePath(const PathCase &path) {
    if (path.variant == impl::Variant::kPortable) {
      selection_.portable();
    } else {
      (void)impl::select(
          path.table == &slhdsa::kShakeLanesBatch ? impl::Family::kSlhDsaShake : impl::Family::kSlhDsaSha2,
          path.variant);
    }
  }
  UsePath(const UsePath &) = delete;
  UsePath &operator=(const UsePath &) = delete;

 private:
  impl::ScopedSelection selection_;
};

// A set on one of its paths, as a test parameter.
struct SetPath {
  SetCase set;
  PathCase path;
};

inline std::vector<SetPath> sets_on_paths(bool small_only = false) {
  std::vector<SetPath> out;
  for (const SetCase &c : all_sets()) {
    if (small_only && !c.small) {
      continue;
    }
    for (const PathCase &p : paths_for(c.prm)) {
      out.push_back({c, p});
    }
  }
  return out;
}

inline std::string set_path_name(const testing::TestParamInfo<SetPath> &info) {
  return std::string(info.param.set.stem) + "_" + info.param.path.name;
}

// The blocks of a vector file, read on first use.
inline const std::vector<Block> &blocks(const std::string &relative) {
  static std::map<std::string, std::vector<Block>> cache;
  auto it = cache.find(relative);
  if (it == cache.end()) {
    it = cache.emplace(relative, read_blocks(vector_path(relative))).first;
  }
  return it->second;
}

inline std::string cross_sign_file(const SetCase &c) {
  return std::string("cross/slhdsa_") + c.stem + "_sign.txt";
}
inline std::string cross_keygen_file(const SetCase &c) {
  return std::string("cross/slhdsa_") + c.stem + "_keygen.txt";
}

// The public key inside a secret key: its second half, PK.seed || PK.root.
inline Bytes public_key_of(const Bytes &sk) { return Bytes(sk.begin() + sk.size() / 2, sk.end()); }

inline const std::uint8_t *ptr_or_null(const Bytes &b) { return b.empty() ? nullptr : b.data(); }

// Signs one block of a cross signing file with the interface its kind names.
inline Bytes sign_block(const Block &b, const slh_param *prm) {
  const Bytes sk = b.bytes("priv"), msg = b.bytes("msg"), ctx = b.bytes("context"),
              addrnd = b.bytes("addrnd");
  Bytes sig(slh_sig_sz(prm));
  const std::uint8_t *rnd = ptr_or_null(addrnd);
  const std::string &kind = b.text("kind");
  std::size_t len = 0;
  if (kind == "pure") {
    len =
        slh_sign(sig.data(), ptr_or_null(msg), msg.size(), ptr_or_null(ctx), ctx.size(), sk.data(), rnd, prm);
  } else if (kind == "internal") {
    len = slh_sign_internal(sig.data(), ptr_or_null(msg), msg.size(), sk.data(), rnd, prm);
  } else if (kind == "prehash") {
    len = hash_slh_sign(sig.data(), ptr_or_null(msg), msg.size(), ptr_or_null(ctx), ctx.size(),
                        b.text("hash").c_str(), sk.data(), rnd, prm);
  } else {
    ADD_FAILURE() << "unknown kind " << kind << " at line " << b.line;
  }
  EXPECT_EQ(len, sig.size()) << "line " << b.line;
  return sig;
}

// Verifies the block's signature with the verification interface of its kind.
inline int verify_block(const Block &b, const slh_param *prm) {
  const Bytes pk = public_key_of(b.bytes("priv")), msg = b.bytes("msg"), ctx = b.bytes("context"),
              sig = b.bytes("sig");
  const std::string &kind = b.text("kind");
  if (kind == "pure") {
    return slh_verify(ptr_or_null(msg), msg.size(), sig.data(), sig.size(), ptr_or_null(ctx), ctx.size(),
                      pk.data(), prm);
  }
  if (kind == "internal") {
    return slh_verify_internal(ptr_or_null(msg), msg.size(), sig.data(), sig.size(), pk.data(), prm);
  }
  if (kind == "prehash") {
    return hash_slh_verify(ptr_or_null(msg), msg.size(), sig.data(), sig.size(), ptr_or_null(ctx), ctx.size(),
                           b.text("hash").c_str(), pk.data(), prm);
  }
  ADD_FAILURE() << "unknown kind " << kind;
  return -1;
}

// The index of the first pure block of a file: the one small-set signature of the default suite.
inline std::size_t first_pure(const std::vector<Block> &file) {
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i].text("kind") == "pure") {
      return i;
    }
  }
  return file.size();
}

}  // namespace vesk::test::slh
