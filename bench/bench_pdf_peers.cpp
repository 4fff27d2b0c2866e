// The result sheet's kind of page made in memory by our writer and by four
// other PDF libraries, side by side in one run: 794 x 1129 points, 40 text
// lines in Helvetica and Helvetica-Bold at 8 to 16 pt (left, right and centre
// aligned, so every library measures its text), 2 filled rectangles, a
// 449 x 350 JPEG passed through as DCT and a 44 x 37 RGB bitmap; streams
// uncompressed and the standard fonts not embedded wherever the library lets
// us. Documents of 1, 100 and 10 000 pages; the libraries take turns in each
// round so that a noisy neighbour slows all of them alike. Times include
// building the images' objects, every page and the save to memory; the
// pictures are decoded and converted to each library's input form once,
// outside the timing, and every library's file is taken where it lies.
// Ours keeps per-thread caches across documents (freed values, what each
// byte adds to a text width): a steady document gains from the ones before.
//
//   bench_pdf_peers [--rounds N] [--large-rounds N] [--out DIR] [--only LIB]
//   bench_pdf_peers --peak LIB PAGES     (one document; prints "bytes peak_kb")
//   bench_pdf_peers --repeat LIB PAGES COUNT   (COUNT documents and nothing
//                                               else, for instruction counts)
//
// Peak memory is measured in a fresh process per library and page count: the
// growth of the resident set while that one document is made and kept, in
// MiB in the table.

#include "pdf/PdfCanvas.h"
#include "pdf/PdfDoc.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "pdf/PdfJpegImage.h"
#include "toolkit/Graphics.h"
#include "toolkit/Stream.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cairo-pdf.h>
#include <cairo.h>
#include <hpdf.h>
#include <podofo/podofo.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace kestravo;

constexpr float kPageWidth = 794;
constexpr float kPageHeight = 1129;
constexpr int kLines = 40;
constexpr float kLeft = 40;
constexpr float kRight = 754;
constexpr int kJpegWidth = 449;
constexpr int kJpegHeight = 350;
constexpr int kLogoWidth = 44;
constexpr int kLogoHeight = 37;

enum class Align { Left, Right, Center };

// --- the document, as every library draws it -------------------------------

struct Line {
  bool bold;
  float size;
  float top;  // PDF coordinates, y up
  Align align;
};

Line LineAt(int line) {
  return Line{line % 2 == 1, 8.0f + static_cast<float>(line % 5) * 2.0f, 1090.0f - 18.0f * static_cast<float>(line),
              static_cast<Align>(line % 3)};
}

// WinAnsi bytes ("modéré" with 0xE9), NUL-terminated; returns the length.
// Built without printf so that the text costs every library next to nothing.
int LineText(char* buffer, size_t size, int line, int page) {
  const auto append = [&](char* p, std::string_view s) { return std::copy(s.begin(), s.end(), p); };
  char* p = append(buffer, "Ligne ");
  p = std::to_chars(p, buffer + size, line + 1).ptr;
  p = append(p, " de la page ");
  p = std::to_chars(p, buffer + size, page + 1).ptr;
  p = append(p, " : Risque mod\xE9r\xE9 (score 3)");
  *p = '\0';
  return static_cast<int>(p - buffer);
}

std::string Latin1ToUtf8(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

float AlignedX(Align align, float width) {
  switch (align) {
    case Align::Right: return kRight - width;
    case Align::Center: return kLeft + ((kRight - kLeft) - width) / 2;
    case Align::Left: break;
  }
  return kLeft;
}

struct Rgb {
  double r, g, b;
};
struct FilledRect {
  float x, y, w, h;  // lower-left corner, PDF coordinates
  Rgb color;
};
const FilledRect kRects[] = {{30, 1100, 734, 22, {0.85, 0.9, 1.0}}, {400, 60, 350, 200, {0.94, 0.94, 0.94}}};
// Lower-left corners and drawn sizes of the two pictures.
constexpr float kJpegX = 40, kJpegY = 20, kJpegW = 337, kJpegH = 262;
constexpr float kLogoX = 700, kLogoY = 280, kLogoW = 44, kLogoH = 37;

// The pictures, made once: JPEG bytes (quality 80) of a chart-like picture,
// its decoded pixels for the libraries that need pixels, and the logo's RGB.
struct Pictures {
  std::vector<uint8_t> jpeg;
  std::vector<uint8_t> jpegRgb;   // decoded, top row first
  std::vector<uint8_t> logoRgb;   // top row first
  toolkit::TJpegImage jpegImage;  // loaded from the bytes
  toolkit::TBitmap logoBitmap;
};

const Pictures& GetPictures() {
  static const Pictures pictures = [] {
    Pictures p;
    toolkit::TBitmap chart(kJpegWidth, kJpegHeight);
    for (int y = 0; y < kJpegHeight; ++y)
      for (int x = 0; x < kJpegWidth; ++x) {
        const bool bar = (x > 80 && x < 180 && y > 120) || (x > 260 && x < 360 && y > 60);
        chart.SetPixel(x, y,
                       bar ? toolkit::TRgb{200, 40, 40}
                           : toolkit::TRgb{static_cast<uint8_t>(255 - y / 3), static_cast<uint8_t>(255 - y / 4), 255});
      }
    toolkit::TJpegImage jpeg;
    jpeg.SetCompressionQuality(80);
    jpeg.Assign(chart);
    p.jpeg = jpeg.Data();
    p.jpegImage.LoadFromBytes(p.jpeg.data(), p.jpeg.size());
    const std::unique_ptr<toolkit::TBitmap> decoded = p.jpegImage.ToBitmap();
    for (int y = 0; y < kJpegHeight; ++y)
      for (int x = 0; x < kJpegWidth; ++x) {
        const toolkit::TRgb c = decoded->Pixel(x, y);
        p.jpegRgb.insert(p.jpegRgb.end(), {c.Red, c.Green, c.Blue});
      }
    p.logoBitmap = toolkit::TBitmap(kLogoWidth, kLogoHeight);
    for (int y = 0; y < kLogoHeight; ++y)
      for (int x = 0; x < kLogoWidth; ++x) {
        const toolkit::TRgb c{static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 6), 160};
        p.logoBitmap.SetPixel(x, y, c);
        p.logoRgb.insert(p.logoRgb.end(), {c.Red, c.Green, c.Blue});
      }
    return p;
  }();
  return pictures;
}

// Where a finished document goes: its size, and its bytes when asked for.
// A library that hands its file over in pieces gives them one after the
// other, where they lie.
struct Output {
  size_t bytes = 0;
  std::string keep;  // filled only when keepBytes
  bool keepBytes = false;
  void Take(const void* data, size_t size) {
    bytes = 0;
    keep.clear();
    Append(data, size);
  }
  void Append(const void* data, size_t size) {
    bytes += size;
    if (keepBytes) keep.append(static_cast<const char*>(data), size);
  }
};

// --- ours ---------------------------------------------------------------------

const pdf::TStandardFontsRegistration kFonts;
const pdf::TImageCreatorsRegistration kImageCreators;

void MakeOurs(int pages, Output& out) {
  const Pictures& pictures = GetPictures();
  pdf::TPdfDoc doc;
  doc.SetDefaultPageWidth(static_cast<uint16_t>(kPageWidth));
  doc.SetDefaultPageHeight(static_cast<uint16_t>(kPageHeight));
  doc.StartDocument();
  doc.AddImage("chart", pdf::CreatePdfImage(pictures.jpegImage, "Pdf-Jpeg"));
  doc.AddImage("logo", pdf::CreatePdfImage(pictures.logoBitmap, "Pdf-Bitmap"));
  char text[128];
  for (int page = 0; page < pages; ++page) {
    doc.AddPage();
    pdf::TPdfCanvas& canvas = doc.GetCanvas();
    for (const FilledRect& r : kRects) {
      canvas.SetRGBFillColor(static_cast<int>(r.color.r * 255 + 0.5) | static_cast<int>(r.color.g * 255 + 0.5) << 8 |
                             static_cast<int>(r.color.b * 255 + 0.5) << 16);
      canvas.Rectangle(r.x, r.y, r.w, r.h);
      canvas.Fill();
    }
    canvas.SetRGBFillColor(0);
    for (int line = 0; line < kLines; ++line) {
      const Line l = LineAt(line);
      const int length = LineText(text, sizeof text, line, page);
      canvas.SetFont(l.bold ? "Arial-Bold" : "Arial", l.size);
      const pdf::TAlignment alignments[] = {pdf::taLeftJustify, pdf::taRightJustify, pdf::taCenter};
      canvas.TextRect(pdf::MakePdfRect(kLeft, l.top, kRight, l.top - l.size * 1.2f),
                      std::string_view(text, static_cast<size_t>(length)), alignments[static_cast<int>(l.align)],
                      false);
    }
    canvas.DrawXObject(kJpegX, kJpegY, kJpegW, kJpegH, "chart");
    canvas.DrawXObject(kLogoX, kLogoY, kLogoW, kLogoH, "logo");
  }
  toolkit::TMemoryStream stream;
  doc.SaveToStreamAndClose(stream);
  const std::string_view bytes = stream.Bytes();
  out.Take(bytes.data(), bytes.size());
}

// --- libHaru ------------------------------------------------------------------

void HaruError(HPDF_STATUS error, HPDF_STATUS detail, void*) {
  throw std::runtime_error("libHaru error " + std::to_string(error) + "/" + std::to_string(detail));
}

void MakeHaru(int pages, Output& out) {
  const Pictures& pictures = GetPictures();
  HPDF_Doc pdf = HPDF_New(HaruError, nullptr);
  if (pdf == nullptr) throw std::runtime_error("HPDF_New");
  const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, void (*)(HPDF_Doc)> owner(pdf, HPDF_Free);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_NONE);
  HPDF_Font regular = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
  HPDF_Font bold = HPDF_GetFont(pdf, "Helvetica-Bold", "WinAnsiEncoding");
  HPDF_Image chart = HPDF_LoadJpegImageFromMem(pdf, pictures.jpeg.data(), static_cast<HPDF_UINT>(pictures.jpeg.size()));
  HPDF_Image logo =
      HPDF_LoadRawImageFromMem(pdf, pictures.logoRgb.data(), kLogoWidth, kLogoHeight, HPDF_CS_DEVICE_RGB, 8);
  char text[128];
  for (int page = 0; page < pages; ++page) {
    HPDF_Page p = HPDF_AddPage(pdf);
    HPDF_Page_SetWidth(p, kPageWidth);
    HPDF_Page_SetHeight(p, kPageHeight);
    for (const FilledRect& r : kRects) {
      HPDF_Page_SetRGBFill(p, static_cast<HPDF_REAL>(r.color.r), static_cast<HPDF_REAL>(r.color.g),
                           static_cast<HPDF_REAL>(r.color.b));
      HPDF_Page_Rectangle(p, r.x, r.y, r.w, r.h);
      HPDF_Page_Fill(p);
    }
    HPDF_Page_SetRGBFill(p, 0, 0, 0);
    for (int line = 0; line < kLines; ++line) {
      const Line l = LineAt(line);
      LineText(text, sizeof text, line, page);
      HPDF_Page_SetFontAndSize(p, l.bold ? bold : regular, l.size);
      const float x = AlignedX(l.align, HPDF_Page_TextWidth(p, text));
      HPDF_Page_BeginText(p);
      HPDF_Page_TextOut(p, x, l.top - l.size * 0.85f, text);
      HPDF_Page_EndText(p);
    }
    HPDF_Page_DrawImage(p, chart, kJpegX, kJpegY, kJpegW, kJpegH);
    HPDF_Page_DrawImage(p, logo, kLogoX, kLogoY, kLogoW, kLogoH);
  }
  HPDF_SaveToStream(pdf);
  // The file is read where the memory stream holds it, as ours is, not
  // copied out of it.
  out.Take(nullptr, 0);
  const HPDF_UINT pieces = HPDF_MemStream_GetBufCount(pdf->stream);
  for (HPDF_UINT i = 0; i < pieces; ++i) {
    HPDF_UINT length = 0;
    const HPDF_BYTE* piece = HPDF_MemStream_GetBufPtr(pdf->stream, i, &length);
    if (piece == nullptr) throw std::runtime_error("HPDF_MemStream_GetBufPtr");
    out.Append(piece, length);
  }
  if (out.bytes != HPDF_GetStreamSize(pdf)) throw std::runtime_error("libHaru stream pieces do not add up");
}

// --- cairo --------------------------------------------------------------------

cairo_status_t CairoWrite(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// An ARGB32 surface of the pixels; the JPEG one carries the file bytes so that
// the PDF surface embeds them as they are.
cairo_surface_t* CairoImage(const std::vector<uint8_t>& rgb, int width, int height, const std::vector<uint8_t>* jpeg) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width; ++x) {
      const uint8_t* px = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      row[x] = (uint32_t{px[0]} << 16) | (uint32_t{px[1]} << 8) | px[2];
    }
  }
  cairo_surface_mark_dirty(surface);
  if (jpeg != nullptr)
    cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, jpeg->data(), jpeg->size(), nullptr, nullptr);
  return surface;
}

void CairoPicture(cairo_t* cr, cairo_surface_t* image, int width, int height, float x, float y, float w, float h) {
  cairo_save(cr);
  cairo_translate(cr, x, kPageHeight - y - h);
  cairo_scale(cr, w / width, h / height);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

// The pictures in cairo's pixel format, converted once (and kept for the
// process) as ours are loaded once: only what each document does with them
// is timed.
struct CairoPictures {
  cairo_surface_t* chart;
  cairo_surface_t* logo;
};

const CairoPictures& GetCairoPictures() {
  static const CairoPictures pictures = [] {
    const Pictures& p = GetPictures();
    return CairoPictures{CairoImage(p.jpegRgb, kJpegWidth, kJpegHeight, &p.jpeg),
                         CairoImage(p.logoRgb, kLogoWidth, kLogoHeight, nullptr)};
  }();
  return pictures;
}

void MakeCairo(int pages, Output& out) {
  const CairoPictures& pictures = GetCairoPictures();
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(CairoWrite, &bytes, kPageWidth, kPageHeight);
  cairo_t* cr = cairo_create(surface);
  cairo_surface_t* chart = pictures.chart;
  cairo_surface_t* logo = pictures.logo;
  char text[128];
  for (int page = 0; page < pages; ++page) {
    for (const FilledRect& r : kRects) {
      cairo_set_source_rgb(cr, r.color.r, r.color.g, r.color.b);
      cairo_rectangle(cr, r.x, kPageHeight - r.y - r.h, r.w, r.h);
      cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (int line = 0; line < kLines; ++line) {
      const Line l = LineAt(line);
      LineText(text, sizeof text, line, page);
      const std::string utf8 = Latin1ToUtf8(text);
      cairo_select_font_face(cr, "Helvetica", CAIRO_FONT_SLANT_NORMAL,
                             l.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
      cairo_set_font_size(cr, l.size);
      cairo_text_extents_t extents;
      cairo_text_extents(cr, utf8.c_str(), &extents);
      cairo_move_to(cr, AlignedX(l.align, static_cast<float>(extents.x_advance)),
                    kPageHeight - (l.top - l.size * 0.85f));
      cairo_show_text(cr, utf8.c_str());
    }
    CairoPicture(cr, chart, kJpegWidth, kJpegHeight, kJpegX, kJpegY, kJpegW, kJpegH);
    CairoPicture(cr, logo, kLogoWidth, kLogoHeight, kLogoX, kLogoY, kLogoW, kLogoH);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error(cairo_status_to_string(status));
  out.Take(bytes.data(), bytes.size());
}

// --- Qt -----------------------------------------------------------------------

void MakeQt(int pages, Output& out) {
  const Pictures& pictures = GetPictures();
  // The pixels are wrapped, not copied; Qt encodes them itself.
  const QImage chart(pictures.jpegRgb.data(), kJpegWidth, kJpegHeight, kJpegWidth * 3, QImage::Format_RGB888);
  const QImage logo(pictures.logoRgb.data(), kLogoWidth, kLogoHeight, kLogoWidth * 3, QImage::Format_RGB888);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QSizeF(kPageWidth, kPageHeight), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    QFont regular("Helvetica");
    QFont bold("Helvetica");
    bold.setBold(true);
    char text[128];
    for (int page = 0; page < pages; ++page) {
      if (page > 0) writer.newPage();
      for (const FilledRect& r : kRects)
        painter.fillRect(QRectF(r.x, kPageHeight - r.y - r.h, r.w, r.h),
                         QColor::fromRgbF(static_cast<float>(r.color.r), static_cast<float>(r.color.g),
                                          static_cast<float>(r.color.b)));
      painter.setPen(Qt::black);
      for (int line = 0; line < kLines; ++line) {
        const Line l = LineAt(line);
        LineText(text, sizeof text, line, page);
        QFont& font = l.bold ? bold : regular;
        font.setPointSizeF(l.size);
        painter.setFont(font);
        const QString s = QString::fromLatin1(text);
        const auto width = static_cast<float>(QFontMetricsF(font, &writer).horizontalAdvance(s));
        painter.drawText(QPointF(AlignedX(l.align, width), kPageHeight - (l.top - l.size * 0.85f)), s);
      }
      painter.drawImage(QRectF(kJpegX, kPageHeight - kJpegY - kJpegH, kJpegW, kJpegH), chart);
      painter.drawImage(QRectF(kLogoX, kPageHeight - kLogoY - kLogoH, kLogoW, kLogoH), logo);
    }
    if (!painter.end()) throw std::runtime_error("QPdfWriter failed");
  }
  const QByteArray& bytes = buffer.data();
  out.Take(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// --- PoDoFo -------------------------------------------------------------------

void MakePodofo(int pages, Output& out) {
  using namespace PoDoFo;
  const Pictures& pictures = GetPictures();
  PdfStream::eDefaultFilter = ePdfFilter_None;
  PdfMemDocument doc;
  PdfFont* regular = doc.CreateFont("Helvetica", false, PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                    PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
  PdfFont* bold = doc.CreateFont("Helvetica-Bold", false, PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                 PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
  PdfImage chart(&doc);
  chart.LoadFromJpegData(pictures.jpeg.data(), static_cast<pdf_long>(pictures.jpeg.size()));
  PdfImage logo(&doc);
  {
    PdfMemoryInputStream pixels(reinterpret_cast<const char*>(pictures.logoRgb.data()),
                                static_cast<pdf_long>(pictures.logoRgb.size()));
    logo.SetImageData(kLogoWidth, kLogoHeight, 8, &pixels);
  }
  char text[128];
  PdfPainter painter;
  for (int page = 0; page < pages; ++page) {
    PdfPage* p = doc.CreatePage(PdfRect(0, 0, kPageWidth, kPageHeight));
    painter.SetPage(p);
    for (const FilledRect& r : kRects) {
      painter.SetColor(r.color.r, r.color.g, r.color.b);
      painter.Rectangle(r.x, r.y, r.w, r.h);
      painter.Fill();
    }
    painter.SetColor(0, 0, 0);
    for (int line = 0; line < kLines; ++line) {
      const Line l = LineAt(line);
      LineText(text, sizeof text, line, page);
      PdfFont* font = l.bold ? bold : regular;
      font->SetFontSize(l.size);
      painter.SetFont(font);
      const PdfString s(text);
      const auto width = static_cast<float>(font->GetFontMetrics()->StringWidth(s));
      painter.DrawText(AlignedX(l.align, width), l.top - l.size * 0.85f, s);
    }
    painter.DrawImage(kJpegX, kJpegY, &chart, kJpegW / kJpegWidth, kJpegH / kJpegHeight);
    painter.DrawImage(kLogoX, kLogoY, &logo, kLogoW / kLogoWidth, kLogoH / kLogoHeight);
    painter.FinishPage();
  }
  PdfRefCountedBuffer buffer;
  PdfOutputDevice device(&buffer);
  doc.Write(&device);
  out.Take(buffer.GetBuffer(), device.GetLength());
}

// --- the run ------------------------------------------------------------------

struct Library {
  const char* name;
  void (*make)(int pages, Output& out);
  // What the library always does whatever we ask.
  const char* cannotSwitchOff;
};

const Library kLibraries[] = {
    {"ours", MakeOurs, "-"},
    {"libHaru", MakeHaru, "nothing in this document"},
    {"cairo", MakeCairo, "Flate-compresses every stream, embeds a subset of a system font for Helvetica"},
    {"Qt", MakeQt, "compresses every stream, embeds a system font, re-encodes the JPEG from pixels"},
    {"PoDoFo", MakePodofo, "nothing in this document (PdfMemDocument; compression off via eDefaultFilter)"},
};

const Library* FindLibrary(const std::string& name) {
  for (const Library& library : kLibraries)
    if (name == library.name) return &library;
  return nullptr;
}

double MicrosecondsOf(const Library& library, int pages, Output& out) {
  const auto start = std::chrono::steady_clock::now();
  library.make(pages, out);
  const auto stop = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::micro>(stop - start).count();
}

long ResidentKb() {
  long size = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One document in this process: the bytes and the resident-set growth.
int RunPeak(const Library& library, int pages) {
  Output warm;
  library.make(1, warm);  // libraries load their fonts and tables once
  const long before = ResidentKb();
  Output out;
  library.make(pages, out);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%zu %ld\n", out.bytes, std::max(0L, usage.ru_maxrss - before));
  std::fflush(stdout);
  return 0;
}

// Runs "--peak" in a fresh process of this program.
long PeakKbOf(const char* self, const Library& library, int pages) {
  const std::string command = std::string("'") + self + "' --peak " + library.name + " " + std::to_string(pages);
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  size_t bytes = 0;
  long peak = -1;
  if (std::fscanf(pipe, "%zu %ld", &bytes, &peak) != 2) peak = -1;
  pclose(pipe);
  return peak;
}

struct Series {
  std::vector<double> samples;
  size_t bytes = 0;
  long peakKb = -1;
  double Median() const {
    std::vector<double> s = samples;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    return n % 2 == 1 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double Min() const { return *std::min_element(samples.begin(), samples.end()); }
};

void Usage() {
  std::fprintf(stderr,
               "usage: bench_pdf_peers [--rounds N] [--large-rounds N] [--out DIR] [--only LIB]\n"
               "       bench_pdf_peers --peak LIB PAGES\n"
               "       bench_pdf_peers --repeat LIB PAGES COUNT\n");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);

  int rounds = 30;      // 100 pages: documents per library (10 times as many of 1 page)
  int largeRounds = 2;  // 10 000 pages (0: none)
  std::string outDir;
  std::vector<const Library*> libraries;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--repeat" && i + 3 < args.size()) {
      // For instruction counts (callgrind): the difference of two counts of
      // documents is the cost of the steady ones, without first-use costs.
      // The pictures are made first: inside the library's function, the
      // first document of a count of 1 is the cold one.
      const Library* library = FindLibrary(args[i + 1]);
      if (library == nullptr) return Usage(), 2;
      GetPictures();
      GetCairoPictures();
      for (int n = std::atoi(args[i + 3].c_str()); n > 0; --n) {
        Output out;
        library->make(std::atoi(args[i + 2].c_str()), out);
      }
      return 0;
    } else if (args[i] == "--peak" && i + 2 < args.size()) {
      const Library* library = FindLibrary(args[i + 1]);
      if (library == nullptr) return Usage(), 2;
      return RunPeak(*library, std::atoi(args[i + 2].c_str()));
    } else if (args[i] == "--rounds" && hasValue) {
      rounds = std::max(1, std::atoi(args[++i].c_str()));
    } else if (args[i] == "--large-rounds" && hasValue) {
      largeRounds = std::max(0, std::atoi(args[++i].c_str()));
    } else if (args[i] == "--out" && hasValue) {
      outDir = args[++i];
    } else if (args[i] == "--only" && hasValue) {
      const Library* library = FindLibrary(args[++i]);
      if (library == nullptr) return Usage(), 2;
      libraries.push_back(library);
    } else {
      return Usage(), 2;
    }
  }
  if (libraries.empty())
    for (const Library& library : kLibraries) libraries.push_back(&library);

  try {
    // Warm-up, and the files for qpdf --check when asked.
    for (const Library* library : libraries) {
      Output out;
      library->make(1, out);
    }
    const int pageCounts[] = {1, 100, 10000};
    std::map<std::pair<const Library*, int>, Series> series;
    for (const int pages : pageCounts) {
      // Fewer documents as they grow, so that every count takes seconds, not hours.
      const int n = pages == 1 ? rounds * 10 : pages == 100 ? rounds : largeRounds;
      if (n == 0) continue;
      for (int round = 0; round < n; ++round)
        for (const Library* library : libraries) {
          Output out;
          Series& s = series[{library, pages}];
          // Each small document is timed right after an untimed one of the
          // same library, so that it does not pay for the caches the other
          // libraries left behind (noise that hits the fastest hardest).
          if (pages < 10000) library->make(pages, out);
          s.samples.push_back(MicrosecondsOf(*library, pages, out));
          s.bytes = out.bytes;
        }
      for (const Library* library : libraries) {
        Series& s = series[{library, pages}];
        s.peakKb = PeakKbOf(argv[0], *library, pages);
        if (!outDir.empty()) {
          Output out;
          out.keepBytes = true;
          library->make(pages, out);
          s.bytes = out.bytes;
          std::ofstream(outDir + "/" + library->name + "-" + std::to_string(pages) + ".pdf", std::ios::binary)
              .write(out.keep.data(), static_cast<std::streamsize>(out.keep.size()));
        }
      }
    }

    const Library* ours = FindLibrary("ours");
    const bool haveOurs = std::find(libraries.begin(), libraries.end(), ours) != libraries.end();
    std::printf("%-8s %6s %5s %12s %12s %9s %10s %10s %10s  %s\n", "library", "pages", "docs", "us/doc med",
                "us/doc min", "us/page", "us/added", "bytes/page", "peak MiB", "x ours med / min");
    for (const int pages : pageCounts) {
      for (const Library* library : libraries) {
        const Series& s = series[{library, pages}];
        if (s.samples.empty()) continue;
        const Series& one = series[{library, 1}];
        char added[32] = "-";
        if (pages > 1) std::snprintf(added, sizeof added, "%.1f", (s.Median() - one.Median()) / (pages - 1));
        char ratio[48] = "-";
        if (haveOurs && library != ours) {
          const Series& o = series[{ours, pages}];
          std::snprintf(ratio, sizeof ratio, "%.1f / %.1f", s.Median() / o.Median(), s.Min() / o.Min());
        }
        std::printf("%-8s %6d %5zu %12.1f %12.1f %9.1f %10s %10zu %10.2f  %s\n", library->name, pages, s.samples.size(),
                    s.Median(), s.Min(), s.Median() / pages, added, s.bytes / static_cast<size_t>(pages),
                    static_cast<double>(s.peakKb) / 1024.0, ratio);
      }
    }
    std::printf("\nWhat each library cannot switch off:\n");
    for (const Library* library : libraries) std::printf("  %-8s %s\n", library->name, library->cannotSwitchOff);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_pdf_peers: %s\n", e.what());
    return 1;
  }
  return 0;
}
