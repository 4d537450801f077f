#include "console/output_channel.h"

#include <utility>

#include "console/number_form.h"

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
  if (column_ > 0 && column_ + static_cast<int>(text.size()) > kLineWidth) {
    endLine();
  }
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
  // A line that is full is ended only when more follows, so an item that
  // fills it exactly is not followed by an empty row.
  while (!text.empty()) {
    if (column_ == kLineWidth) endLine();
    const auto room = static_cast<std::size_t>(kLineWidth - column_);
    const std::string_view piece = text.substr(0, room);
    sink_.put(piece);
    column_ += static_cast<int>(piece.size());
    text.remove_prefix(piece.size());
  }
}

}  // namespace vornek
