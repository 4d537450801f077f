// The answer editor fed raw key bytes: the answer is well-formed UTF-8 of
// at most 255 printable characters, and the screen always shows exactly the
// answer, a wide character that does not fit into column 80 starting the
// next row.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/screen_model.h"
#include "text/line_editor.h"
#include "text/output_channel.h"
#include "text/utf8.h"

namespace {

// The answer laid out after `start` columns as the rows must show it: a
// blank where a wide character did not fit.
std::string laidOut(int start, const std::string& text) {
  std::string out(static_cast<std::size_t>(start), '>');
  int column = start;
  std::string_view rest = text;
  while (!rest.empty()) {
    const vornek::TextCharacter c = vornek::frontCharacter(rest);
    if (!c.valid || !vornek::isPrintable(c.codePoint)) std::abort();
    const int width = vornek::columnWidth(c.codePoint);
    if (width == 2 && column % vornek::kLineWidth == vornek::kLineWidth - 1) {
      out += ' ';
      ++column;
    }
    out.append(c.bytes);
    column += width;
    rest.remove_prefix(c.bytes.size());
  }
  return out;
}

std::size_t characters(const std::string& text) {
  std::size_t n = 0;
  for (std::string_view rest = text; !rest.empty(); ++n) {
    rest.remove_prefix(vornek::frontCharacter(rest).bytes.size());
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const int start = data[0] % 80;
  vornek::LineEditor editor(start, (data[0] & 0x80) ? "\n" : "\r\n");
  vornek::testing::ScreenModel screen(0, (data[0] & 0x80) != 0);
  screen.feed(std::string(static_cast<std::size_t>(start), '>'));
  for (std::size_t i = 1; i < size; ++i) {
    std::string out;
    const auto outcome = editor.feed(data[i], out);
    screen.feed(out);
    if (characters(editor.text()) > vornek::kMaxAnswerLength) std::abort();
    if (outcome != vornek::LineEditor::Outcome::kEditing) break;
  }
  if (screen.brokenBytes() != 0) std::abort();
  std::string shown;
  for (const std::string& row : screen.rows()) {
    shown += row;
    shown.append(static_cast<std::size_t>(80 - vornek::columnsOf(row)), ' ');
  }
  const std::string expected = laidOut(start, editor.text());
  // Rows of blanks at the end are not rows of the model.
  if (shown.size() < expected.size()) shown.resize(expected.size(), ' ');
  if (shown.compare(0, expected.size(), expected) != 0) std::abort();
  if (shown.find_first_not_of(' ', expected.size()) != std::string::npos) {
    std::abort();
  }
  return 0;
}
