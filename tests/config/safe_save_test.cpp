// Saving a configuration never leaves a half-written file in place of a good one: a regular file
// is replaced through a temporary file and a rename, keeping its permissions and owner; links are
// followed, but not another user's link planted in a sticky shared folder; a file that must be
// written in place has its new length reserved first; character devices are written as they are,
// pipes and sockets refused; every failed write is reported. The suite runs as root in CI, so it
// can give files other owners and make devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <utility>

#include "tests/config/scratch.h"
#include "vesk/kem.h"
#include "vesk/mldsa.h"
#include "vesk/slhdsa.h"

namespace {

class SafeSave : public vesk::test::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    kem_ = VESK_KEM_config_default();
    ASSERT_NE(kem_, nullptr);
    kem_->enable_768 = 0;
    // The text a save of kem_ writes, from a plain new file.
    ASSERT_EQ(VESK_KEM_config_save(kem_, path("reference").c_str()), 0);
    text_ = read_file(path("reference"));
    ASSERT_NE(text_.find("enable_768 = false\n"), std::string::npos);
    std::filesystem::remove(path("reference"));
  }
  void TearDown() override {
    VESK_KEM_config_free(kem_);
    ScratchDir::TearDown();
  }
  int32_t save(const std::string &file) { return VESK_KEM_config_save(kem_, file.c_str()); }

  VESK_KEM_CONFIG *kem_ = nullptr;
  std::string text_;
  static constexpr const char *kOld = "# an older file\nenable_512 = true\n";
};

TEST_F(SafeSave, RegularFileIsReplacedKeepingModeAndOwner) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "giving a file another owner needs root";
  }
  const std::string file = path("kem.conf");
  for (mode_t mode : {0600, 0640, 0751, 04755}) {
    write_file(file, kOld);
    ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    const ino_t old_inode = stat_of(file).st_ino;

    ASSERT_EQ(save(file), 0);
    EXPECT_EQ(read_file(file), text_);
    const struct stat st = stat_of(file);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_NE(st.st_ino, old_inode) << "the file should have been replaced, not rewritten";
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
    EXPECT_EQ(entries(), std::set<std::string>{"kem.conf"});
  }
}

TEST_F(SafeSave, NewFileGetsMode0644LessTheUmask) {
  const mode_t previous = ::umask(022);
  EXPECT_EQ(save(path("new.conf")), 0);
  ::umask(077);
  EXPECT_EQ(save(path("private.conf")), 0);
  ::umask(previous);
  EXPECT_EQ(stat_of(path("new.conf")).st_mode & 07777, 0644u);
  EXPECT_EQ(stat_of(path("private.conf")).st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(path("new.conf")), text_);
  EXPECT_EQ(entries(), (std::set<std::string>{"new.conf", "private.conf"}));
}

TEST_F(SafeSave, SymbolicLinksAreFollowedToTheFileTheyName) {
  std::filesystem::create_directory(path("real"));
  const std::string target = path("real/kem.conf");
  write_file(target, kOld);
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  // link -> real/link2 (relative), real/link2 -> kem.conf (relative to real/), and an absolute one.
  ASSERT_EQ(::symlink("real/link2", path("link").c_str()), 0);
  ASSERT_EQ(::symlink("kem.conf", path("real/link2").c_str()), 0);
  ASSERT_EQ(::symlink(target.c_str(), path("absolute").c_str()), 0);

  for (const char *name : {"link", "absolute"}) {
    write_file(target, kOld);
    ASSERT_EQ(save(path(name)), 0) << name;
    EXPECT_TRUE(S_ISLNK(stat_of(path(name)).st_mode)) << name;
    EXPECT_EQ(read_file(target), text_) << name;
    EXPECT_EQ(stat_of(target).st_mode & 07777, 0640u);
  }
  EXPECT_TRUE(S_ISLNK(stat_of(path("real/link2")).st_mode));
  EXPECT_EQ(entries(), (std::set<std::string>{"absolute", "link", "real"}));

  // A link to a file not yet there creates that file; the link stays.
  ASSERT_EQ(::symlink("real/later.conf", path("dangling").c_str()), 0);
  ASSERT_EQ(save(path("dangling")), 0);
  EXPECT_TRUE(S_ISLNK(stat_of(path("dangling")).st_mode));
  EXPECT_EQ(read_file(path("real/later.conf")), text_);

  // A loop of links cannot be followed: the save fails.
  ASSERT_EQ(::symlink("loop_b", path("loop_a").c_str()), 0);
  ASSERT_EQ(::symlink("loop_a", path("loop_b").c_str()), 0);
  EXPECT_EQ(save(path("loop_a")), VESK_KEM_ERROR_FILE_IO);
}

TEST_F(SafeSave, FileWithSeveralHardLinksIsWrittenInPlace) {
  const std::string file = path("kem.conf");
  // Longer than the new text, so that the file must also be cut to the new length.
  write_file(file, std::string(kOld) + std::string(3000, '#') + "\n");
  ASSERT_EQ(::link(file.c_str(), path("other-name").c_str()), 0);
  const ino_t inode = stat_of(file).st_ino;
  ASSERT_EQ(save(file), 0);
  EXPECT_EQ(stat_of(file).st_ino, inode);
  EXPECT_EQ(read_file(path("other-name")), text_);
  EXPECT_EQ(stat_of(file).st_nlink, 2u);
}

// A pipe or a socket holds no file to save: the save is refused without waiting for a reader,
// and nothing is created beside it. A character device is written as it is. The save runs in a
// child process with an alarm, so one that blocks fails the test instead of hanging it.
TEST_F(SafeSave, PipesAndSocketsAreRefusedAndDevicesWrittenAsTheyAre) {
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  struct sockaddr_un address {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path("socket").size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path("socket").c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(::symlink("pipe", path("link-to-pipe").c_str()), 0);

  const std::pair<std::string, int32_t> cases[] = {{path("pipe"), VESK_KEM_ERROR_FILE_IO},
                                                   {path("link-to-pipe"), VESK_KEM_ERROR_FILE_IO},
                                                   {path("socket"), VESK_KEM_ERROR_FILE_IO},
                                                   {"/dev/null", 0}};
  for (const auto &[target, expected] : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(10);
      _exit(save(target) == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << target << (WIFSIGNALED(status) ? ": the save blocked" : ": wrong status");
  }
  // Every family refuses the pipe, and /dev/stdout when it leads to one (with a reader waiting,
  // so that only the refusal keeps the save from writing into it).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(10);
    int ends[2];
    if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) {
      _exit(2);
    }
    VESK_MLDSA_CONFIG *mldsa = VESK_MLDSA_config_default();
    VESK_SLHDSA_CONFIG *slhdsa = VESK_SLHDSA_config_default();
    bool refused = mldsa != nullptr && slhdsa != nullptr;
    for (const std::string &target : {path("pipe"), std::string("/dev/stdout")}) {
      refused = refused && save(target) == VESK_KEM_ERROR_FILE_IO &&
                VESK_MLDSA_config_save(mldsa, target.c_str()) == VESK_MLDSA_ERROR_FILE_IO &&
                VESK_SLHDSA_config_save(slhdsa, target.c_str()) == VESK_SLHDSA_ERROR_FILE_IO;
    }
    char byte;
    ::close(STDOUT_FILENO);
    ::close(ends[1]);
    refused = refused && ::read(ends[0], &byte, 1) == 0;  // nothing reached the pipe
    _exit(refused ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "a save blocked" : "a save to a pipe was not refused");
  ::close(sock);
  EXPECT_TRUE(S_ISFIFO(stat_of(path("pipe")).st_mode));
  EXPECT_TRUE(S_ISSOCK(stat_of(path("socket")).st_mode));
  EXPECT_TRUE(S_ISCHR(stat_of("/dev/null").st_mode));
  EXPECT_EQ(entries(), (std::set<std::string>{"link-to-pipe", "pipe", "socket"}));
}

// A full device reports the failed write and stays a device. A private copy of /dev/full comes
// first, so that a save that wrongly replaced the device would show here and not on the system's.
TEST_F(SafeSave, FullDeviceReportsTheWriteFailure) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "making a device needs root";
  }
  const std::string device = path("full");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    GTEST_SKIP() << "mknod not permitted";
  }
  ASSERT_EQ(save(device), VESK_KEM_ERROR_FILE_IO);
  ASSERT_TRUE(S_ISCHR(stat_of(device).st_mode));
  ASSERT_EQ(entries(), std::set<std::string>{"full"});

  EXPECT_EQ(save("/dev/full"), VESK_KEM_ERROR_FILE_IO);
  EXPECT_TRUE(S_ISCHR(stat_of("/dev/full").st_mode));
}

// A write that fails halfway (the file-size limit is hit after a few bytes) reports -10 and
// leaves the existing file byte for byte as it was, with no temporary file left behind.
TEST_F(SafeSave, WriteFailingHalfwayLeavesTheOldFile) {
  const std::string file = path("slh.conf");
  const std::string old = std::string(kOld) + std::string(3000, '#') + "\n";
  write_file(file, old);
  VESK_SLHDSA_CONFIG *record = VESK_SLHDSA_config_default();
  ASSERT_NE(record, nullptr);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const struct rlimit limit = {100, 100};  // less than the saved text
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      _exit(100);
    }
    _exit(-VESK_SLHDSA_config_save(record, file.c_str()));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  VESK_SLHDSA_config_free(record);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), -VESK_SLHDSA_ERROR_FILE_IO);
  EXPECT_EQ(read_file(file), old);
  EXPECT_EQ(entries(), std::set<std::string>{"slh.conf"});
}

// A file that must be written in place (a second hard link, a name that leaves no room for a
// temporary file beside it, a folder the process may not write) gets its new length reserved
// before anything is written: when the reservation fails (here the file-size limit is below the
// new text) the save is refused and the old file stays byte for byte.
TEST_F(SafeSave, InPlaceSaveThatCannotReserveItsLengthLeavesTheOldFile) {
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  std::filesystem::create_directory(path("locked-dir"));
  ASSERT_EQ(::chmod(path("locked-dir").c_str(), 0755), 0);
  struct Case {
    std::string file;
    bool unprivileged;  // saved by a process that may not write the folder
  };
  const Case cases[] = {{path("linked.conf"), false},
                        {path(std::string(250, 'n')), false},
                        {path("locked-dir/shared.conf"), true}};
  VESK_SLHDSA_CONFIG *record = VESK_SLHDSA_config_default();
  ASSERT_NE(record, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    if (c.unprivileged && geteuid() != 0) {
      continue;
    }
    write_file(c.file, kOld);
    ASSERT_EQ(::chmod(c.file.c_str(), 0666), 0);
    if (c.file == path("linked.conf")) {
      ASSERT_EQ(::link(c.file.c_str(), path("second-name").c_str()), 0);
    }
    const struct stat before = stat_of(c.file);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      if (c.unprivileged && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        _exit(100);
      }
      const struct rlimit limit = {100, 100};  // more than the old file, less than the new text
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
        _exit(101);
      }
      _exit(-VESK_SLHDSA_config_save(record, c.file.c_str()));
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), -VESK_SLHDSA_ERROR_FILE_IO);
    EXPECT_EQ(read_file(c.file), kOld);
    EXPECT_EQ(stat_of(c.file).st_ino, before.st_ino);
    EXPECT_EQ(stat_of(c.file).st_size, before.st_size);
    std::filesystem::remove(c.file);
  }
  VESK_SLHDSA_config_free(record);
  EXPECT_EQ(entries(), (std::set<std::string>{"locked-dir", "second-name"}));
}

// When no temporary file can be made beside the target (here its name leaves no room for the
// temporary one's longer name) the file is written in place.
TEST_F(SafeSave, NoRoomForATemporaryFileMeansWritingInPlace) {
  const std::string file = path(std::string(250, 'k'));
  write_file(file, kOld);
  const ino_t inode = stat_of(file).st_ino;
  ASSERT_EQ(save(file), 0);
  EXPECT_EQ(stat_of(file).st_ino, inode);
  EXPECT_EQ(read_file(file), text_);
  EXPECT_EQ(entries().size(), 1u);
}

// An unprivileged process (a forked child that drops root): a writable file in a directory it may
// not write is written in place; a file it may not write is not replaced behind its back, even in
// a directory it may write.
TEST_F(SafeSave, UnprivilegedSaveRespectsFileAndDirectoryPermissions) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "dropping to another user needs root";
  }
  ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  std::filesystem::create_directory(path("locked-dir"));
  std::filesystem::create_directory(path("open-dir"));
  ASSERT_EQ(::chmod(path("locked-dir").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path("open-dir").c_str(), 0777), 0);
  const std::string shared = path("locked-dir/shared.conf");
  const std::string read_only = path("open-dir/read-only.conf");
  write_file(shared, kOld);
  write_file(read_only, kOld);
  ASSERT_EQ(::chmod(shared.c_str(), 0666), 0);
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  const ino_t shared_inode = stat_of(shared).st_ino;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
      _exit(100);
    }
    int failures = 0;
    if (save(shared) != 0) {
      failures |= 1;
    }
    if (save(read_only) != VESK_KEM_ERROR_FILE_IO) {
      failures |= 2;
    }
    _exit(failures);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_file(shared), text_);
  EXPECT_EQ(stat_of(shared).st_ino, shared_inode);
  EXPECT_EQ(read_file(read_only), kOld);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("open-dir")), {}), 1);
}

// The kernel's fs.protected_symlinks rule, applied whatever the machine's setting: in a sticky
// world-writable folder a link is followed only when the caller or the folder's owner owns it, so
// that root saving to /tmp/x never replaces the file another user's planted link names. Every link
// of a chain is judged; a refused save writes nothing, not even the file a dangling link names.
TEST_F(SafeSave, LinksPlantedInSharedStickyFoldersAreNotFollowed) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "a link owned by another user needs root";
  }
  constexpr uid_t kRoot = 0, kOther = 65534;
  const std::string victim = path("victim.conf");
  struct Case {
    const char *what;
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
    const char *link_to;  // a name in the scratch folder
    bool followed;
  };
  const Case cases[] = {
      {"another user's link in a sticky shared folder", 01777, kRoot, kOther, "victim.conf", false},
      {"another user's dangling link there", 01777, kRoot, kOther, "absent.conf", false},
      {"a link of the caller's own there", 01777, kRoot, kRoot, "victim.conf", true},
      {"a dangling link of the caller's own", 01777, kRoot, kRoot, "absent.conf", true},
      {"a link of the folder's owner", 01777, kOther, kOther, "victim.conf", true},
      {"a folder that is not sticky", 0777, kRoot, kOther, "victim.conf", true},
      {"a sticky folder that not everyone may write", 01770, kRoot, kOther, "victim.conf", true},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = path("shared" + std::to_string(n++));
    const std::string link = folder + "/link.conf";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(path(c.link_to).c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(::chown(folder.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    write_file(victim, kOld);
    std::filesystem::remove(path("absent.conf"));
    const bool to_victim = std::string(c.link_to) == "victim.conf";
    EXPECT_EQ(save(link), c.followed ? 0 : VESK_KEM_ERROR_FILE_IO);
    EXPECT_EQ(read_file(victim), c.followed && to_victim ? text_ : kOld);
    EXPECT_EQ(std::filesystem::exists(path("absent.conf")), c.followed && !to_victim);
    EXPECT_TRUE(S_ISLNK(stat_of(link).st_mode));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
  }

  // A chain: the caller's own link in the shared folder leads to another user's link there.
  const std::string shared = path("shared0");
  ASSERT_EQ(::symlink("link.conf", (shared + "/chain.conf").c_str()), 0);
  write_file(victim, kOld);
  EXPECT_EQ(save(shared + "/chain.conf"), VESK_KEM_ERROR_FILE_IO);
  EXPECT_EQ(read_file(victim), kOld);

  // Every family's save refuses the same link.
  VESK_MLDSA_CONFIG *mldsa = VESK_MLDSA_config_default();
  VESK_SLHDSA_CONFIG *slhdsa = VESK_SLHDSA_config_default();
  ASSERT_NE(mldsa, nullptr);
  ASSERT_NE(slhdsa, nullptr);
  EXPECT_EQ(VESK_MLDSA_config_save(mldsa, (shared + "/link.conf").c_str()), VESK_MLDSA_ERROR_FILE_IO);
  EXPECT_EQ(VESK_SLHDSA_config_save(slhdsa, (shared + "/link.conf").c_str()), VESK_SLHDSA_ERROR_FILE_IO);
  VESK_MLDSA_config_free(mldsa);
  VESK_SLHDSA_config_free(slhdsa);
  EXPECT_EQ(read_file(victim), kOld);
  for (const std::string &name : entries()) {
    EXPECT_NE(name.front(), '.') << "a temporary file is left: " << name;
  }
}

}  // namespace
