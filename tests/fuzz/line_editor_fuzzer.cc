// The answer editor fed raw key bytes: the answer never exceeds 255
// printable characters, and the screen always shows exactly the answer.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/line_editor.h"
#include "support/screen_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const int start = data[0] % 80;
  vornek::LineEditor editor(start, "\r\n");
  vornek::testing::ScreenModel screen;
  screen.feed(std::string(static_cast<std::size_t>(start), '>'));
  for (std::size_t i = 1; i < size; ++i) {
    std::string out;
    const auto outcome = editor.feed(data[i], out);
    screen.feed(out);
    if (editor.text().size() > vornek::kMaxAnswerLength) std::abort();
    for (char c : editor.text()) {
      if (c < 0x20 || c >= 0x7f) std::abort();
    }
    if (outcome != vornek::LineEditor::Outcome::kEditing) break;
  }
  std::string shown;
  for (const std::string& row : screen.rows()) {
    shown += row;
    shown.append(80 - row.size(), ' ');
  }
  const std::string expected =
      std::string(static_cast<std::size_t>(start), '>') + editor.text();
  // Rows of blanks at the end are not rows of the model.
  if (shown.size() < expected.size()) shown.resize(expected.size(), ' ');
  if (shown.compare(0, expected.size(), expected) != 0) std::abort();
  if (shown.find_first_not_of(' ', expected.size()) != std::string::npos) {
    std::abort();
  }
  return 0;
}
