#include "support/screen_model.h"

#include <stdexcept>

namespace vornek::testing {

namespace {
constexpr int kWidth = 80;
}

std::string& ScreenModel::rowText(int row) {
  if (static_cast<int>(rows_.size()) <= row) {
    rows_.resize(static_cast<std::size_t>(row) + 1);
  }
  std::string& text = rows_[static_cast<std::size_t>(row)];
  if (text.size() < kWidth) text.resize(kWidth, ' ');
  return text;
}

void ScreenModel::lineFeed() {
  pendingWrap_ = false;
  ++row_;
  if (height_ > 0 && row_ >= height_) {
    rows_.erase(rows_.begin());
    row_ = height_ - 1;
  }
}

void ScreenModel::put(char c) {
  if (pendingWrap_) {
    column_ = 0;
    lineFeed();
  }
  rowText(row_)[static_cast<std::size_t>(column_)] = c;
  if (column_ == kWidth - 1) {
    pendingWrap_ = true;
  } else {
    ++column_;
  }
}

void ScreenModel::feed(std::string_view bytes) {
  for (char c : bytes) {
    if (!escape_.empty()) {
      escape_ += c;
      if (escape_.size() == 2) {
        if (c != '[') throw std::runtime_error("unknown escape: " + escape_);
        continue;
      }
      if (c >= 0x40 && c <= 0x7e) {
        const std::string params = escape_.substr(2, escape_.size() - 3);
        const int n = params.empty() ? 1 : std::stoi(params);
        escape_.clear();
        pendingWrap_ = false;
        switch (c) {
          case 'H':
            row_ = column_ = 0;
            break;
          case 'J':
            if (params == "2") {
              rows_.clear();
              ++clears_;
            } else {
              if (row_ < static_cast<int>(rows_.size())) {
                rowText(row_).replace(
                    static_cast<std::size_t>(column_), std::string::npos,
                    static_cast<std::size_t>(kWidth - column_), ' ');
                rows_.resize(static_cast<std::size_t>(row_) + 1);
              }
            }
            break;
          case 'A':
            row_ = std::max(0, row_ - n);
            break;
          case 'B':
            row_ += n;
            break;
          case 'C':
            column_ = std::min(kWidth - 1, column_ + n);
            break;
          default:
            throw std::runtime_error("unknown sequence: ESC[" + params + c);
        }
      }
      continue;
    }
    switch (c) {
      case '\x1b':
        escape_ = "\x1b";
        break;
      case '\r':
        column_ = 0;
        pendingWrap_ = false;
        break;
      case '\n':
        if (lineFeedReturns_) column_ = 0;
        lineFeed();
        break;
      case '\a':
        ++bells_;
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          throw std::runtime_error("control byte on screen: " +
                                   std::to_string(static_cast<int>(c)));
        }
        put(c);
    }
  }
}

std::vector<std::string> ScreenModel::rows() const {
  std::vector<std::string> out;
  for (const std::string& row : rows_) {
    const std::size_t end = row.find_last_not_of(' ');
    out.push_back(end == std::string::npos ? "" : row.substr(0, end + 1));
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

}  // namespace vornek::testing
