#pragma once
// Byte streams: an abstract stream with a position, an in-memory stream and a
// file stream.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestravo::toolkit {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes count bytes; returns how many were written. Failures raise EWriteError.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  virtual int64_t Size();

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

  // Write or read exactly count bytes, or raise EWriteError / EReadError.
  void WriteBuffer(const void* buffer, int64_t count);
  void ReadBuffer(void* buffer, int64_t count);
  void WriteString(std::string_view bytes) { WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size())); }
};

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return static_cast<int64_t>(size_); }

  // WriteString without the virtual call: appending within the room already
  // there is a copy and nothing else.
  void Append(std::string_view bytes) {
    if (position_ == static_cast<int64_t>(size_) && bytes.size() <= capacity_ - size_) {
      if (!bytes.empty()) std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
      position_ = static_cast<int64_t>(size_);
    } else {
      WriteString(bytes);
    }
  }

  void SetSize(int64_t size);
  // Room for that many bytes in all, so that writing up to it never moves them.
  void Reserve(int64_t capacity);
  // Gives back the room past the size (the bytes move into room of their size).
  void ShrinkToFit();
  void Clear();
  // A copy of the bytes.
  std::vector<uint8_t> Memory() const { return {data_.get(), data_.get() + size_}; }
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(data_.get()), size_}; }
  std::string ToString() const { return std::string(Bytes()); }
  void LoadFromFile(const std::string& fileName);
  // Saved as SaveFileSafely saves (toolkit/SafeFile.h): whole or not at all.
  void SaveToFile(const std::string& fileName) const;

 private:
  // Moves the bytes into room for at least that many (no byte past the size
  // is ever read, so the new room is left as it is).
  void Grow(size_t needed);
  // Gives the room that size, in place where the allocator can.
  void Resize(size_t capacity);

  struct TFree {
    void operator()(uint8_t* data) const { std::free(data); }
  };
  // From malloc, so that the room can grow or shrink in place.
  std::unique_ptr<uint8_t, TFree> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
  int64_t position_ = 0;
};

enum class TFileMode { fmCreate, fmOpenRead, fmOpenWrite, fmOpenReadWrite };

// The message of a failed write, flush or close (ANSI bytes).
inline constexpr char kStreamWriteError[] =
    "Erreur d'\xE9"
    "criture dans le flux";

// A POSIX descriptor read, written and positioned as the file streams do:
// reading stops at count or at the end; writing writes all or raises
// EWriteError with the system's error (ENOSPC when nothing could be written);
// a failed seek raises EStreamError (kStreamSeekError).
int64_t ReadDescriptor(int fd, void* buffer, int64_t count);
int64_t WriteDescriptor(int fd, const void* buffer, int64_t count);
int64_t SeekDescriptor(int fd, int64_t offset, TSeekOrigin origin);
// Closes fd; a failure raises EWriteError (written data may be lost).
void CloseDescriptor(int fd);
// The message of a seek a stream cannot make.
inline constexpr char kStreamSeekError[] = "Erreur de positionnement dans le flux";

class TFileStream : public TStream {
 public:
  // The name is in the ANSI code page, like every byte string. fmCreate creates
  // the file or empties an existing one; a failure raises EFCreateError
  // "Impossible de créer le fichier <name>" (ANSI bytes, the name as given).
  // The open modes raise EFOpenError "Impossible d'ouvrir le fichier <name>".
  TFileStream(const std::string& fileName, TFileMode mode);
  // A name as the file system spells it (UTF-8), for names the code page
  // cannot hold; FileName() and the messages carry its ANSI form.
  struct TSystemName {
    std::string Utf8;
  };
  TFileStream(const TSystemName& fileName, TFileMode mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

  const std::string& FileName() const { return fileName_; }
  // Pushes written data to the disk (fsync); raises EWriteError on failure.
  void Flush();
  // Closes the file now; a failure to close raises EWriteError. Safe to call twice.
  void Close();

 private:
  void Open(const std::string& path, TFileMode mode);

  std::string fileName_;
  int fd_ = -1;
};

}  // namespace kestravo::toolkit
