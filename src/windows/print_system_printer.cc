#include "windows/print_system_printer.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "console/run_ended.h"

namespace vornek {

namespace {

// The share of the patience that a job given up on is waited on to be
// deleted.
constexpr int kDeletePatienceShare = 5;

}  // namespace

// What the printer and the spooler's thread share: the document, which
// only the thread touches while it runs, and one task at a time.
struct SpoolerPrinter::Worker {
  explicit Worker(std::unique_ptr<Spooler> spooler)
      : document(std::move(spooler)) {}

  // The thread's loop: runs each task posted, then tells of it through
  // `done`; a document given up on is thrown away as soon as its call
  // comes back.
  void serve() {
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [this] { return stop || task; });
      if (task) {
        const Task current = std::exchange(task, nullptr);
        lock.unlock();
        const PrinterFault outcome = current(document);
        lock.lock();
        result = outcome;
        busy = false;
        if (abandoned) document.abandon();
        SetEvent(done.handle());
        continue;
      }
      if (abandoned) document.abandon();
      return;
    }
  }

  SpoolerDocument document;
  Event done;
  Event deleted;                      // the job given up on was deleted
  std::atomic<bool> deleting{false};  // its deletion still out
  std::mutex mutex;
  std::condition_variable wake;
  Task task;          // posted, not yet taken
  bool busy = false;  // a task posted and not yet done
  bool stop = false;
  bool abandoned = false;
  PrinterFault result = PrinterFault::kNone;
};

SpoolerPrinter::SpoolerPrinter(std::unique_ptr<Spooler> spooler,
                               BreakWatch& watch, PrinterPatience patience,
                               std::function<void(int)> endStuck)
    : worker_(std::make_shared<Worker>(std::move(spooler))),
      watch_(watch),
      patience_(patience),
      waited_(patience),
      endStuck_(std::move(endStuck)) {}

SpoolerPrinter::~SpoolerPrinter() {
  if (!thread_.joinable()) return;
  bool idle = false;
  {
    const std::lock_guard lock(worker_->mutex);
    worker_->stop = true;
    idle = !worker_->busy;
  }
  worker_->wake.notify_one();
  if (idle) {
    thread_.join();
    if (!worker_->deleting.load()) return;
  } else {
    thread_.detach();
  }
  // A call that never comes back must not hold up the end of the run. It
  // was given up on, so the run ended on this printer's fault: broken off
  // by the user, or with the error report.
  endStuck_(gaveUp_ == PrinterFault::kBreak ? kExitBreak : kExitError);
}

PrinterFault SpoolerPrinter::run(Task task) {
  if (gaveUp_ != PrinterFault::kNone) return gaveUp_;
  if (!worker_->done.ok()) return PrinterFault::kUnavailable;
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([worker = worker_] { worker->serve(); });
    } catch (const std::system_error&) {
      return PrinterFault::kUnavailable;
    }
  }
  {
    const std::lock_guard lock(worker_->mutex);
    worker_->task = std::move(task);
    worker_->busy = true;
  }
  worker_->wake.notify_one();
  waited_.renew();
  PrinterFault waited =
      waitForPrinter({worker_->done.handle()}, waited_, watch_);
  while (waited == PrinterFault::kTimeout &&
         worker_->document.waitsUnbounded()) {
    // Asked of the user, or the spooler taking the whole document: as long
    // as it takes, a quiet patience at a time.
    PrinterWaitTime more({patience_.quiet});
    waited = waitForPrinter({worker_->done.handle()}, more, watch_);
  }
  {
    const std::lock_guard lock(worker_->mutex);
    if (waited == PrinterFault::kNone) return worker_->result;
    worker_->abandoned = true;
    gaveUp_ = waited;
  }
  worker_->document.giveUp();
  deleteJob();
  return waited;
}

void SpoolerPrinter::deleteJob() {
  // On a thread of its own, as the spooler may not answer this either,
  // waited for a fifth of the patience.
  if (!worker_->deleted.ok()) return;
  worker_->deleting = true;
  try {
    std::thread([worker = worker_] {
      (void)worker->document.deleteJob();
      worker->deleting = false;
      SetEvent(worker->deleted.handle());
    }).detach();
  } catch (const std::system_error&) {
    worker_->deleting = false;
    return;  // the document is thrown away when its call comes back
  }
  const auto bound = std::chrono::duration_cast<std::chrono::milliseconds>(
      patience_.quiet / kDeletePatienceShare);
  // In time or not, the run goes on with its report; a job not deleted is
  // thrown away when the call out comes back.
  WaitForSingleObject(worker_->deleted.handle(),
                      static_cast<DWORD>(bound.count()));
}

PrinterFault SpoolerPrinter::send(std::string_view bytes) {
  if (bytes.empty()) return gaveUp_;
  return run([copy = std::string(bytes)](SpoolerDocument& document) {
    return document.send(copy);
  });
}

PrinterFault SpoolerPrinter::finish() {
  if (!thread_.joinable()) return PrinterFault::kNone;  // nothing was sent
  return run([](SpoolerDocument& document) { return document.finish(); });
}

}  // namespace vornek
