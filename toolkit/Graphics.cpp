// What every graphic shares (its files) and the picture holder.

#include "toolkit/Graphics.h"

#include "toolkit/SafeFile.h"

namespace kestravo::toolkit {

// ---------------------------------------------------------------- TGraphic

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TGraphic::SaveToFile(const std::string& fileName) const {
  TMemoryStream bytes;
  // Encoding comes before SaveFileSafely, so a graphic that refuses to save, such as a JPEG
  // without data, throws before the target file is involved.
  SaveToStream(bytes);
  // Whole or not at all, and a replaced file keeps its mode and owner.
  SaveFileSafely(fileName, [&bytes](TStream& file) { file.WriteString(bytes.Bytes()); });
}

// ---------------------------------------------------------------- TPicture

TPicture::TPicture(const TPicture& other) : graphic_(other.graphic_ ? other.graphic_->Clone() : nullptr) {}

TPicture& TPicture::operator=(const TPicture& other) {
  // Clone finishes before the old graphic is released, so a throwing copy leaves this picture as
  // it was.
  if (this != &other) graphic_ = other.graphic_ ? other.graphic_->Clone() : nullptr;
  return *this;
}

// The file name's extension plays no part in choosing the graphic class.
void TPicture::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  LoadFromStream(file);
}

void TPicture::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t magic[2] = {0, 0};
  // A stream with under two bytes left fails the got == 2 tests and ends in the exception.
  const int64_t got = stream.Read(magic, 2);
  // Rewinds because the chosen loader needs the signature too: a JPEG starting at 100 must be read
  // from 100, not 102.
  stream.SetPosition(start);
  std::unique_ptr<TGraphic> graphic;
  if (got == 2 && magic[0] == 'B' && magic[1] == 'M')
    graphic = std::make_unique<TBitmap>();
  else if (got == 2 && magic[0] == 0xFF && magic[1] == 0xD8)
    graphic = std::make_unique<TJpegImage>();
  else
    throw EInvalidGraphic("Format d'image inconnu : ni BMP ni JPEG");
  // Loads into the local object; if this throws, graphic_ still holds the previous picture.
  graphic->LoadFromStream(stream);
  graphic_ = std::move(graphic);
}

void TPicture::SaveToFile(const std::string& fileName) const {
  if (!graphic_) throw EInvalidGraphicOperation("Aucune image \xE0 enregistrer");
  graphic_->SaveToFile(fileName);
}

}  // namespace kestravo::toolkit
