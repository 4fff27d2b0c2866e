#include "layout/PRDriver.h"

#include "layout/PRPages.h"
#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kestravo::layout {

namespace {

std::string FileCreateMessage(const std::string& fileName) {
  return "Impossible de cr\xE9" "er le fichier " + fileName;
}

// The toolkit's message, with the system's reason for a caller that shows it.
toolkit::EFCreateError FileCreateError(const std::string& fileName, int systemError) {
  return toolkit::EFCreateError(FileCreateMessage(fileName), systemError);
}

// Writes a file so that it is either complete or not there at all: into a
// temporary file beside the target, flushed to the disk, then renamed over it.
// fileName is the ANSI form for the messages, systemName the file system's (UTF-8).
void WriteFileReplacing(const std::string& fileName, const std::string& systemName,
                        const std::function<void(toolkit::TStream&)>& write, const TPReport::TOutputFilter& filter) {
  std::string target = systemName;
  // A symbolic link keeps pointing where it did: the file it names is replaced.
  struct stat linkInfo {};
  if (::lstat(target.c_str(), &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target.c_str(), nullptr), &std::free);
    if (resolved) {
      target = resolved.get();
    } else {
      // A link to a file not there yet: the file is created where the link points.
      std::vector<char> link(4096);
      const ssize_t n = ::readlink(target.c_str(), link.data(), link.size() - 1);
      if (n > 0) {
        const std::string destination(link.data(), static_cast<size_t>(n));
        const size_t at = target.rfind('/');
        target = destination[0] == '/' || at == std::string::npos ? destination
                                                                   : target.substr(0, at + 1) + destination;
      }
    }
  }
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.empty()) throw FileCreateError(fileName, EISDIR);
  // A file the user may not write stays as it is, as it would if opened for writing.
  if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0) {
    throw FileCreateError(fileName, errno);
  }

  // Hidden, and short enough for the longest name the target itself may have
  // (cut between characters, not inside one).
  size_t cut = std::min<size_t>(base.size(), 200);
  while (cut > 0 && cut < base.size() && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
  std::string pattern = folder + "." + base.substr(0, cut) + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) throw FileCreateError(fileName, errno);
  ::close(fd);
  const std::string temporary(buffer.data());

  try {
    std::unique_ptr<toolkit::TFileStream> file;
    try {
      file = std::make_unique<toolkit::TFileStream>(toolkit::TFileStream::TSystemName{temporary},
                                                    toolkit::TFileMode::fmOpenReadWrite);
    } catch (const toolkit::EFOpenError& error) {
      throw FileCreateError(fileName, error.SystemError());
    }
    if (filter) {
      std::unique_ptr<toolkit::TStream> filtered = filter(*file);
      write(*filtered);
    } else {
      write(*file);
    }
    file->Flush();
    file->Close();
    // The new file gets the permissions the old one had, or those of a new file.
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
      mode = old.st_mode & 07777;
      // Keeps the owner when allowed to (an administrator saving a user's file).
      if (::chown(temporary.c_str(), old.st_uid, old.st_gid) != 0) {
        // Not allowed: the file becomes the writer's, as a new file would.
      }
    } else {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      mode = 0666 & ~mask;
    }
    ::chmod(temporary.c_str(), mode);
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw FileCreateError(fileName, errno);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }

  // The rename itself reaches the disk with the folder.
  const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
}

}  // namespace

// ---------------------------------------------------------------- outlines

TPROutlineRoot& TPROutlineRoot::CreateOutline(pdf::TPdfDoc& doc) {
  pdf::TPdfOutlineRoot& root = doc.GetOutlineRoot();
  std::unique_ptr<TPROutlineRoot> companion(new TPROutlineRoot(&root));
  TPROutlineRoot& result = *companion;
  root.SetCompanion(std::move(companion));
  return result;
}

// ---------------------------------------------------------------- TPReport

TPReport::TPReport() : creationDate_(toolkit::Now()), canvas_(std::make_unique<TPRCanvas>()) {}

TPReport::~TPReport() { AbortDocument(); }

void TPReport::CheckClosed(const char* operation) const {
  if (doc_) throw pdf::EPdfInvalidOperation(std::string(operation) + " --invalid operation.");
}

void TPReport::SetAuthor(const std::string& value) {
  CheckClosed("SetAuthor");
  author_ = value;
}

void TPReport::SetCreationDate(TDateTime value) {
  CheckClosed("SetCreationDate");
  creationDate_ = value;
}

void TPReport::SetCreator(const std::string& value) {
  CheckClosed("SetCreator");
  creator_ = value;
}

void TPReport::SetKeywords(const std::string& value) {
  CheckClosed("SetKeyWords");
  keywords_ = value;
}

void TPReport::SetModDate(TDateTime value) {
  CheckClosed("SetModDate");
  modDate_ = value;
}

void TPReport::SetSubject(const std::string& value) {
  CheckClosed("SetSubject");
  subject_ = value;
}

void TPReport::SetTitle(const std::string& value) {
  CheckClosed("SetTitle");
  title_ = value;
}

void TPReport::SetPageLayout(pdf::TPdfPageLayout value) {
  CheckClosed("SetPageLayout");
  pageLayout_ = value;
}

void TPReport::SetPageMode(pdf::TPdfPageMode value) {
  CheckClosed("SetPageMode");
  pageMode_ = value;
}

void TPReport::SetNonFullScreenPageMode(pdf::TPdfPageMode value) {
  CheckClosed("SetNonFullScreenPageMode");
  nonFullScreenPageMode_ = value == pdf::pmFullScreen ? pdf::pmUseNone : value;
}

void TPReport::SetUseOutlines(bool value) {
  CheckClosed("SetUseOutlines");
  useOutlines_ = value;
}

void TPReport::SetViewerPreference(pdf::TPdfViewerPreferences value) {
  CheckClosed("SetViewerPreference");
  viewerPreference_ = value;
}

void TPReport::BeginDocument() {
  AbortDocument();
  auto doc = std::make_unique<pdf::TPdfDoc>();
  doc->SetUseOutlines(useOutlines_);
  doc->SetCompressionMethod(compressionMethod_);
  doc->StartDocument();
  TPROutlineRoot* outline = useOutlines_ ? &TPROutlineRoot::CreateOutline(*doc) : nullptr;

  pdf::TPdfCatalog& root = doc->GetRoot();
  root.SetPageMode(pageMode_);
  root.SetPageLayout(pageLayout_);
  if (nonFullScreenPageMode_ != pdf::pmUseNone) root.SetNonFullScreenPageMode(nonFullScreenPageMode_);
  if (!viewerPreference_.Empty()) root.SetViewerPreference(viewerPreference_);

  pdf::TPdfInfo& info = doc->GetInfo();
  info.SetAuthor(author_);
  info.SetCreationDate(creationDate_);
  info.SetCreator(creator_);
  info.SetKeywords(keywords_);
  info.SetModDate(modDate_);
  info.SetSubject(subject_);
  info.SetTitle(title_);

  doc_ = std::move(doc);
  outlineRoot_ = outline;
  pageCount_ = 0;
}

void TPReport::PrintPage(TPRPage& APage) {
  if (!doc_) throw toolkit::EInvalidOperation("document is null..");
  doc_->AddPage();
  ++pageCount_;
  canvas_->SetPdfCanvas(&doc_->GetCanvas());
  APage.PrintTo(*canvas_);
}

void TPReport::SetSystemFileName(const std::string& utf8) {
  fileName_ = toolkit::Utf8ToAnsi(utf8);
  systemFileName_ = utf8;
}

void TPReport::EndDocument() {
  if (!doc_) throw toolkit::EInvalidOperation("document is null..");
  // The document is discarded once written: it frees its objects as they
  // go out, so that it and the file are never both whole in memory.
  try {
    // File names are ANSI bytes unless the system's own spelling was given.
    WriteFileReplacing(
        fileName_, systemFileName_.empty() ? toolkit::AnsiToUtf8(fileName_) : systemFileName_,
        [this](toolkit::TStream& stream) { doc_->SaveToStreamAndClose(stream); }, outputFilter_);
  } catch (...) {
    // A write that began and failed has consumed the document: the report
    // holds none any more, as after AbortDocument.
    if (!doc_->HasDocument()) AbortDocument();
    throw;
  }
  AbortDocument();
}

void TPReport::AbortDocument() {
  // The outline companion goes with the document that owns it.
  outlineRoot_ = nullptr;
  canvas_->SetPdfCanvas(nullptr);
  doc_.reset();
}

}  // namespace kestravo::layout
