// What every graphic shares (its files) and the picture holder.

#include "toolkit/Graphics.h"

#include "toolkit/CodePage.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace kestravo::toolkit {

// ---------------------------------------------------------------- TGraphic

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::string& fileName) const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  // The user knows the file by its own name, not by the temporary one.
  const std::string createError = "Impossible de cr\xE9" "er le fichier " + fileName;
  // A new temporary file beside the target (never one that is there already),
  // renamed over it once complete. Names are ANSI bytes; the system's are UTF-8.
  std::random_device seed;
  std::string temp;
  std::string systemTemp;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    temp = fileName + ".tmp" + std::to_string(seed() % 1000000);
    systemTemp = AnsiToUtf8(temp);
    fd = ::open(systemTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) throw EFCreateError(createError);
  ::close(fd);
  try {
    TFileStream file(temp, TFileMode::fmOpenWrite);
    file.WriteBuffer(bytes.Bytes().data(), bytes.Size());
    file.Flush();
    file.Close();
    if (std::rename(systemTemp.c_str(), AnsiToUtf8(fileName).c_str()) != 0) throw EFCreateError(createError);
  } catch (...) {
    std::remove(systemTemp.c_str());
    throw;
  }
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture(const TPicture& other) : graphic_(other.graphic_ ? other.graphic_->Clone() : nullptr) {}

TPicture& TPicture::operator=(const TPicture& other) {
  if (this != &other) graphic_ = other.graphic_ ? other.graphic_->Clone() : nullptr;
  return *this;
}

void TPicture::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TPicture::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t magic[2] = {0, 0};
  const int64_t got = stream.Read(magic, 2);
  stream.SetPosition(start);
  std::unique_ptr<TGraphic> graphic;
  if (got == 2 && magic[0] == 'B' && magic[1] == 'M')
    graphic = std::make_unique<TBitmap>();
  else if (got == 2 && magic[0] == 0xFF && magic[1] == 0xD8)
    graphic = std::make_unique<TJpegImage>();
  else
    throw EInvalidGraphic("Format d'image inconnu : ni BMP ni JPEG");
  graphic->LoadFromStream(stream);
  graphic_ = std::move(graphic);
}

void TPicture::SaveToFile(const std::string& fileName) const {
  if (!graphic_) throw EInvalidGraphicOperation("Aucune image \xE0 enregistrer");
  graphic_->SaveToFile(fileName);
}

}  // namespace kestravo::toolkit
