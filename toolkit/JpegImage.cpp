// TJpegImage: compression and decoding through libjpeg.
//
// libjpeg reports errors through a handler that must not return. Ours formats
// the message and longjmps back to the one function that called into libjpeg;
// those functions keep every C++ object outside the jump (in the caller or in a
// plain context record) and the caller throws once libjpeg's state is destroyed.
// No exception ever crosses a libjpeg frame.

#include "toolkit/Graphics.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

namespace kestravo::toolkit {

namespace {

// Pictures larger than this are refused before anything is allocated for them.
constexpr int64_t kMaxJpegPixels = int64_t{64} << 20;
// libjpeg's working memory; a progressive picture keeps all its coefficients.
constexpr long kMaxJpegMemory = 512L << 20;
// A progressive file may hold very many tiny scans; real pictures have a dozen.
constexpr int kMaxScans = 1000;

struct TJpegError {
  jpeg_error_mgr pub;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  int warnings;
  char firstWarning[JMSG_LENGTH_MAX];
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  longjmp(err->jump, 1);
}

// Warnings are never printed; decoding counts them because each one means
// damaged data (a premature end of file above all).
extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<TJpegError*>(cinfo->err);
  if (level < 0) {
    if (err->warnings == 0) (*cinfo->err->format_message)(cinfo, err->firstWarning);
    ++err->warnings;
  }
}

extern "C" void JpegOutputMessage(j_common_ptr) {}

void InitError(TJpegError& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  err.pub.emit_message = JpegEmitMessage;
  err.pub.output_message = JpegOutputMessage;
  err.message[0] = '\0';
  err.warnings = 0;
  err.firstWarning[0] = '\0';
}

extern "C" void JpegProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    std::snprintf(reinterpret_cast<TJpegError*>(cinfo->err)->message, JMSG_LENGTH_MAX, "more than %d scans", kMaxScans);
    longjmp(reinterpret_cast<TJpegError*>(cinfo->err)->jump, 1);
  }
}

// ---------------------------------------------------------------- compression

struct TCompressJob {
  // In: rows of RGB (or grey) samples, top row first.
  const uint8_t* samples;
  size_t rowBytes;
  int32_t width;
  int32_t height;
  int quality;
  bool grayscale;
  // Out.
  unsigned char* buffer;
  unsigned long size;
  TJpegError err;
  // libjpeg's state lives here, not on the stack of the function that jumps.
  jpeg_compress_struct cinfo;
};

// Returns false with job->err.message filled when libjpeg failed.
bool RunCompress(TCompressJob* job) {
  jpeg_compress_struct& cinfo = job->cinfo;
  InitError(job->err);
  cinfo.err = &job->err.pub;
  if (setjmp(job->err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &job->buffer, &job->size);
  cinfo.image_width = static_cast<JDIMENSION>(job->width);
  cinfo.image_height = static_cast<JDIMENSION>(job->height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (job->grayscale) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
  // force_baseline keeps quantisation values within 8 bits at low qualities.
  jpeg_set_quality(&cinfo, job->quality, TRUE);
  cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(job->samples + job->rowBytes * cinfo.next_scanline);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// ---------------------------------------------------------------- decoding

struct TDecodeJob {
  const uint8_t* data;
  size_t size;
  // When set, decoded RGB rows are written here (width * 3 bytes per row);
  // otherwise only the header is read (headerOnly) or rows are decoded and dropped.
  bool headerOnly;
  uint8_t* pixels;
  size_t pixelsSize;
  uint8_t* row;  // scratch row of width * 3 bytes, allocated by the caller after the header
  // Out.
  int32_t width;
  int32_t height;
  int components;
  bool tooLarge;
  TJpegError err;
  jpeg_decompress_struct cinfo;
  jpeg_progress_mgr progress;
};

bool RunDecode(TDecodeJob* job) {
  jpeg_decompress_struct& cinfo = job->cinfo;
  jpeg_progress_mgr& progress = job->progress;
  progress.progress_monitor = JpegProgress;
  InitError(job->err);
  cinfo.err = &job->err.pub;
  if (setjmp(job->err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxJpegMemory;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, job->data, static_cast<unsigned long>(job->size));
  jpeg_read_header(&cinfo, TRUE);
  job->width = static_cast<int32_t>(cinfo.image_width);
  job->height = static_cast<int32_t>(cinfo.image_height);
  job->components = cinfo.num_components;
  if (job->headerOnly || (cinfo.num_components != 1 && cinfo.num_components != 3) ||
      int64_t{cinfo.image_width} * cinfo.image_height > kMaxJpegPixels) {
    job->tooLarge = int64_t{cinfo.image_width} * cinfo.image_height > kMaxJpegPixels;
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const size_t rowBytes = size_t{cinfo.output_width} * 3;
  while (cinfo.output_scanline < cinfo.output_height) {
    const size_t y = cinfo.output_scanline;
    JSAMPROW row = job->pixels != nullptr ? job->pixels + y * rowBytes : job->row;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

[[noreturn]] void BadJpeg(const std::string& reason) { throw EInvalidGraphic("Image JPEG non valide : " + reason); }

// Reads the header, then (unless headerOnly) decodes the whole picture into
// pixels (or drops the rows when pixels is null). Raises EInvalidGraphic.
void Decode(const uint8_t* data, size_t size, std::vector<uint8_t>* pixels, TDecodeJob& job) {
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
    BadJpeg(
        "le marqueur de d\xE9"
        "but d'image (FF D8) est absent");
  if (size < 4) BadJpeg("fichier tronqu\xE9 (" + std::to_string(size) + " octets)");
  std::memset(static_cast<void*>(&job), 0, sizeof job);
  job.data = data;
  job.size = size;
  job.headerOnly = true;
  if (!RunDecode(&job)) BadJpeg(job.err.message);
  if (job.width <= 0 || job.height <= 0) BadJpeg("image vide");
  if (job.tooLarge || job.width > TBitmap::kMaxDimension || job.height > TBitmap::kMaxDimension)
    BadJpeg("image trop grande (" + std::to_string(job.width) + " x " + std::to_string(job.height) + ")");
  if (job.components != 1 && job.components != 3)
    BadJpeg(std::to_string(job.components) + " composantes de couleur (seules 1 et 3 sont prises en charge)");
  std::vector<uint8_t> scratch(static_cast<size_t>(job.width) * 3);
  if (pixels != nullptr) pixels->assign(static_cast<size_t>(job.width) * 3 * static_cast<size_t>(job.height), 0);
  const int32_t width = job.width;
  const int32_t height = job.height;
  std::memset(static_cast<void*>(&job), 0, sizeof job);
  job.data = data;
  job.size = size;
  job.pixels = pixels != nullptr ? pixels->data() : nullptr;
  job.pixelsSize = pixels != nullptr ? pixels->size() : 0;
  job.row = scratch.data();
  if (!RunDecode(&job)) BadJpeg(job.err.message);
  if (job.width != width || job.height != height) BadJpeg("en-t\xEAte incoh\xE9rent");
  if (job.err.warnings > 0) BadJpeg(job.err.firstWarning);
}

// The end-of-image marker must be present: a file cut at a scan boundary
// decodes without complaint otherwise.
bool EndsWithEoi(const uint8_t* data, size_t size) {
  for (size_t i = size; i >= 2; --i)
    if (data[i - 2] == 0xFF && data[i - 1] == 0xD9) return true;
  return false;
}

}  // namespace

void TJpegImage::SetCompressionQuality(int quality) {
  if (quality < 1 || quality > 100)
    throw EInvalidGraphicOperation("Qualit\xE9 JPEG hors limites (1 \xE0 100) : " + std::to_string(quality));
  if (quality == quality_) return;
  quality_ = quality;
  if (source_) data_.clear();
}

void TJpegImage::SetGrayscale(bool grayscale) {
  if (grayscale == grayscale_) return;
  grayscale_ = grayscale;
  if (source_) data_.clear();
}

void TJpegImage::Assign(const TBitmap& bitmap) {
  auto copy = bitmap.ToBitmap();
  copy->SetPixelFormat(TPixelFormat::pf24bit);
  width_ = copy->Width();
  height_ = copy->Height();
  source_ = std::move(copy);
  data_.clear();
  components_ = 0;
}

void TJpegImage::Compress() const {
  if (!data_.empty() || !source_) return;
  if (source_->Empty())
    throw EInvalidGraphicOperation("Impossible de compresser une image vide (" + std::to_string(width_) + " x " +
                                   std::to_string(height_) + ")");
  // libjpeg wants red, green, blue; the bitmap rows hold blue, green, red.
  const size_t rowBytes = static_cast<size_t>(width_) * 3;
  std::vector<uint8_t> samples(rowBytes * static_cast<size_t>(height_));
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* src = source_->ScanLine(y);
    uint8_t* dst = samples.data() + rowBytes * static_cast<size_t>(y);
    for (int32_t x = 0; x < width_; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  auto job = std::make_unique<TCompressJob>();
  std::memset(static_cast<void*>(job.get()), 0, sizeof *job);
  job->samples = samples.data();
  job->rowBytes = rowBytes;
  job->width = width_;
  job->height = height_;
  job->quality = quality_;
  job->grayscale = grayscale_;
  const bool ok = RunCompress(job.get());
  std::vector<uint8_t> bytes;
  if (ok && job->buffer != nullptr) bytes.assign(job->buffer, job->buffer + job->size);
  std::free(job->buffer);
  if (!ok)
    throw EInvalidGraphic(std::string("\xC9"
                                      "chec de la compression JPEG : ") +
                          job->err.message);
  data_ = std::move(bytes);
  components_ = grayscale_ ? 1 : 3;
}

int TJpegImage::Components() const {
  if (data_.empty() && source_) return grayscale_ ? 1 : 3;
  return components_;
}

const std::vector<uint8_t>& TJpegImage::Data() const {
  Compress();
  return data_;
}

std::unique_ptr<TBitmap> TJpegImage::ToBitmap() const {
  if (data_.empty() && source_) return source_->ToBitmap();
  if (data_.empty()) return std::make_unique<TBitmap>();
  std::vector<uint8_t> rgb;
  auto job = std::make_unique<TDecodeJob>();
  Decode(data_.data(), data_.size(), &rgb, *job);
  auto bitmap = std::make_unique<TBitmap>(width_, height_, TPixelFormat::pf24bit);
  const size_t rowBytes = static_cast<size_t>(width_) * 3;
  for (int32_t y = 0; y < height_; ++y) {
    const uint8_t* src = rgb.data() + rowBytes * static_cast<size_t>(y);
    uint8_t* dst = bitmap->ScanLine(y);
    for (int32_t x = 0; x < width_; ++x) {
      dst[3 * x] = src[3 * x + 2];
      dst[3 * x + 1] = src[3 * x + 1];
      dst[3 * x + 2] = src[3 * x];
    }
  }
  return bitmap;
}

void TJpegImage::LoadFromBytes(const uint8_t* data, size_t size) {
  if (size == 0 || data == nullptr)
    BadJpeg(
        "aucune donn\xE9"
        "e");
  auto job = std::make_unique<TDecodeJob>();
  Decode(data, size, nullptr, *job);
  if (!EndsWithEoi(data, size)) BadJpeg("le marqueur de fin d'image (FF D9) est absent");
  data_.assign(data, data + size);
  components_ = job->components;
  width_ = job->width;
  height_ = job->height;
  source_.reset();
}

void TJpegImage::LoadFromStream(TStream& stream) {
  const int64_t start = stream.Position();
  const int64_t size = stream.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(size > start ? size - start : 0));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  LoadFromBytes(bytes.data(), bytes.size());
}

void TJpegImage::SaveToStream(TStream& stream) const {
  const std::vector<uint8_t>& bytes = Data();
  if (bytes.empty()) throw EInvalidGraphicOperation("Impossible d'enregistrer une image JPEG vide");
  stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace kestravo::toolkit
