#include "sheets/PrintSpooler.h"

#include "toolkit/CodePage.h"
#include "toolkit/Exception.h"

#include <cups/cups.h>

#include <string>
#include <utility>
#include <vector>

namespace kestravo::sheets {

namespace {

const char* Sides(const TPrintJob& job) {
  switch (job.Duplex) {
    case QPrinter::DuplexNone:
      return "one-sided";
    case QPrinter::DuplexShortSide:
      return "two-sided-short-edge";
    case QPrinter::DuplexLongSide:
      return "two-sided-long-edge";
    case QPrinter::DuplexAuto:
      break;
  }
  return job.Landscape ? "two-sided-short-edge" : "two-sided-long-edge";
}

}  // namespace

void SubmitPrintJob(const TPrintJob& job) {
  // An instance ("PDF/copy") prints on its queue.
  const std::string queue = job.Queue.section(QLatin1Char('/'), 0, 0).toStdString();
  const std::vector<std::pair<std::string, std::string>> values = {
      {"media", job.Media.toStdString()},
      {"sides", Sides(job)},
      {"copies", std::to_string(job.Copies)},
      {"orientation-requested", job.Landscape ? "4" : "3"},
  };
  std::vector<cups_option_t> options;
  for (const auto& [name, value] : values)
    options.push_back(cups_option_t{const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});

  const int id = cupsPrintFile(queue.c_str(), job.FileName.toStdString().c_str(), job.Title.toStdString().c_str(),
                               static_cast<int>(options.size()), options.data());
  if (id == 0) {
    const char* reason = cupsLastErrorString();
    throw toolkit::Exception(toolkit::Utf8ToAnsi("Impression impossible sur l'imprimante " + job.Queue.toStdString() +
                                                 " : " + (reason ? reason : "le travail a été refusé") + "."));
  }
}

}  // namespace kestravo::sheets
