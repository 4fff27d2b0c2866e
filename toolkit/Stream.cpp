/*
 * Moves bytes between callers, a growable memory block and POSIX descriptors. The base stream
 * builds its exact-count transfers and its size measure on the virtual Read, Write and Seek. The
 * memory stream keeps size within capacity but lets the position lie past the size until the next
 * write. The file stream passes its descriptor to free functions that the saving code also uses,
 * so both retry interrupted calls alike. Loading reads through a file stream, while saving hands
 * SaveFileSafely a callback that fills the stream it is given.
 */
#include "toolkit/Stream.h"

#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"
#include "toolkit/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace kestravo::toolkit {

namespace {
// Messages are ANSI bytes like every other string of the toolkit.
constexpr const char* kWriteError = kStreamWriteError;
constexpr const char* kReadError = "Erreur de lecture du flux";
}  // namespace

// Measured by seeking to the end and back, so the stream must be able to seek; at position 3 of 10
// bytes it returns 10 and stands at 3 again.
int64_t TStream::Size() {
  const int64_t here = Position();
  const int64_t end = Seek(0, TSeekOrigin::soEnd);
  Seek(here, TSeekOrigin::soBeginning);
  return end;
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError(kWriteError);
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError(kReadError);
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  const int64_t n = std::min(count, size - position_);
  std::memcpy(buffer, data_.get() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  const auto n = static_cast<size_t>(count);
  const auto position = static_cast<size_t>(position_);
  // A gap left by a seek past the end reads as zeros.
  if (position > size_) SetSize(position_);
  // The position is now at most the size, and so at most the capacity: the subtraction cannot
  // wrap.
  if (n > capacity_ - position) Grow(position + n);
  // No byte is zeroed before it is written.
  std::memcpy(data_.get() + position, bytes, n);
  // Overwriting inside the data keeps the size: 3 bytes written at 2 in a stream of 10 leave size
  // 10 and position 5.
  size_ = std::max(size_, position + n);
  position_ += count;
  return count;
}

void TMemoryStream::Grow(size_t needed) {
  if (needed <= capacity_) return;
  // Doubling keeps appends linear overall.
  Resize(std::max(needed, capacity_ * 2));
}

void TMemoryStream::Resize(size_t capacity) {
  if (capacity == 0) {
    data_.reset();
  } else {
    // A successful realloc has already freed or reused the old block, so the owner must release
    // its pointer without freeing it. On failure the old block is still owned and the stream is
    // unchanged.
    void* data = std::realloc(data_.get(), capacity);
    if (data == nullptr) throw std::bad_alloc();
    (void)data_.release();
    data_.reset(static_cast<uint8_t*>(data));
  }
  capacity_ = capacity;
}

void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity > 0) Grow(static_cast<size_t>(capacity));
}

void TMemoryStream::ShrinkToFit() {
  if (capacity_ != size_) Resize(size_);
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = position_;
  if (origin == TSeekOrigin::soEnd) base = Size();
  // Clamped at the start but not at the end; going past the end allocates nothing until something
  // is written there.
  position_ = std::max<int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  const auto n = static_cast<size_t>(std::max<int64_t>(0, size));
  if (n > size_) {
    Grow(n);
    // Zeroes the added bytes even when the room was already there, since it may hold data from
    // before a shrink or a Clear.
    std::memset(data_.get() + size_, 0, n - size_);
  }
  size_ = n;
  position_ = std::min(position_, Size());
}

// The room is kept for reuse; ShrinkToFit afterwards frees it.
void TMemoryStream::Clear() {
  size_ = 0;
  position_ = 0;
}

// The file is opened before Clear, so a failed open leaves the old contents. A file that became
// shorter after it was measured raises EReadError. After loading, the position is 0.
void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  Clear();
  const int64_t size = file.Size();
  SetSize(size);
  file.ReadBuffer(data_.get(), size);
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  SaveFileSafely(fileName, [this](TStream& file) { file.WriteString(Bytes()); });
}

// Names are ANSI bytes; the file system speaks UTF-8.
TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  Open(AnsiToUtf8(fileName), mode);
}

TFileStream::TFileStream(const TSystemName& fileName, TFileMode mode) : fileName_(Utf8ToAnsi(fileName.Utf8)) {
  Open(fileName.Utf8, mode);
}

void TFileStream::Open(const std::string& path, TFileMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case TFileMode::fmCreate: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    case TFileMode::fmOpenRead: flags |= O_RDONLY; break;
    case TFileMode::fmOpenWrite: flags |= O_WRONLY; break;
    case TFileMode::fmOpenReadWrite: flags |= O_RDWR; break;
  }
  do {
    fd_ = ::open(path.c_str(), flags, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) {
    // Saved first, because building the message may change errno.
    const int error = errno;
    if (mode == TFileMode::fmCreate)
      throw EFCreateError(
          "Impossible de cr\xE9"
          "er le fichier " +
              fileName_,
          error);
    throw EFOpenError("Impossible d'ouvrir le fichier " + fileName_, error);
  }
}

// A close failure goes unreported here; call Close to learn of it.
TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

// Loops because a pipe may deliver less than was asked; a result below count therefore means the
// end was reached.
int64_t ReadDescriptor(int fd, void* buffer, int64_t count) {
  int64_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(fd, out + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EReadError(kReadError);
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t WriteDescriptor(int fd, const void* buffer, int64_t count) {
  int64_t done = 0;
  const auto* in = static_cast<const char*>(buffer);
  while (done < count) {
    const ssize_t n = ::write(fd, in + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // Nothing written and no error: the disk has no room left.
    if (n <= 0) throw EWriteError(kWriteError, n < 0 ? errno : ENOSPC);
    done += n;
  }
  return done;
}

int64_t SeekDescriptor(int fd, int64_t offset, TSeekOrigin origin) {
  int whence = SEEK_SET;
  if (origin == TSeekOrigin::soCurrent) whence = SEEK_CUR;
  if (origin == TSeekOrigin::soEnd) whence = SEEK_END;
  const off_t result = ::lseek(fd, static_cast<off_t>(offset), whence);
  if (result < 0) throw EStreamError(kStreamSeekError);
  return static_cast<int64_t>(result);
}

int64_t TFileStream::Read(void* buffer, int64_t count) { return ReadDescriptor(fd_, buffer, count); }

int64_t TFileStream::Write(const void* buffer, int64_t count) { return WriteDescriptor(fd_, buffer, count); }

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) { return SeekDescriptor(fd_, offset, origin); }

void TFileStream::Flush() {
  if (fd_ >= 0 && ::fsync(fd_) != 0) throw EWriteError(kWriteError, errno);
}

// EINTR counts as closed: Linux has already freed the number, and a second close could hit a
// descriptor opened since by another thread.
void CloseDescriptor(int fd) {
  if (::close(fd) != 0 && errno != EINTR) throw EWriteError(kWriteError, errno);
}

void TFileStream::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  // Cleared before closing, so that if the close raises, the destructor does not close the same
  // number again.
  fd_ = -1;
  CloseDescriptor(fd);
}

}  // namespace kestravo::toolkit
