// Writing the whole content of a file so that a failure never leaves a damaged file in place of a
// good one. The library's configuration files and the vesk-pqc tool's outputs share this one
// policy: the tool compiles this file into itself, so nothing here is exported.
#pragma once

#include <climits>
#include <cstddef>

namespace vesk::files {

enum class Content {
  kPublic,  // a configuration file, a public key, a signature, a ciphertext
  kSecret,  // a private key or a shared secret
};

enum class Outcome {
  kWritten,
  kCannotOpen,     // the target (or a new file beside it) cannot be opened or created
  kNotAFile,       // a pipe, a socket, a directory or a block device: nothing is written
  kNoReplacement,  // a secret over an existing file that cannot be replaced by a new one
  kCannotReserve,  // the new length cannot be reserved for a save in place
  kWriteFailed,    // writing, flushing or renaming failed
  kLinkRefused,    // a link in a shared sticky folder that the caller may not follow, or a link
                   // that changed while the file was written: nothing is written
};

// Whether the caller accepts a pipe (a named FIFO, or a kernel link such as /dev/stdout that leads
// to one) as the target: the tool's outputs may stream into one; a configuration file may not.
enum class Pipes {
  kRefused,
  kWritten,
};

struct Result {
  Outcome outcome;
  int error;  // the errno value behind the outcome, 0 when there is none
  bool ok() const noexcept { return outcome == Outcome::kWritten; }
};

// Writes data as the whole content of path.
// - Symbolic links at the end of path are followed to the file they name (which need not exist
//   yet), under the rule of the kernel's fs.protected_symlinks whatever the system's setting: a
//   link in a sticky world-writable folder (/tmp) is followed only when its owner is the caller or
//   the folder's owner; any other is refused, nothing written. Just before the rename the links
//   are looked at again, and a change refuses the save too.
// - A character device is written as it is, and so is a pipe where the caller allows it
//   (Pipes::kWritten: opening it waits for a reader, as any writer of a named pipe does; it is
//   never replaced by a rename). A refused pipe, a socket, a directory or a block device is
//   refused without being opened for writing, so that such a save never waits for a reader.
// - An existing file that the process may not write is refused, as opening it would be.
// - A regular file with one link, and a file that does not exist yet, are replaced by a new file
//   beside them: created exclusively, written, flushed to disk, renamed over the target, and the
//   folder flushed. A public file keeps the old file's mode and, where the process may, its owner
//   and group (a new one gets 0644 less the umask); a secret file is always a new file of mode
//   0600, so that no descriptor opened on the old file can ever read the secret.
// - Where no new file can be made beside the target (a second hard link, a folder the process may
//   not write, a name too long for the temporary one, a mount point that cannot be renamed over):
//   a secret over an existing file is refused; a new file is created in place, and removed again
//   if its write fails; an existing public file first has the new length reserved (so that a full
//   disk or a file-size limit is met before anything changes, leaving the old file byte for
//   byte), then is overwritten, cut to the new length and flushed.
Result write_whole_file(const char *path, const void *data, std::size_t size, Content content,
                        Pipes pipes = Pipes::kRefused) noexcept;

// Writes all of data to an open descriptor, retrying short and interrupted writes; false with
// errno set when a write fails.
bool write_all(int fd, const void *data, std::size_t size) noexcept;

// The name that the symbolic links at the end of path finally lead to, as write_whole_file
// follows them, whoever owns them (a dangling link names the file it would create). The folders
// along the way are left as they are. false when the chain is too long or a name does not fit.
bool final_name(const char *path, char (&name)[PATH_MAX]) noexcept;

}  // namespace vesk::files
