#include "toolkit/SafeFile.h"

#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace kestravo::toolkit {

namespace {

constexpr const char* kWriteError = kStreamWriteError;

// As many links as the kernel follows in one name.
constexpr int kMaxLinks = 40;

std::atomic<TTemporaryFiles> temporaryFiles{TTemporaryFiles::tfAnonymous};

[[noreturn]] void CreateFailed(const std::string& fileName, int systemError) {
  throw EFCreateError(
      "Impossible de cr\xE9"
      "er le fichier " +
          fileName,
      systemError);
}

// Closes the descriptor it holds when it goes.
class TDescriptor {
 public:
  explicit TDescriptor(int fd = -1) : fd_(fd) {}
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now; a failure raises EWriteError (written data may be lost).
  void Close() {
    if (fd_ < 0) return;
    const int fd = fd_;
    fd_ = -1;
    CloseDescriptor(fd);
  }

 private:
  int fd_;
};

// A stream over a descriptor it borrows. On a pipe or a device, and on a file
// written where another writer left it, the position is the count of bytes
// written: a document's offsets are taken from its own start.
class TDescriptorStream final : public TStream {
 public:
  TDescriptorStream(int fd, bool counting) : fd_(fd), counting_(counting) {}

  int64_t Read(void* buffer, int64_t count) override { return ReadDescriptor(fd_, buffer, count); }

  int64_t Write(const void* buffer, int64_t count) override {
    const int64_t done = WriteDescriptor(fd_, buffer, count);
    written_ += done;
    return done;
  }

  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    if (!counting_) return SeekDescriptor(fd_, offset, origin);
    // Only where the stream already stands.
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0 : written_;
    if (base + offset != written_) throw EStreamError(kStreamSeekError);
    return written_;
  }

  // A regular file's data goes to the disk; a pipe or a device has no disk.
  void Flush() {
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && !S_ISREG(info.st_mode)) return;
    if (::fsync(fd_) != 0) throw EWriteError(kWriteError, errno);
  }

 private:
  int fd_;
  bool counting_;
  int64_t written_ = 0;
};

// The descriptor a name of the process's own descriptors stands for, or -1.
int OwnDescriptor(const std::string& name) {
  if (name == "/dev/stdout") return STDOUT_FILENO;
  if (name == "/dev/stderr") return STDERR_FILENO;
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0 || name.size() > prefix.size() + 9)
      continue;
    int fd = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
      if (name[i] < '0' || name[i] > '9') return -1;
      fd = fd * 10 + (name[i] - '0');
    }
    return fd;
  }
  return -1;
}

// Writes the whole document into a descriptor that is not replaced, then
// closes it.
void WriteInto(TDescriptor& fd, const TFileWriter& write) {
  TDescriptorStream stream(fd.Get(), true);
  write(stream);
  stream.Flush();
  fd.Close();
}

std::string ReadLink(const std::string& path) {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

// Where a chain of links that ends at a missing name ends: the name to create.
std::string MissingEnd(std::string path, const std::string& fileName) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    const std::string destination = ReadLink(path);
    if (destination.empty()) CreateFailed(fileName, errno);
    // A relative link is read from the folder that holds it.
    const size_t slash = path.rfind('/');
    path = destination[0] == '/' || slash == std::string::npos ? destination : path.substr(0, slash + 1) + destination;
  }
  CreateFailed(fileName, ELOOP);
}

// A hidden name beside the target, short enough for the longest name the
// target itself may have (cut between characters, not inside one); the last
// six characters are X, to be replaced.
std::string TemporaryPattern(const std::string& folder, const std::string& base) {
  size_t cut = std::min<size_t>(base.size(), 200);
  while (cut > 0 && cut < base.size() && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  return folder + "." + base.substr(0, cut) + ".XXXXXX";
}

// A new named temporary file from the pattern; -1 when none can be made.
int NamedTemporary(const std::string& pattern, std::string& name) {
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd >= 0) name = buffer.data();
  return fd;
}

// Gives an anonymous file the name; 0, or the errno of the failure.
int LinkAnonymous(int fd, const std::string& name) {
  if (temporaryFiles == TTemporaryFiles::tfAnonymousUnnamed) return EPERM;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return EEXIST;
  // Without /proc: the descriptor itself (for a writer allowed to).
  if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// The new file gets the permissions the old one had, or those of a new file.
void GiveModeAndOwner(int fd, const struct stat* old) {
  mode_t mode = 0;
  if (old != nullptr) {
    mode = old->st_mode & 07777;
    // Keeps the owner when allowed to (an administrator saving a user's file).
    if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
      // Not allowed: the file becomes the writer's, as a new file would.
    }
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
}

// Gives the anonymous file a hidden name beside the target, for the moment of
// the rename; false when it cannot have one.
bool NameAnonymous(int fd, const std::string& pattern, std::string& named) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = pattern.substr(0, pattern.size() - 6);
    for (int i = 0; i < 6; ++i) name += kLetters[seed() % (sizeof kLetters - 1)];
    const int linked = LinkAnonymous(fd, name);
    if (linked == 0) {
      named = name;
      return true;
    }
    if (linked != EEXIST) return false;
  }
  return false;
}

// Copies an anonymous file that cannot be named into a new named one; the
// copy's descriptor, or -1 when none can be made.
int CopyToNamedTemporary(int from, const std::string& pattern, std::string& named) {
  TDescriptor to(NamedTemporary(pattern, named));
  if (to.Get() < 0) return -1;
  TDescriptorStream in(from, false);
  TDescriptorStream out(to.Get(), false);
  in.SetPosition(0);
  std::vector<char> block(1 << 16);
  while (const int64_t n = in.Read(block.data(), static_cast<int64_t>(block.size()))) out.WriteBuffer(block.data(), n);
  out.Flush();
  return to.Release();
}

// Writes a regular file (or a new one) through a temporary file, then puts
// it in the target's place. old: the target's status, null when there is none.
void Replace(const std::string& fileName, const std::string& target, const struct stat* old, const TFileWriter& write) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") CreateFailed(fileName, EISDIR);
  // A file the user may not write stays as it is, as it would if opened for writing.
  if (old != nullptr && ::access(target.c_str(), W_OK) != 0) CreateFailed(fileName, errno);
  const std::string pattern = TemporaryPattern(folder, base);

  // Anonymous first: a writer that dies leaves nothing behind.
  TDescriptor file;
  std::string named;
  if (temporaryFiles != TTemporaryFiles::tfNamed)
    file.Reset(::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
  if (file.Get() < 0) file.Reset(NamedTemporary(pattern, named));
  if (file.Get() < 0) CreateFailed(fileName, errno);

  try {
    TDescriptorStream stream(file.Get(), false);
    write(stream);
    stream.Flush();
    const struct stat* previous = old;
    struct stat appeared {};
    bool inPlace = false;
    if (named.empty() && old == nullptr) {
      // A new file appears under its name in one step.
      GiveModeAndOwner(file.Get(), nullptr);
      if (LinkAnonymous(file.Get(), target) == 0) {
        inPlace = true;
      } else if (::stat(target.c_str(), &appeared) == 0 && S_ISREG(appeared.st_mode)) {
        // Made by another writer meanwhile: replaced as an old file would be.
        previous = &appeared;
      }
    }
    if (inPlace) {
      file.Close();
    } else {
      // An old file is replaced by a rename, which needs a name to rename.
      if (named.empty() && !NameAnonymous(file.Get(), pattern, named)) {
        // No /proc and no right to link a descriptor: the bytes go into a named file.
        file.Reset(CopyToNamedTemporary(file.Get(), pattern, named));
        if (file.Get() < 0) CreateFailed(fileName, errno);
      }
      GiveModeAndOwner(file.Get(), previous);
      file.Close();
      if (::rename(named.c_str(), target.c_str()) != 0) CreateFailed(fileName, errno);
    }
  } catch (...) {
    if (!named.empty()) ::unlink(named.c_str());
    throw;
  }

  // The new name itself reaches the disk with the folder.
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

}  // namespace

void SetTemporaryFilesForTesting(TTemporaryFiles kind) { temporaryFiles = kind; }

void SaveFileSafely(const std::string& fileName, const TFileWriter& write) {
  SaveFileSafely(fileName, TFileStream::TSystemName{AnsiToUtf8(fileName)}, write);
}

void SaveFileSafely(const std::string& fileName, const TFileStream::TSystemName& systemName, const TFileWriter& write) {
  const std::string& name = systemName.Utf8;
  if (name.empty()) CreateFailed(fileName, ENOENT);

  if (const int own = OwnDescriptor(name); own >= 0) {
    const int flags = ::fcntl(own, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) CreateFailed(fileName, EBADF);
    TDescriptor fd(::fcntl(own, F_DUPFD_CLOEXEC, 0));
    if (fd.Get() < 0) CreateFailed(fileName, errno);
    WriteInto(fd, write);
    return;
  }

  struct stat info {};
  if (::stat(name.c_str(), &info) == 0) {
    if (S_ISREG(info.st_mode)) {
      // The file the links lead to is replaced; the links stay.
      std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
      if (!resolved) CreateFailed(fileName, errno);
      Replace(fileName, resolved.get(), &info, write);
      return;
    }
    // A pipe or a device takes the bytes as they come; a folder, a socket or
    // a disk is no place for a document.
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode)) CreateFailed(fileName, S_ISDIR(info.st_mode) ? EISDIR : 0);
    int opened = -1;
    do {
      opened = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (opened < 0 && errno == EINTR);
    TDescriptor fd(opened);
    if (fd.Get() < 0) CreateFailed(fileName, errno);
    // Replaced by something else since: nothing was written, nothing changed.
    if (::fstat(fd.Get(), &info) != 0 || (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))) CreateFailed(fileName, 0);
    WriteInto(fd, write);
    return;
  }
  // A loop of links, a folder that cannot be searched, a name too long.
  if (errno != ENOENT) CreateFailed(fileName, errno);
  Replace(fileName, MissingEnd(name, fileName), nullptr, write);
}

}  // namespace kestravo::toolkit
