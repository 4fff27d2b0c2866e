// Saving a user's file safely: whole or as it was, with the old file's mode
// and owner, through either temporary file, and into the process's own
// descriptors where they stand.

#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "toolkit/Exception.h"
#include "toolkit/Graphics.h"
#include "toolkit/SafeFile.h"
#include "toolkit/Stream.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

using namespace kestravo::toolkit;
namespace ts = kestravo::testsupport;
namespace fs = std::filesystem;

namespace {

using ts::FolderEntries;

std::string ModeOwner(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "missing";
  char text[40];
  std::snprintf(text, sizeof text, "%04o %u", static_cast<unsigned>(info.st_mode & 07777),
                static_cast<unsigned>(info.st_uid));
  return text;
}

// Writes the text in pieces, as a document writer does, checking that the
// position counts from the file's start.
TFileWriter Writes(const std::string& text) {
  return [text](TStream& file) {
    file.SetPosition(0);
    for (size_t at = 0; at < text.size(); at += 7) {
      if (file.Position() != static_cast<int64_t>(at)) throw Exception("position " + std::to_string(file.Position()));
      file.WriteString(std::string_view(text).substr(at, 7));
    }
  };
}

// The kind of temporary file for the test's duration.
struct TTemporaries {
  explicit TTemporaries(TTemporaryFiles kind) { SetTemporaryFilesForTesting(kind); }
  ~TTemporaries() { SetTemporaryFilesForTesting(TTemporaryFiles::tfAnonymous); }
};

const std::string kOld = "the file that was there before";
const std::string kNew = "%PDF-1.2 a whole new file, written in pieces of seven bytes\r\n%%EOF\r\n";

// Whatever the temporary file: an anonymous one, a named one (a file system
// without anonymous files), or an anonymous one that cannot be named and is
// copied into a named one.
TEST(SafeFile, ReplacesWholeKeepingModeAndOwnerWithEveryTemporary) {
  const bool root = ::geteuid() == 0;
  const mode_t mask = ::umask(027);
  for (const auto& [kind, name] :
       {std::pair{TTemporaryFiles::tfAnonymous, "anonymous"}, std::pair{TTemporaryFiles::tfNamed, "named"},
        std::pair{TTemporaryFiles::tfAnonymousUnnamed, "anonymous, not named"}}) {
    SCOPED_TRACE(name);
    const TTemporaries temporaries(kind);
    const std::string dir = ts::MakeTestDir();
    const std::string old = dir + "/patient.pdf";
    ts::WriteFileBytes(old, kOld);
    ASSERT_EQ(::chmod(old.c_str(), 0604), 0);
    if (root) {
      ASSERT_EQ(::chown(old.c_str(), ts::kNobody, ts::kNobody), 0);
    }

    SaveFileSafely(old, Writes(kNew));
    EXPECT_EQ(ts::ReadFileBytes(old), kNew);
    EXPECT_EQ(ModeOwner(old), std::string("0604 ") + (root ? "65534" : std::to_string(::geteuid())));
    SaveFileSafely(dir + "/nouveau.pdf", Writes(kNew));
    EXPECT_EQ(ts::ReadFileBytes(dir + "/nouveau.pdf"), kNew);
    EXPECT_EQ(ModeOwner(dir + "/nouveau.pdf"), "0640 " + std::to_string(::geteuid()));

    // A writer failing half-way changes nothing and leaves nothing.
    ts::WriteFileBytes(old, kOld);
    for (const std::string& target : {old, dir + "/absent.pdf"}) {
      SCOPED_TRACE(target);
      try {
        SaveFileSafely(target, [](TStream& file) {
          file.WriteString("%PDF-1.2 half");
          throw EWriteError(
              "Erreur d'\xE9"
              "criture dans le flux");
        });
        ADD_FAILURE() << "no exception";
      } catch (const EWriteError& e) {
        EXPECT_EQ(e.Message(),
                  "Erreur d'\xE9"
                  "criture dans le flux");
      }
      EXPECT_EQ(ts::ReadFileBytes(old), kOld);
      EXPECT_EQ(FolderEntries(dir), (std::vector<std::string>{"nouveau.pdf", "patient.pdf"}));
    }
  }
  ::umask(mask);
}

// Every picture and the memory stream save that way: a file replaced keeps its
// mode and its owner (root may give it back, an ordinary user keeps it his).
TEST(SafeFile, PicturesAndMemoryStreamsKeepTheModeAndOwnerOfTheFileTheyReplace) {
  const bool root = ::geteuid() == 0;
  struct Writer {
    const char* Name;
    std::function<void(const std::string&)> Write;
    const char* Magic;
  };
  const std::vector<Writer> writers = {
      {"bitmap.bmp", [](const std::string& path) { TBitmap(2, 2).SaveToFile(path); }, "BM"},
      {"jpeg.jpg",
       [](const std::string& path) {
         TJpegImage j;
         j.Assign(TBitmap(8, 8));
         j.SaveToFile(path);
       },
       "\xFF\xD8"},
      {"memory.pdf",
       [](const std::string& path) {
         TMemoryStream m;
         m.WriteString("%P");
         m.SaveToFile(path);
       },
       "%P"},
  };
  const std::string dir = ts::MakeTestDir();
  std::vector<std::string> names;
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.Name);
    const std::string path = dir + "/" + w.Name;
    names.push_back(w.Name);
    ts::WriteFileBytes(path, kOld);
    ASSERT_EQ(::chmod(path.c_str(), 0660), 0);
    if (root) {
      ASSERT_EQ(::chown(path.c_str(), ts::kNobody, ts::kNobody), 0);
    }
    w.Write(path);
    EXPECT_EQ(ts::ReadFileBytes(path).substr(0, 2), w.Magic);
    EXPECT_EQ(ModeOwner(path), std::string("0660 ") + (root ? "65534" : std::to_string(::geteuid())));
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(FolderEntries(dir), names);
}

// /dev/fd/N and the like are the descriptors the process holds: a pipe gets
// the bytes, a file opened for appending keeps what it held before them, a
// descriptor that is closed or only for reading is refused by name.
TEST(SafeFile, OwnDescriptorsAreWrittenWhereTheyStand) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    SCOPED_TRACE(prefix);
    SaveFileSafely(prefix + std::to_string(pipeFds[1]), Writes(kNew));
    std::string got(kNew.size(), '\0');
    ASSERT_EQ(::read(pipeFds[0], got.data(), got.size()), static_cast<ssize_t>(kNew.size()));
    EXPECT_EQ(got, kNew);
  }
  // Still open after each save: the save wrote through a copy of it.
  EXPECT_EQ(::write(pipeFds[1], "x", 1), 1);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);

  const std::string dir = ts::MakeTestDir();
  const std::string log = dir + "/journal";
  ts::WriteFileBytes(log, "before\n");
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  const int appended = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(appended, 0);
  SaveFileSafely("/dev/fd/" + std::to_string(appended), Writes(kNew));
  ::close(appended);
  EXPECT_EQ(ts::ReadFileBytes(log), "before\n" + kNew);
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(FolderEntries(dir), std::vector<std::string>{"journal"});

  const int readOnly = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(readOnly, 0);
  const int closed = ::dup(readOnly);
  ASSERT_GE(closed, 0);
  ::close(closed);
  for (const int fd : {readOnly, closed}) {
    const std::string name = "/dev/fd/" + std::to_string(fd);
    try {
      SaveFileSafely(name, Writes(kNew));
      ADD_FAILURE() << "no exception for " << name;
    } catch (const EFCreateError& e) {
      EXPECT_EQ(e.Message(),
                "Impossible de cr\xE9"
                "er le fichier " +
                    name);
    }
  }
  ::close(readOnly);
  EXPECT_EQ(ts::ReadFileBytes(log), "before\n" + kNew);
}

}  // namespace
