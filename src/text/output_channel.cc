#include "text/output_channel.h"

#include <algorithm>
#include <utility>

#include "text/number_form.h"
#include "text/utf8.h"

namespace vornek {

OutputChannel::OutputChannel(ByteSink& sink, ChannelStyle style)
    : sink_(sink), style_(std::move(style)) {}

void OutputChannel::clearScreen() {
  if (style_.clearSequence.empty()) {
    // A transcript keeps its rows: what was on the line stays on it.
    if (column_ > 0) endLine();
    return;
  }
  sink_.put(style_.clearSequence);
  column_ = 0;
}

void OutputChannel::writeText(std::string_view text) {
  if (column_ > 0 && column_ + columnsOf(text) > kLineWidth) endLine();
  putCharacters(text);
}

void OutputChannel::writeNumber(float value) { writeText(formatNumber(value)); }

void OutputChannel::writeWholeNumber(std::int32_t value) {
  writeText(formatWholeNumber(value));
}

void OutputChannel::endLine() {
  sink_.put(style_.lineEnd);
  column_ = 0;
  sink_.lineEnded();
}

void OutputChannel::writeTyped(std::string_view text) { putCharacters(text); }

void OutputChannel::writeControl(std::string_view bytes) { sink_.put(bytes); }

void OutputChannel::setColumn(int column) { column_ = column; }

void OutputChannel::putCharacters(std::string_view text) {
  // Columns are counted by character: a wide one takes two, and one that
  // does not fit into the last column starts the next line. A line that is
  // full is ended only when more follows, so an item that fills it exactly
  // is not followed by an empty row. A run of ASCII, nearly all that is
  // written, goes as one piece of at most the rest of the line.
  while (!text.empty()) {
    const std::size_t ascii = asciiPrefix(text);
    if (ascii > 0) {
      if (column_ >= kLineWidth) endLine();
      const std::size_t fits =
          std::min(ascii, static_cast<std::size_t>(kLineWidth - column_));
      sink_.put(text.substr(0, fits));
      column_ += static_cast<int>(fits);
      text.remove_prefix(fits);
      continue;
    }
    const TextCharacter c = frontCharacter(text);
    const int width = c.valid ? columnWidth(c.codePoint) : 1;
    if (column_ + width > kLineWidth) endLine();
    sink_.put(c.bytes);
    column_ += width;
    text.remove_prefix(c.bytes.size());
  }
}

}  // namespace vornek
