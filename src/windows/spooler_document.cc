#include "windows/spooler_document.h"

#include <utility>

#include "windows/wide_text.h"

namespace vornek {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

SpoolerDocument::SpoolerDocument(std::unique_ptr<Spooler> spooler)
    : spooler_(std::move(spooler)) {}

SpoolerDocument::~SpoolerDocument() { throwAway(); }

PrinterFault SpoolerDocument::begin() {
  begun_ = true;
  const std::optional<std::wstring> printer = spooler_->defaultPrinter();
  if (!printer) return PrinterFault::kUnavailable;
  const std::optional<PrinterState> state = spooler_->printerState(*printer);
  if (!state) return PrinterFault::kUnavailable;
  const PrinterFault stateFault = faultOfPrinterState(*state);
  if (stateFault != PrinterFault::kNone) return stateFault;
  const std::optional<PageLayout> page = spooler_->openDevice(*printer);
  if (!page) return PrinterFault::kUnavailable;
  page_ = *page;
  printer_ = *printer;
  // A printer that asks for a file name shows its dialog now: the user is
  // waited for.
  unbounded_ = state->asksForFileName;
  const std::optional<DWORD> job =
      spooler_->startDocument(std::wstring(kDocumentName));
  unbounded_ = false;
  if (!job) return PrinterFault::kIoError;
  job_ = *job;
  documentOpen_ = true;
  return PrinterFault::kNone;
}

PrinterFault SpoolerDocument::drawLine(std::string_view line) {
  if (givenUp_) return PrinterFault::kIoError;
  // A page takes as many lines as fit, but always at least one.
  if (pageOpen_ && top_ > 0 && top_ + page_.lineHeight > page_.height) {
    pageOpen_ = false;
    if (!spooler_->endPage()) return PrinterFault::kIoError;
  }
  if (!pageOpen_) {
    if (!spooler_->startPage()) return PrinterFault::kIoError;
    pageOpen_ = true;
    top_ = 0;
  }
  if (!line.empty() && !spooler_->drawLine(top_, wideFromUtf8(line))) {
    return PrinterFault::kIoError;
  }
  top_ += page_.lineHeight;
  return PrinterFault::kNone;
}

PrinterFault SpoolerDocument::fail(PrinterFault fault) {
  fault_ = fault;
  throwAway();
  return fault;
}

PrinterFault SpoolerDocument::send(std::string_view bytes) {
  if (fault_ != PrinterFault::kNone) return fault_;
  if (bytes.empty()) return PrinterFault::kNone;
  if (!begun_) {
    const PrinterFault begun = begin();
    if (begun != PrinterFault::kNone) return fail(begun);
  }
  pending_ += bytes;
  std::size_t start = 0;
  for (std::size_t end = pending_.find(kLineEnd); end != std::string::npos;
       end = pending_.find(kLineEnd, start)) {
    const PrinterFault drawn =
        drawLine(std::string_view(pending_).substr(start, end - start));
    if (drawn != PrinterFault::kNone) return fail(drawn);
    start = end + kLineEnd.size();
  }
  pending_.erase(0, start);
  return PrinterFault::kNone;
}

PrinterFault SpoolerDocument::finish() {
  if (fault_ != PrinterFault::kNone) return fault_;
  if (!documentOpen_) return PrinterFault::kNone;  // nothing was sent
  // A last line without its line end is still a line of the copy.
  if (!pending_.empty()) {
    const PrinterFault drawn = drawLine(pending_);
    if (drawn != PrinterFault::kNone) return fail(drawn);
    pending_.clear();
  }
  if (pageOpen_) {
    pageOpen_ = false;
    if (!spooler_->endPage()) return fail(PrinterFault::kIoError);
  }
  if (givenUp_) return fail(PrinterFault::kIoError);
  documentOpen_ = false;
  unbounded_ = true;
  const bool taken = spooler_->endDocument();
  unbounded_ = false;
  if (!taken) return fail(PrinterFault::kIoError);
  // The job as the spooler holds it now: gone on already (printed, or
  // passed to the print server), or kept back by its printer's state.
  const std::optional<DWORD> status = spooler_->jobStatus(printer_, job_);
  const PrinterFault jobFault =
      status ? faultOfJobStatus(*status) : PrinterFault::kNone;
  if (jobFault != PrinterFault::kNone) {
    (void)deleteJob();  // a job deleted already is none the worse
    fault_ = jobFault;
  }
  return jobFault;
}

bool SpoolerDocument::deleteJob() {
  const DWORD job = job_.load();
  return job != 0 && spooler_->deleteJob(printer_, job);
}

void SpoolerDocument::abandon() {
  if (fault_ == PrinterFault::kNone) fault_ = PrinterFault::kIoError;
  throwAway();
}

void SpoolerDocument::throwAway() {
  if (documentOpen_) spooler_->abortDocument();
  documentOpen_ = false;
  pageOpen_ = false;
}

}  // namespace vornek
