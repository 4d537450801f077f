#include "windows/printer_wait.h"

namespace vornek {

Event::Event() : handle_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

Event::~Event() {
  if (handle_ != nullptr) (void)CloseHandle(handle_);  // nothing to lose
}

}  // namespace vornek
