// The vesk-pqc tool, run as a program on temporary files: round trips for every family, the
// failures a user meets, and their exit statuses and messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "vesk/mldsa.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

class ToolTest : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vesk-tool-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  std::string path(const std::string &name) const { return dir_ + "/" + name; }

  ToolRun run(const std::string &args) const { return run_command(std::string(VESK_TOOL_PATH) + " " + args); }
  // The tool under a file-size limit of one block (SIGXFSZ ignored, so that a write past the
  // limit fails instead of killing the tool).
  ToolRun run_limited(const std::string &args) const {
    return run_command("bash -c \"trap '' XFSZ; ulimit -f 1; exec " + std::string(VESK_TOOL_PATH) + " " +
                       args + "\"");
  }
  // The tool as an unprivileged user (the suite runs as root in CI).
  ToolRun run_unprivileged(const std::string &args) const {
    return run_command("setpriv --reuid=65534 --regid=65534 --clear-groups " + std::string(VESK_TOOL_PATH) +
                       " " + args);
  }
  ToolRun run_command(const std::string &command) const {
    const std::string out = path("stdout.txt"), err = path("stderr.txt");
    const std::string cmd = command + " >" + out + " 2>" + err;
    ToolRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
  }

  static std::string slurp(const std::string &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string &name, const std::string &content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  static unsigned mode_of(const std::string &p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }

  std::string dir_;
};

TEST_F(ToolTest, ListNamesEveryAlgorithm) {
  const ToolRun r = run("list");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char *name :
       {"ML-KEM-512", "ML-KEM-768", "ML-KEM-1024", "ML-DSA-44", "ML-DSA-65", "ML-DSA-87", "SLH-DSA-SHA2-128s",
        "SLH-DSA-SHA2-256f", "SLH-DSA-SHAKE-128f", "SLH-DSA-SHAKE-256s"}) {
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
  }
  EXPECT_NE(r.out.find("3309"), std::string::npos) << "the ML-DSA-65 signature size";
}

// keygen, pubkey, sign, verify for the signature families (names in any case).
TEST_F(ToolTest, SignatureRoundTrips) {
  write("msg.bin", std::string("firmware image \0 with a zero byte", 33));
  for (const char *alg : {"ml-dsa-44", "ML-DSA-87", "slh-dsa-shake-128f", "SLH-DSA-SHA2-128f"}) {
    SCOPED_TRACE(alg);
    ASSERT_EQ(
        run(std::string("keygen -a ") + alg + " -o " + path("key.pem") + " --pub " + path("pub.pem")).status,
        0);
    EXPECT_EQ(mode_of(path("key.pem")), 0600u);
    EXPECT_NE(slurp(path("key.pem")).find("-----BEGIN PRIVATE KEY-----\n"), std::string::npos);
    ASSERT_EQ(run("pubkey -i " + path("key.pem") + " -o " + path("derived.pem")).status, 0);
    EXPECT_EQ(slurp(path("derived.pem")), slurp(path("pub.pem")))
        << "pubkey derives the same public key file";

    ASSERT_EQ(run("sign -k " + path("key.pem") + " -i " + path("msg.bin") + " -o " + path("sig") +
                  " --context 0a0B0c")
                  .status,
              0);
    ToolRun ok = run("verify -p " + path("pub.pem") + " -i " + path("msg.bin") + " -s " + path("sig") +
                     " --context 0a0b0c");
    EXPECT_EQ(ok.status, 0) << ok.err;

    ToolRun wrong_ctx = run("verify -p " + path("pub.pem") + " -i " + path("msg.bin") + " -s " + path("sig"));
    EXPECT_EQ(wrong_ctx.status, 1);
    EXPECT_NE(wrong_ctx.err.find("invalid signature"), std::string::npos) << wrong_ctx.err;

    std::string sig = slurp(path("sig"));
    sig[sig.size() / 2] ^= 0x01;
    write("bad.sig", sig);
    ToolRun tampered = run("verify -p " + path("pub.pem") + " -i " + path("msg.bin") + " -s " +
                           path("bad.sig") + " --context 0a0b0c");
    EXPECT_EQ(tampered.status, 1);
    EXPECT_EQ(std::count(tampered.err.begin(), tampered.err.end(), '\n'), 1)
        << "one-line reason: " << tampered.err;
  }
}

// pubkey serves every layout the library writes for an ML-DSA private key, the plain ones of
// an expanded key alone and of the seed or public key with it included.
TEST_F(ToolTest, PubkeyServesEveryMlDsaPrivateKeyLayout) {
  std::vector<uint8_t> seed(32, 0x5C), pk(1952), sk(4032);
  ASSERT_EQ(VESK_MLDSA_ML_DSA_65_keypair_internal(pk.data(), sk.data(), seed.data()), 0);
  std::string pub(8192, '\0');
  uint64_t len = pub.size();
  ASSERT_EQ(VESK_MLDSA_export_public_key_pem(pk.data(), pk.size(), pub.data(), &len), 0);
  pub.resize(len);
  std::vector<uint8_t> seed_and_expanded = seed, expanded_and_public = sk;
  seed_and_expanded.insert(seed_and_expanded.end(), sk.begin(), sk.end());
  expanded_and_public.insert(expanded_and_public.end(), pk.begin(), pk.end());
  const std::pair<const std::vector<uint8_t> *, int32_t> layouts[] = {
      {&sk, VESK_MLDSA_KEY_FORMAT_RAW},
      {&sk, VESK_MLDSA_KEY_FORMAT_EXPANDED_KEY},
      {&seed_and_expanded, VESK_MLDSA_KEY_FORMAT_RAW},
      {&seed_and_expanded, VESK_MLDSA_KEY_FORMAT_BOTH},
      {&seed_and_expanded, VESK_MLDSA_KEY_FORMAT_SEED},
      {&expanded_and_public, VESK_MLDSA_KEY_FORMAT_RAW},
  };
  for (const auto &[key, format] : layouts) {
    SCOPED_TRACE(std::to_string(key->size()) + " bytes, format " + std::to_string(format));
    std::string text(16384, '\0');
    len = text.size();
    ASSERT_EQ(VESK_MLDSA_export_private_key_pem_format(key->data(), key->size(), text.data(), &len, format),
              0);
    text.resize(len);
    write("key.pem", text);
    const ToolRun r = run("pubkey -i " + path("key.pem") + " -o " + path("derived.pem"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(path("derived.pem")), pub);
  }
}

TEST_F(ToolTest, KemRoundTrip) {
  for (const char *alg : {"ML-KEM-512", "ml-kem-768", "ML-KEM-1024"}) {
    SCOPED_TRACE(alg);
    ASSERT_EQ(
        run(std::string("keygen -a ") + alg + " -o " + path("k.pem") + " --pub " + path("p.pem")).status, 0);
    ASSERT_EQ(run("pubkey -i " + path("k.pem") + " -o " + path("p2.pem")).status, 0);
    EXPECT_EQ(slurp(path("p2.pem")), slurp(path("p.pem")));
    ASSERT_EQ(run("encaps -p " + path("p.pem") + " -o " + path("ct") + " -s " + path("ss1")).status, 0);
    ASSERT_EQ(run("decaps -k " + path("k.pem") + " -i " + path("ct") + " -s " + path("ss2")).status, 0);
    EXPECT_EQ(slurp(path("ss1")).size(), 32u);
    EXPECT_EQ(slurp(path("ss1")), slurp(path("ss2")));
    EXPECT_EQ(mode_of(path("ss1")), 0600u);
    EXPECT_EQ(mode_of(path("ss2")), 0600u);
    // A corrupted ciphertext decapsulates (implicit rejection) to a different secret.
    std::string ct = slurp(path("ct"));
    ct[0] ^= 0x80;
    write("ct.bad", ct);
    ASSERT_EQ(run("decaps -k " + path("k.pem") + " -i " + path("ct.bad") + " -s " + path("ss3")).status, 0);
    EXPECT_NE(slurp(path("ss3")), slurp(path("ss1")));
  }
}

// --key-format: every form of ML-KEM and ML-DSA private keys is written and read back by every
// subcommand; the seed form is the default.
TEST_F(ToolTest, KeyFormatsRoundTrip) {
  write("msg.bin", "message");
  for (const char *alg : {"ML-KEM-768", "ML-DSA-65"}) {
    SCOPED_TRACE(alg);
    const bool kem = std::string(alg).find("KEM") != std::string::npos;
    std::vector<std::size_t> sizes;
    for (const char *format : {"", "seed", "both", "expanded"}) {
      SCOPED_TRACE(format);
      const std::string key = path(std::string("key-") + format + ".pem");
      const std::string flag = *format != 0 ? std::string(" --key-format ") + format : "";
      ASSERT_EQ(
          run(std::string("keygen -a ") + alg + " -o " + key + " --pub " + path("pub.pem") + flag).status, 0);
      sizes.push_back(slurp(key).size());
      // Every form gives its public key, an ML-DSA expanded key alone included (derived from it).
      const ToolRun pubkey = run("pubkey -i " + key + " -o " + path("derived.pem"));
      ASSERT_EQ(pubkey.status, 0) << pubkey.err;
      EXPECT_EQ(slurp(path("derived.pem")), slurp(path("pub.pem")));
      if (kem) {
        ASSERT_EQ(run("encaps -p " + path("pub.pem") + " -o " + path("ct") + " -s " + path("ss1")).status, 0);
        const ToolRun decaps = run("decaps -k " + key + " -i " + path("ct") + " -s " + path("ss2"));
        ASSERT_EQ(decaps.status, 0) << decaps.err;
        EXPECT_EQ(slurp(path("ss1")), slurp(path("ss2")));
      } else {
        const ToolRun sign = run("sign -k " + key + " -i " + path("msg.bin") + " -o " + path("sig"));
        ASSERT_EQ(sign.status, 0) << sign.err;
        EXPECT_EQ(
            run("verify -p " + path("pub.pem") + " -i " + path("msg.bin") + " -s " + path("sig")).status, 0);
      }
    }
    // The default is the seed form, the smallest; both holds more than the expanded key alone.
    EXPECT_EQ(sizes[0], sizes[1]);
    EXPECT_LT(sizes[1], 200u);
    EXPECT_GT(sizes[2], sizes[3]);
  }
  const ToolRun unknown = run("keygen -a ML-KEM-512 -o " + path("x.pem") + " --key-format raw");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("--key-format"), std::string::npos) << unknown.err;
  const ToolRun slh = run("keygen -a SLH-DSA-SHA2-128f -o " + path("x.pem") + " --key-format seed");
  EXPECT_EQ(slh.status, 2);
  EXPECT_NE(slh.err.find("one form"), std::string::npos) << slh.err;
}

TEST_F(ToolTest, ErrorsNameTheFileAndTheProblem) {
  ASSERT_EQ(run("keygen -a ML-KEM-768 -o " + path("kem.pem") + " --pub " + path("kempub.pem")).status, 0);
  ASSERT_EQ(run("keygen -a ML-DSA-44 -o " + path("dsa.pem") + " --pub " + path("dsapub.pem")).status, 0);
  write("msg", "hello");
  write("garbage.pem", "-----BEGIN PRIVATE KEY-----\nnot*base64!!\n-----END PRIVATE KEY-----\n");
  write("short.ct", "abc");
  struct Case {
    std::string args;
    int status;
    std::string message;  // a part of the one line on standard error
  };
  const std::vector<Case> cases = {
      {"sign -k " + path("missing.pem") + " -i " + path("msg") + " -o " + path("s"), 1, path("missing.pem")},
      {"sign -k " + path("kem.pem") + " -i " + path("msg") + " -o " + path("s"), 1, "cannot sign"},
      {"sign -k " + path("dsapub.pem") + " -i " + path("msg") + " -o " + path("s"), 1, "public key"},
      {"sign -k " + path("garbage.pem") + " -i " + path("msg") + " -o " + path("s"), 1, path("garbage.pem")},
      {"sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("s") + " --context abc", 1,
       "--context"},
      {"sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("s") + " --context zz", 1,
       "--context"},
      {"sign -k " + path("dsa.pem") + " -i " + path("missing") + " -o " + path("s"), 1, path("missing")},
      {"encaps -p " + path("dsapub.pem") + " -o " + path("c") + " -s " + path("x"), 1, "cannot encapsulate"},
      {"decaps -k " + path("dsa.pem") + " -i " + path("short.ct") + " -s " + path("x"), 1,
       "cannot decapsulate"},
      {"decaps -k " + path("kem.pem") + " -i " + path("short.ct") + " -s " + path("x"), 1, path("short.ct")},
      {"verify -p " + path("kempub.pem") + " -i " + path("msg") + " -s " + path("short.ct"), 1,
       "cannot verify"},
      {"verify -p " + path("dsapub.pem") + " -i " + path("msg") + " -s " + path("short.ct"), 1,
       "invalid signature"},
      {"keygen -a ML-KEM-999 -o " + path("x.pem"), 2, "unknown algorithm"},
      {"keygen -o " + path("x.pem"), 2, "missing option '-a'"},
      {"sign -k " + path("dsa.pem"), 2, "missing option"},
      {"frobnicate", 2, "unknown command"},
      {"list --verbose", 2, "takes no arguments"},
      {"keygen -a ML-DSA-44 -o", 2, "needs a value"},
      {"speed --seconds -1", 2, "--seconds"},
      {"", 2, "usage"},
  };
  // Nothing secret reaches the terminal: the private key's base64 body is never printed.
  const std::string key = slurp(path("dsa.pem"));
  const std::string body_line = key.substr(key.find('\n') + 1, 64);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.status == 1) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(r.err.find(body_line), std::string::npos);
    EXPECT_EQ(r.out.find(body_line), std::string::npos);
  }
}

// A secret replacing an existing readable file goes to a new 0600 file: a descriptor opened on
// the old file while it was readable never sees the secret, and a symbolic link is followed to
// the file it names, which is replaced the same way.
TEST_F(ToolTest, SecretsNeverReachAnOldReadableFile) {
  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("k.pem") + " --pub " + path("p.pem")).status, 0);
  for (const char *name : {"old.pem", "old.ss"}) {
    write(name, "previous contents");
    ASSERT_EQ(chmod(path(name).c_str(), 0644), 0);
  }
  ASSERT_EQ(symlink(path("target.ss").c_str(), path("link.ss").c_str()), 0);
  write("target.ss", "previous contents");
  const int key_fd = open(path("old.pem").c_str(), O_RDONLY);
  const int ss_fd = open(path("old.ss").c_str(), O_RDONLY);
  const int target_fd = open(path("target.ss").c_str(), O_RDONLY);
  ASSERT_TRUE(key_fd >= 0 && ss_fd >= 0 && target_fd >= 0);

  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("old.pem")).status, 0);
  ASSERT_EQ(run("encaps -p " + path("p.pem") + " -o " + path("ct") + " -s " + path("old.ss")).status, 0);
  ASSERT_EQ(run("decaps -k " + path("k.pem") + " -i " + path("ct") + " -s " + path("link.ss")).status, 0);

  for (int fd : {key_fd, ss_fd, target_fd}) {
    char seen[64] = {};
    const ssize_t n = pread(fd, seen, sizeof seen, 0);
    EXPECT_EQ(std::string(seen, n > 0 ? static_cast<size_t>(n) : 0), "previous contents");
    close(fd);
  }
  EXPECT_EQ(mode_of(path("old.pem")), 0600u);
  EXPECT_NE(slurp(path("old.pem")).find("-----BEGIN PRIVATE KEY-----"), std::string::npos);
  EXPECT_EQ(mode_of(path("old.ss")), 0600u);
  EXPECT_EQ(slurp(path("old.ss")).size(), 32u);
  struct stat link {};
  ASSERT_EQ(lstat(path("link.ss").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link itself stays in place";
  EXPECT_EQ(mode_of(path("target.ss")), 0600u);
  EXPECT_EQ(slurp(path("target.ss")), slurp(path("old.ss")));
}

// Every file in the scratch folder but the captured output, with its contents.
std::map<std::string, std::string> snapshot(const std::string &dir) {
  std::map<std::string, std::string> files;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    if (name == "stdout.txt" || name == "stderr.txt") {
      continue;
    }
    std::string &content = files[entry.path().string()];
    if (!entry.is_regular_file()) {
      continue;  // a pipe is never opened: that would wait for a writer
    }
    std::ifstream in(entry.path(), std::ios::binary);
    content.assign(std::istreambuf_iterator<char>(in), {});
  }
  return files;
}

// The names whose presence or contents differ between two snapshots, to keep failures readable.
std::string changed(const std::map<std::string, std::string> &before,
                    const std::map<std::string, std::string> &after) {
  std::string names;
  for (const auto &[name, content] : before) {
    auto it = after.find(name);
    if (it == after.end() || it->second != content) {
      names += name + " ";
    }
  }
  for (const auto &entry : after) {
    if (before.count(entry.first) == 0) {
      names += entry.first + " ";
    }
  }
  return names;
}

// An output that is an input or another output, by path or by device and inode (a hard link, a
// symbolic link, a path spelled another way), or through a link to a file not yet there (which
// names the file writing through it would create), is a usage error found before anything is read
// or written.
TEST_F(ToolTest, OutputThatIsAnInputOrAnotherOutputIsAUsageError) {
  ASSERT_EQ(run("keygen -a ML-DSA-44 -o " + path("dsa.pem") + " --pub " + path("dsapub.pem")).status, 0);
  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("kem.pem") + " --pub " + path("kempub.pem")).status, 0);
  ASSERT_EQ(run("encaps -p " + path("kempub.pem") + " -o " + path("ct") + " -s " + path("ss")).status, 0);
  write("msg", "message");
  ASSERT_EQ(link(path("dsa.pem").c_str(), path("hard.pem").c_str()), 0);
  ASSERT_EQ(symlink("dsa.pem", path("soft.pem").c_str()), 0);
  // dangling.pem -> later.pem, which does not exist; chain.pem -> dangling.pem; sub/up.pem ->
  // ../later.pem.
  ASSERT_EQ(symlink("later.pem", path("dangling.pem").c_str()), 0);
  ASSERT_EQ(symlink("dangling.pem", path("chain.pem").c_str()), 0);
  ASSERT_EQ(mkdir(path("sub").c_str(), 0700), 0);
  ASSERT_EQ(symlink("../later.pem", path("sub/up.pem").c_str()), 0);
  const std::string cases[] = {
      "pubkey -i " + path("dsa.pem") + " -o " + path("dsa.pem"),
      "pubkey -i " + path("dsa.pem") + " -o " + path("hard.pem"),
      "pubkey -i " + path("soft.pem") + " -o " + path("dsa.pem"),
      "keygen -a ML-DSA-44 -o " + path("new.pem") + " --pub " + path("new.pem"),
      "keygen -a ML-DSA-44 -o " + path("new.pem") + " --pub " + dir_ + "/./new.pem",
      "keygen -a ML-DSA-44 -o " + path("soft.pem") + " --pub " + path("dsa.pem"),
      "keygen -a ML-DSA-44 -o " + path("dangling.pem") + " --pub " + path("later.pem"),
      "keygen -a ML-DSA-44 -o " + path("later.pem") + " --pub " + path("dangling.pem"),
      "keygen -a ML-DSA-44 -o " + path("chain.pem") + " --pub " + path("later.pem"),
      "keygen -a ML-DSA-44 -o " + path("sub/up.pem") + " --pub " + path("dangling.pem"),
      "encaps -p " + path("kempub.pem") + " -o " + path("dangling.pem") + " -s " + path("later.pem"),
      "encaps -p " + path("kempub.pem") + " -o " + path("later.pem") + " -s " + path("dangling.pem"),
      "sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("msg"),
      "sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("hard.pem"),
      "encaps -p " + path("kempub.pem") + " -o " + path("kempub.pem") + " -s " + path("ss2"),
      "encaps -p " + path("kempub.pem") + " -o " + path("out") + " -s " + path("out"),
      "decaps -k " + path("kem.pem") + " -i " + path("ct") + " -s " + path("kem.pem"),
      "decaps -k " + path("kem.pem") + " -i " + path("ct") + " -s " + path("ct"),
  };
  const auto before = snapshot(dir_);
  for (const std::string &args : cases) {
    SCOPED_TRACE(args);
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("same file"), std::string::npos) << r.err;
    EXPECT_EQ(changed(before, snapshot(dir_)), "");
  }
}

// A public output (signature, public key, ciphertext) is never cut short: a write that fails (here
// at a file-size limit below the signature's size) leaves an existing file byte for byte, whether
// it is replaced by a new file or written in place (a second hard link), and removes a new one.
TEST_F(ToolTest, FailedPublicOutputLeavesTheOldFileAndNoNewOne) {
  ASSERT_EQ(run("keygen -a ML-DSA-44 -o " + path("dsa.pem") + " --pub " + path("dsapub.pem")).status, 0);
  write("msg", "message");
  write("old.sig", "an older signature");
  write("linked.sig", "an older signature");
  ASSERT_EQ(link(path("linked.sig").c_str(), path("second-name.sig").c_str()), 0);
  const auto before = snapshot(dir_);
  for (const char *target : {"old.sig", "linked.sig", "new.sig"}) {
    SCOPED_TRACE(target);
    const ToolRun r =
        run_limited("sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path(target));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(path(target)), std::string::npos) << r.err;
    EXPECT_EQ(changed(before, snapshot(dir_)), "");
  }

  // Without the limit the file written in place takes the whole signature, under both names.
  ASSERT_EQ(run("sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("linked.sig")).status, 0);
  EXPECT_EQ(slurp(path("linked.sig")).size(), 2420u);
  EXPECT_EQ(slurp(path("second-name.sig")), slurp(path("linked.sig")));
}

// A secret always goes to a new 0600 file renamed over the target. Where that cannot be done (a
// target with a second hard link, a folder the process may not write) the output is refused and
// nothing changes.
TEST_F(ToolTest, SecretThatCannotGoToANewFileIsRefused) {
  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("kem.pem") + " --pub " + path("kempub.pem")).status, 0);
  ASSERT_EQ(run("encaps -p " + path("kempub.pem") + " -o " + path("ct") + " -s " + path("ss")).status, 0);
  write("linked.pem", "an older private key");
  ASSERT_EQ(link(path("linked.pem").c_str(), path("second-name.pem").c_str()), 0);
  const auto before = snapshot(dir_);
  for (const std::string &args :
       {"keygen -a ML-DSA-44 -o " + path("linked.pem"),
        "decaps -k " + path("kem.pem") + " -i " + path("ct") + " -s " + path("linked.pem")}) {
    SCOPED_TRACE(args);
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(path("linked.pem")), std::string::npos) << r.err;
    EXPECT_EQ(changed(before, snapshot(dir_)), "");
  }

  if (geteuid() != 0) {
    GTEST_SKIP() << "running the tool as another user needs root";
  }
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("locked").c_str(), 0755), 0);
  write("locked/key.pem", "an older private key");
  ASSERT_EQ(chmod(path("locked/key.pem").c_str(), 0666), 0);
  const auto locked = snapshot(dir_);
  const ToolRun r = run_unprivileged("keygen -a ML-DSA-44 -o " + path("locked/key.pem"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(changed(locked, snapshot(dir_)), "");
}

// Root writing through a link that another user planted in a sticky world-writable folder is
// refused, whatever fs.protected_symlinks says: exit 1, nothing written, for a secret and a public
// output, an existing file and one the link would create. The caller's own link there is followed.
TEST_F(ToolTest, LinkPlantedInASharedFolderIsRefused) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a link owned by another user needs root";
  }
  ASSERT_EQ(run("keygen -a ML-DSA-44 -o " + path("dsa.pem")).status, 0);
  write("msg", "message");
  write("victim", "root's file");
  ASSERT_EQ(mkdir(path("shared").c_str(), 0700), 0);
  ASSERT_EQ(chmod(path("shared").c_str(), 01777), 0);
  for (const char *name : {"victim", "absent"}) {
    const std::string link = path(std::string("shared/") + name);
    ASSERT_EQ(symlink(path(name).c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
  }
  const auto before = snapshot(dir_);
  for (const std::string &args :
       {"keygen -a ML-DSA-44 -o " + path("shared/victim"), "keygen -a ML-DSA-44 -o " + path("shared/absent"),
        "sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("shared/victim"),
        "sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("shared/absent")}) {
    SCOPED_TRACE(args);
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("refusing to follow a link"), std::string::npos) << r.err;
    EXPECT_EQ(changed(before, snapshot(dir_)), "");
  }
  ASSERT_EQ(lchown(path("shared/victim").c_str(), 0, 0), 0);
  const ToolRun own =
      run("sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("shared/victim"));
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(slurp(path("victim")).size(), 2420u);
}

// An empty message is signed and verified like any other.
TEST_F(ToolTest, EmptyFileSignsAndVerifies) {
  write("empty", "");
  write("not-empty", "x");
  for (const char *alg : {"ML-DSA-44", "SLH-DSA-SHAKE-128f"}) {
    SCOPED_TRACE(alg);
    ASSERT_EQ(
        run(std::string("keygen -a ") + alg + " -o " + path("key.pem") + " --pub " + path("pub.pem")).status,
        0);
    const ToolRun sign = run("sign -k " + path("key.pem") + " -i " + path("empty") + " -o " + path("sig"));
    ASSERT_EQ(sign.status, 0) << sign.err;
    const ToolRun ok = run("verify -p " + path("pub.pem") + " -i " + path("empty") + " -s " + path("sig"));
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_EQ(run("verify -p " + path("pub.pem") + " -i " + path("not-empty") + " -s " + path("sig")).status,
              1);
  }
}

TEST_F(ToolTest, SelftestSpeedAndInfo) {
  const ToolRun self = run("selftest");
  EXPECT_EQ(self.status, 0) << self.out << self.err;
  EXPECT_NE(self.out.find("selftest: passed"), std::string::npos);

  const ToolRun speed = run("speed -a ml-kem-512 --seconds 0.02");
  EXPECT_EQ(speed.status, 0) << speed.err;
  for (const char *op : {"keygen", "encaps", "decaps", "encaps (prepared)", "decaps (prepared)", "ops/s"}) {
    EXPECT_NE(speed.out.find(op), std::string::npos) << op;
  }
  const ToolRun dsa_speed = run("speed -a ml-dsa-44 --seconds 0.02");
  EXPECT_EQ(dsa_speed.status, 0) << dsa_speed.err;
  for (const char *op : {"sign", "verify", "sign (prepared)", "verify (prepared)"}) {
    EXPECT_NE(dsa_speed.out.find(op), std::string::npos) << op;
  }
  EXPECT_NE(speed.err.find("measuring"), std::string::npos) << "progress goes to standard error";

  const ToolRun info = run("info");
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("VESK KEM Library Information:"), std::string::npos);
  EXPECT_NE(info.out.find("Runtime dispatch"), std::string::npos);
}

// ---- Help, openssl-config and encrypted private keys -----------------------------------------

// Each command's usage, through `COMMAND --help`, `COMMAND -h` and `help COMMAND`, on standard
// output with status 0; the general usage names them all.
TEST_F(ToolTest, HelpPrintsTheCommandsUsage) {
  const ToolRun all = run("help");
  ASSERT_EQ(all.status, 0);
  for (const char *c : {"info", "list", "keygen", "pubkey", "sign", "verify", "encaps", "decaps", "speed",
                        "selftest", "openssl-config"}) {
    SCOPED_TRACE(c);
    EXPECT_NE(all.out.find(std::string("\n  ") + c), std::string::npos);
    const ToolRun help = run(std::string(c) + " --help"), h = run(std::string(c) + " -h"),
                  named = run(std::string("help ") + c);
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind(std::string("usage: vesk-pqc ") + c, 0), 0u) << help.out;
    EXPECT_TRUE(help.err.empty());
    EXPECT_EQ(h.out, help.out);
    EXPECT_EQ(named.status, 0);
    EXPECT_EQ(named.out, help.out);
  }
  EXPECT_NE(run("keygen --help").out.find("--passout"), std::string::npos);
  EXPECT_NE(run("help decaps").out.find("--passin"), std::string::npos);
  const ToolRun unknown = run("help nosuch");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("nosuch"), std::string::npos);
  EXPECT_EQ(run("help sign verify").status, 2);
}

// The configuration names the module of this build (the build tree's, here) and activates both
// providers; --groups adds the system_default group list with the hybrid first.
TEST_F(ToolTest, OpensslConfigLoadsBothProviders) {
  const ToolRun plain = run("openssl-config"), groups = run("openssl-config --groups");
  ASSERT_EQ(plain.status, 0) << plain.err;
  ASSERT_EQ(groups.status, 0) << groups.err;
  const std::size_t at = plain.out.find("\nmodule = ");
  ASSERT_NE(at, std::string::npos) << plain.out;
  const std::string module = plain.out.substr(at + 10, plain.out.find('\n', at + 1) - at - 10);
  const std::string expected =
      std::filesystem::weakly_canonical(std::filesystem::path(VESK_TOOL_PATH).parent_path().parent_path() /
                                        "ossl-modules" / "vesk.so")
          .string();
  EXPECT_EQ(module, expected);
  for (const char *line : {"openssl_conf = ", "nodejs_conf = ", "default = ", "vesk = "}) {
    EXPECT_NE(plain.out.find(line), std::string::npos) << line;
  }
  std::size_t activations = 0;
  for (std::size_t p = plain.out.find("activate = 1"); p != std::string::npos;
       p = plain.out.find("activate = 1", p + 1)) {
    ++activations;
  }
  EXPECT_EQ(activations, 2u);
  EXPECT_EQ(plain.out.find("Groups"), std::string::npos);
  EXPECT_NE(groups.out.find("\nGroups = X25519MLKEM768:X25519:"), std::string::npos) << groups.out;
  EXPECT_NE(groups.out.find("system_default = "), std::string::npos);
  EXPECT_EQ(groups.out.rfind(plain.out.substr(0, plain.out.find("[vesk_init]")), 0), 0u);
  EXPECT_EQ(run("openssl-config --group").status, 2);
  EXPECT_EQ(run("openssl-config --groups --groups").status, 2);
}

// The PBES2 parameters of an encrypted key file: KDF and cipher OIDs and the PBKDF2 count.
struct Pbes2 {
  std::string kdf, prf, cipher;
  long iterations = 0;
  std::size_t salt = 0;
};
Pbes2 pbes2_of(const std::string &pem) {
  Pbes2 out;
  BIO *bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  X509_SIG *sig = PEM_read_bio_PKCS8(bio, nullptr, nullptr, nullptr);
  BIO_free(bio);
  if (sig == nullptr) {
    return out;
  }
  const X509_ALGOR *alg = nullptr;
  X509_SIG_get0(sig, &alg, nullptr);
  if (OBJ_obj2nid(alg->algorithm) == NID_pbes2) {
    auto *pbe2 =
        static_cast<PBE2PARAM *>(ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBE2PARAM), alg->parameter));
    if (pbe2 != nullptr) {
      out.kdf = OBJ_nid2sn(OBJ_obj2nid(pbe2->keyfunc->algorithm));
      out.cipher = OBJ_nid2sn(OBJ_obj2nid(pbe2->encryption->algorithm));
      if (OBJ_obj2nid(pbe2->keyfunc->algorithm) == NID_id_pbkdf2) {
        auto *kdf = static_cast<PBKDF2PARAM *>(
            ASN1_TYPE_unpack_sequence(ASN1_ITEM_rptr(PBKDF2PARAM), pbe2->keyfunc->parameter));
        if (kdf != nullptr) {
          out.iterations = ASN1_INTEGER_get(kdf->iter);
          out.prf = kdf->prf == nullptr ? "hmacWithSHA1" : OBJ_nid2sn(OBJ_obj2nid(kdf->prf->algorithm));
          out.salt = static_cast<std::size_t>(kdf->salt->value.octet_string->length);
        }
        PBKDF2PARAM_free(kdf);
      }
    }
    PBE2PARAM_free(pbe2);
  }
  X509_SIG_free(sig);
  return out;
}

// keygen --cipher writes PBES2 (AES-256-CBC, PBKDF2 with HMAC-SHA-256 over 600000 iterations by
// default, --iter, or scrypt); every command that reads a private key decrypts it with --passin
// from each source, and the key is the one generated.
TEST_F(ToolTest, EncryptedPrivateKeysRoundTrip) {
  write("pass.txt", "file secret\nsecond line\n");
  write("msg", "a message");
  // Every source kind: pass:, env:, file: (the first line) and fd:.
  const std::string file_source = "file:" + path("pass.txt");
  struct Run {
    std::string alg, extra, passout, passin, kdf;
    long iterations;
  };
  const Run runs[] = {
      {"ML-DSA-44", "", "'pass:open sesame'", "'pass:open sesame'", "PBKDF2", 600000},
      {"SLH-DSA-SHAKE-128f", " --iter 1000", "env:VESK_TEST_PASS", "env:VESK_TEST_PASS", "PBKDF2", 1000},
      {"ML-KEM-768", " --kdf scrypt --key-format both", file_source, "fd:3 3<" + path("pass.txt"),
       "id-scrypt", 0},
  };
  setenv("VESK_TEST_PASS", "from the environment", 1);
  for (const Run &r : runs) {
    SCOPED_TRACE(r.alg);
    const ToolRun gen = run("keygen -a " + r.alg + " -o " + path("enc.pem") + " --pub " + path("pub.pem") +
                            " --cipher aes-256-cbc --passout " + r.passout + r.extra);
    ASSERT_EQ(gen.status, 0) << gen.err;
    const std::string pem = slurp(path("enc.pem"));
    EXPECT_EQ(pem.rfind("-----BEGIN ENCRYPTED PRIVATE KEY-----\n", 0), 0u);
    EXPECT_EQ(mode_of(path("enc.pem")), 0600u);
    const Pbes2 p = pbes2_of(pem);
    EXPECT_EQ(p.kdf, r.kdf);
    EXPECT_EQ(p.cipher, "AES-256-CBC");
    if (r.kdf == "PBKDF2") {
      EXPECT_EQ(p.iterations, r.iterations);
      EXPECT_EQ(p.prf, "hmacWithSHA256");
      EXPECT_EQ(p.salt, 16u);
    }
    // The public key from the decrypted file is the one keygen wrote.
    const ToolRun pub =
        run("pubkey -i " + path("enc.pem") + " -o " + path("pub2.pem") + " --passin " + r.passin);
    ASSERT_EQ(pub.status, 0) << pub.err;
    EXPECT_EQ(slurp(path("pub2.pem")), slurp(path("pub.pem")));
    const std::string key_user = r.alg.rfind("ML-KEM", 0) == 0 ? "decaps -k " : "sign -k ";
    const std::string rest = key_user.rfind("decaps", 0) == 0 ? " -i " + path("ct") + " -s " + path("ss2")
                                                              : " -i " + path("msg") + " -o " + path("sig");
    if (key_user.rfind("decaps", 0) == 0) {
      ASSERT_EQ(run("encaps -p " + path("pub.pem") + " -o " + path("ct") + " -s " + path("ss")).status, 0);
    }
    const ToolRun use = run(key_user + path("enc.pem") + rest + " --passin " + r.passin);
    ASSERT_EQ(use.status, 0) << use.err;
    if (key_user.rfind("decaps", 0) == 0) {
      EXPECT_EQ(slurp(path("ss2")), slurp(path("ss")));
    } else {
      EXPECT_EQ(run("verify -p " + path("pub.pem") + " -i " + path("msg") + " -s " + path("sig")).status, 0);
    }
    // Without the passphrase, or with another one, nothing is read.
    const ToolRun none = run("pubkey -i " + path("enc.pem") + " -o " + path("pub3.pem"));
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("--passin"), std::string::npos) << none.err;
    const ToolRun wrong =
        run("pubkey -i " + path("enc.pem") + " -o " + path("pub3.pem") + " --passin pass:wrong");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find(path("enc.pem")), std::string::npos) << wrong.err;
    EXPECT_FALSE(std::filesystem::exists(path("pub3.pem")));
  }
  unsetenv("VESK_TEST_PASS");
}

// Options that do not fit together are usage errors (exit 2) found before any key is made; a
// passphrase source that cannot be read fails (exit 1) and writes nothing.
TEST_F(ToolTest, EncryptionOptionErrors) {
  const std::string keygen = "keygen -a ML-DSA-44 -o " + path("k.pem");
  for (const char *bad :
       {" --cipher aes-256-cbc", " --passout pass:x", " --cipher aes-256-cbc --passout pass:x --kdf argon2",
        " --cipher aes-256-cbc --passout pass:x --iter 0",
        " --cipher aes-256-cbc --passout pass:x --iter 12x",
        " --cipher aes-256-cbc --passout pass:x --iter -5",
        " --cipher aes-256-cbc --passout pass:x --kdf scrypt --iter 1000",
        " --cipher des-ede3-cbc --passout pass:x", " --cipher aes-256-gcm --passout pass:x",
        " --iter 1000"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(run(keygen + bad).status, 2);
    EXPECT_FALSE(std::filesystem::exists(path("k.pem")));
  }
  unsetenv("VESK_UNSET_PASS");
  for (const std::string &source : {std::string("env:VESK_UNSET_PASS"), "file:" + path("missing"),
                                    std::string("fd:99"), std::string("stdin:"), std::string("x")}) {
    SCOPED_TRACE(source);
    const ToolRun r = run(keygen + " --cipher aes-256-cbc --passout " + source);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("passphrase"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(path("k.pem")));
  }
  // A passphrase on a key that is not encrypted is not needed, and not an error.
  ASSERT_EQ(run(keygen).status, 0);
  EXPECT_EQ(run("pubkey -i " + path("k.pem") + " -o " + path("p.pem") + " --passin pass:unused").status, 0);
}

// "-" names standard input wherever a file is read and standard output wherever one is written,
// in one command together too. Each case runs with standard input from a file and standard output
// captured as "out"; what it wrote must equal what the file-based run wrote (or, for the hedged
// and random outputs, what consuming it with a file-based run gives).
TEST_F(ToolTest, DashReadsStandardInputAndWritesStandardOutput) {
  ASSERT_EQ(run("keygen -a ML-DSA-44 -o " + path("dsa.pem") + " --pub " + path("dsapub.pem")).status, 0);
  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("kem.pem") + " --pub " + path("kempub.pem")).status, 0);
  write("msg", std::string("a message\0with a zero byte", 26));
  ASSERT_EQ(run("sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o " + path("sig")).status, 0);
  ASSERT_EQ(run("encaps -p " + path("kempub.pem") + " -o " + path("ct") + " -s " + path("ss")).status, 0);
  const std::string out = path("out");
  struct Case {
    const char *in;    // the file on standard input, or nullptr
    std::string args;  // the command under test
    std::string then;  // a file-based command run on its output, or empty
    std::string got, want;
  };
  const std::string verify_out = "verify -p " + path("dsapub.pem") + " -i " + path("msg") + " -s " + out;
  const std::string decaps_out = "decaps -k " + path("kem.pem") + " -i " + out + " -s " + path("ss2");
  const Case cases[] = {
      {"dsa.pem", "pubkey -i - -o -", "", out, path("dsapub.pem")},
      {nullptr, "pubkey -i " + path("dsa.pem") + " -o -", "", out, path("dsapub.pem")},
      {"dsa.pem", "pubkey -i - -o " + path("pub2.pem"), "", path("pub2.pem"), path("dsapub.pem")},
      {"dsa.pem", "sign -k - -i " + path("msg") + " -o -", verify_out, "", ""},
      {"msg", "sign -k " + path("dsa.pem") + " -i - -o -", verify_out, "", ""},
      {"dsapub.pem", "verify -p - -i " + path("msg") + " -s " + path("sig"), "", "", ""},
      {"msg", "verify -p " + path("dsapub.pem") + " -i - -s " + path("sig"), "", "", ""},
      {"sig", "verify -p " + path("dsapub.pem") + " -i " + path("msg") + " -s -", "", "", ""},
      {"kem.pem", "decaps -k - -i " + path("ct") + " -s -", "", out, path("ss")},
      {"ct", "decaps -k " + path("kem.pem") + " -i - -s -", "", out, path("ss")},
      {"kempub.pem", "encaps -p - -o - -s " + path("ss3"), decaps_out, path("ss2"), path("ss3")},
      {nullptr, "encaps -p " + path("kempub.pem") + " -o " + path("ct3") + " -s -",
       "decaps -k " + path("kem.pem") + " -i " + path("ct3") + " -s " + path("ss2"), path("ss2"), out},
      {nullptr, "keygen -a ML-DSA-44 -o - --pub " + path("pub3.pem"),
       "pubkey -i " + out + " -o " + path("pub4.pem"), path("pub4.pem"), path("pub3.pem")},
      {nullptr, "keygen -a ML-KEM-768 -o " + path("key5.pem") + " --pub -",
       "pubkey -i " + path("key5.pem") + " -o " + path("pub5.pem"), path("pub5.pem"), out},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const ToolRun r = run_command(std::string(VESK_TOOL_PATH) + " " + c.args +
                                  (c.in != nullptr ? " <" + path(c.in) : std::string(" </dev/null")));
    ASSERT_EQ(r.status, 0) << r.err;
    write("out", r.out);
    if (!c.then.empty()) {
      const ToolRun then = run(c.then);
      ASSERT_EQ(then.status, 0) << c.then << ": " << then.err;
    }
    if (!c.want.empty()) {
      EXPECT_FALSE(slurp(c.want).empty());
      EXPECT_EQ(slurp(c.got), slurp(c.want));
    }
  }
  // A tampered signature read from standard input still fails.
  std::string bad = slurp(path("sig"));
  bad[7] ^= 0x10;
  write("bad.sig", bad);
  EXPECT_EQ(
      run("verify -p " + path("dsapub.pem") + " -i " + path("msg") + " -s - <" + path("bad.sig")).status, 1);
}

// Two outputs to standard output (by "-", or "-" and a name for the same file) would run
// together, and standard input can be read only once: usage errors found before anything is read
// or written. So is "-" read from a file that an output then names.
TEST_F(ToolTest, StandardStreamUsedTwiceIsAUsageError) {
  ASSERT_EQ(run("keygen -a ML-DSA-44 -o " + path("dsa.pem") + " --pub " + path("dsapub.pem")).status, 0);
  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("kem.pem") + " --pub " + path("kempub.pem")).status, 0);
  write("msg", "message");
  const std::pair<std::string, const char *> cases[] = {
      {"keygen -a ML-DSA-44 -o - --pub -", "same file"},
      {"keygen -a ML-KEM-512 -o - --pub /dev/stdout", "same file"},
      {"encaps -p " + path("kempub.pem") + " -o - -s -", "same file"},
      {"sign -k - -i - -o " + path("sig"), "both read standard input"},
      {"verify -p - -i " + path("msg") + " -s -", "both read standard input"},
      {"decaps -k - -i - -s " + path("ss"), "both read standard input"},
      {"pubkey -i - -o " + path("dsa.pem"), "same file"},
  };
  const auto before = snapshot(dir_);
  for (const auto &[args, reason] : cases) {
    SCOPED_TRACE(args);
    const ToolRun r = run(args + " <" + path("dsa.pem"));
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(changed(before, snapshot(dir_)), "");
  }
}

// A private key or a shared secret bound for standard output that is a terminal is refused with
// nothing written (not even the ciphertext of the same command); public keys, signatures and
// ciphertexts go to a terminal. The tool runs on a pseudo-terminal with its standard error in a
// file, so everything the terminal shows is what the tool wrote to standard output.
TEST_F(ToolTest, SecretToATerminalIsRefused) {
  ASSERT_EQ(run("keygen -a ML-DSA-44 -o " + path("dsa.pem") + " --pub " + path("dsapub.pem")).status, 0);
  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("kem.pem") + " --pub " + path("kempub.pem")).status, 0);
  ASSERT_EQ(run("encaps -p " + path("kempub.pem") + " -o " + path("ct") + " -s " + path("ss")).status, 0);
  write("msg", "message");
  struct Case {
    std::string args;
    int status;
    const char *shown;  // text the terminal must show, or nullptr for nothing at all
  };
  const Case cases[] = {
      {"keygen -a ML-DSA-44 -o -", 1, nullptr},
      {"keygen -a ML-KEM-768 -o - --pub " + path("new-pub.pem"), 1, nullptr},
      {"encaps -p " + path("kempub.pem") + " -o " + path("new-ct") + " -s -", 1, nullptr},
      {"decaps -k " + path("kem.pem") + " -i " + path("ct") + " -s -", 1, nullptr},
      {"keygen -a ML-DSA-44 -o " + path("new.pem") + " --pub -", 0, "-----BEGIN PUBLIC KEY-----"},
      {"pubkey -i " + path("dsa.pem") + " -o -", 0, "-----BEGIN PUBLIC KEY-----"},
      {"sign -k " + path("dsa.pem") + " -i " + path("msg") + " -o -", 0, ""},
      {"encaps -p " + path("kempub.pem") + " -o - -s " + path("new-ss"), 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args);
    const auto before = snapshot(dir_);
    const std::string command = std::string(VESK_TOOL_PATH) + " " + c.args + " 2>" + path("stderr.txt");
    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    std::string shown;
    char buffer[4096];
    for (;;) {
      struct pollfd p = {master, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) {
        break;  // a tool that hangs fails below
      }
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) {
        break;  // EIO once the last writer of the terminal is gone
      }
      shown.append(buffer, static_cast<std::size_t>(n));
    }
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    close(master);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << slurp(path("stderr.txt"));
    if (c.shown == nullptr) {
      EXPECT_EQ(shown, "");
      EXPECT_NE(slurp(path("stderr.txt")).find("terminal"), std::string::npos);
      EXPECT_EQ(changed(before, snapshot(dir_)), "");
    } else {
      EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
      EXPECT_FALSE(shown.empty());
    }
  }
}

// The tool's outputs may be pipes: a named FIFO (through a link too) is written as it is, secret
// or public, and stays a FIFO; /dev/stdout that is a pipe is written the same way.
TEST_F(ToolTest, PipeOutputsAreWritten) {
  ASSERT_EQ(run("keygen -a ML-KEM-512 -o " + path("kem.pem") + " --pub " + path("kempub.pem")).status, 0);
  ASSERT_EQ(run("encaps -p " + path("kempub.pem") + " -o " + path("ct") + " -s " + path("ss")).status, 0);
  ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink("fifo", path("link-to-fifo").c_str()), 0);
  const std::string tool = VESK_TOOL_PATH;
  const std::pair<std::string, std::string> cases[] = {
      {"pubkey -i " + path("kem.pem") + " -o " + path("fifo"), "kempub.pem"},
      {"pubkey -i " + path("kem.pem") + " -o " + path("link-to-fifo"), "kempub.pem"},
      {"decaps -k " + path("kem.pem") + " -i " + path("ct") + " -s " + path("fifo"), "ss"},
  };
  for (const auto &[args, want] : cases) {
    SCOPED_TRACE(args);
    // The reader starts beside the tool; the timeout fails a tool that blocks or refuses.
    const ToolRun r = run_command("timeout 20 sh -c 'timeout 20 cat " + path("fifo") + " >" + path("got") +
                                  " & " + tool + " " + args + "; s=$?; wait; exit $s'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(path("got")), slurp(path(want)));
    struct stat st {};
    EXPECT_EQ(lstat(path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  const ToolRun piped =
      run_command("timeout 20 sh -c '" + tool + " pubkey -i " + path("kem.pem") + " -o /dev/stdout | cat'");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, slurp(path("kempub.pem")));
}

}  // namespace
