// Saving a configuration never leaves a half-written file in place of a good one: a regular file
// is replaced through a temporary file and a rename, keeping its permissions and owner; links are
// followed; devices, pipes and multiply linked files are written in place; every failed write is
// reported. The suite runs as root in CI, so it can give files other owners and make devices.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "tests/config/scratch.h"
#include "vesk/kem.h"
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
  if (geteuid() != 0) GTEST_SKIP() << "giving a file another owner needs root";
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
  write_file(file, kOld);
  ASSERT_EQ(::link(file.c_str(), path("other-name").c_str()), 0);
  const ino_t inode = stat_of(file).st_ino;
  ASSERT_EQ(save(file), 0);
  EXPECT_EQ(stat_of(file).st_ino, inode);
  EXPECT_EQ(read_file(path("other-name")), text_);
  EXPECT_EQ(stat_of(file).st_nlink, 2u);
}

TEST_F(SafeSave, PipeIsWrittenInPlace) {
  const std::string fifo = path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = read_file(fifo); });
  const int32_t rc = save(fifo);
  reader.join();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(received, text_);
  EXPECT_TRUE(S_ISFIFO(stat_of(fifo).st_mode));
  EXPECT_EQ(entries(), std::set<std::string>{"pipe"});
}

// A full device reports the failed write and stays a device. A private copy of /dev/full comes
// first, so that a save that wrongly replaced the device would show here and not on the system's.
TEST_F(SafeSave, FullDeviceReportsTheWriteFailure) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device needs root";
  const std::string device = path("full");
  if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) GTEST_SKIP() << "mknod not permitted";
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
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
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
  if (geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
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
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(100);
    int failures = 0;
    if (save(shared) != 0) failures |= 1;
    if (save(read_only) != VESK_KEM_ERROR_FILE_IO) failures |= 2;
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

}  // namespace
