#ifndef VORNEK_SHEET_COMMENTARY_H_
#define VORNEK_SHEET_COMMENTARY_H_

#include <span>
#include <string_view>

#include "text/output_channel.h"

namespace vornek {

/// A test on a value and the commentary text written when it passes.
struct CommentaryRow {
  /// The three forms a test takes.
  enum class Test {
    kEqual,        ///< equal to `first`
    kEqualEither,  ///< equal to `first` or to `second`
    kBetween,      ///< greater than `first` and less than `second`
  };
  Test test = Test::kEqual;
  float first = 0.0f;     ///< the value, or the lower bound
  float second = 0.0f;    ///< the other value, or the upper bound
  std::string_view text;  ///< written as a line of its own

  /// True when `value` passes the row's test; every comparison is exact.
  bool passes(float value) const;
};

/// An ordered list of commentary rows.
using CommentaryTable = std::span<const CommentaryRow>;

// The commentary of each ability by its score; exceptional strength goes
// by the percentile.
extern const CommentaryTable exceptionalStrengthCommentary;
extern const CommentaryTable strengthCommentary;
extern const CommentaryTable dexterityCommentary;
extern const CommentaryTable constitutionCommentary;
extern const CommentaryTable intelligenceCommentary;
extern const CommentaryTable wisdomCommentary;
extern const CommentaryTable charismaCommentary;

/// Writes, as a line of its own, the text of every row that `value`
/// passes, in table order; nothing when none passes.
void writeCommentary(OutputChannel& channel, CommentaryTable table,
                     float value);

}  // namespace vornek

#endif  // VORNEK_SHEET_COMMENTARY_H_
