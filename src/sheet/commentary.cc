/*
 * Holds the commentary tables and the lookup that writes from them. Each table is a constant array
 * of rows built by three small helpers, one for each form of test, and is published through a
 * span. A lookup walks the whole span and writes the text of each row whose test the value passes.
 * Tables therefore rely on their rows not overlapping for whole scores, and a score that no row
 * covers gets no line.
 */
#include "sheet/commentary.h"

namespace vornek {

namespace {

// The second operand is filled with 0 only to complete the row; this form of test never reads it.
constexpr CommentaryRow equalTo(float value, std::string_view text) {
  return {CommentaryRow::Test::kEqual, value, 0.0f, text};
}

// Matches the two values themselves and nothing between them, so a row for 4 and 5 does not take
// 4.5.
constexpr CommentaryRow equalToEither(float first, float second,
                                      std::string_view text) {
  return {CommentaryRow::Test::kEqualEither, first, second, text};
}

// Both bounds are left out of the range, so they are written one step outside the whole numbers
// meant. A row with 50 and 76 takes 51 to 75, and its neighbour with 75 and 91 goes on at 76. This
// works for whole values only: 75.5 would pass both rows and give two lines.
constexpr CommentaryRow between(float above, float below,
                                std::string_view text) {
  return {CommentaryRow::Test::kBetween, above, below, text};
}

// clang-format off
constexpr CommentaryRow kExceptionalStrength[] = {
    between(0, 51, "(Hit: +1, Dmg: +3, Wgt: 135, Max: 280, op drs: 12, bb/lg: 20%)"),
    between(50, 76, "(Hit: +2, Dmg: +3, Wgt: 160, Max: 305, op drs: 13, bb/lg: 25%)"),
    between(75, 91, "(Hit: +2, Dmg: +4, Wgt: 185, Max: 330, op drs: 14, bb/lg: 30%)"),
    between(90, 100, "(Hit: +2, Dmg: +5, Wgt: 235, Max: 380, op drs: 15(3), bb/lg: 35%)"),
    equalTo(100, "(Hit: +3, Dmg: +6, Wgt: 335, Max: 480, op drs: 16(6), bb/lg: 40%)"),
};

// Covers whole scores from 2 to 18, in pairs from 4 to 15 and singly elsewhere. Any other score,
// 19 for example, writes nothing.
constexpr CommentaryRow kStrength[] = {
    equalTo(2, "(Hit: -3, Dmg: -2, Wgt: 1, Max: 5, op drs: 1, bb/lg: 0%)"),
    equalTo(3, "(Hit: -3, Dmg: -1, Wgt: 5, Max: 10, op drs: 2, bb/lg: 0%)"),
    equalToEither(4, 5, "(Hit: -2, Dmg: -1, Wgt: 10, Max: 25, op drs: 3, bb/lg: 0%)"),
    equalToEither(6, 7, "(Hit: -1, Dmg: 0, Wgt: 20, Max: 55, op drs: 4, bb/lg: 0%)"),
    equalToEither(8, 9, "(Hit: 0, Dmg: 0, Wgt: 35, Max: 90, op drs: 5, bb/lg: 1%)"),
    equalToEither(10, 11, "(Hit: 0, Dmg: 0, Wgt: 40, Max: 115, op drs: 6, bb/lg: 2%)"),
    equalToEither(12, 13, "(Hit: 0, Dmg: 0, Wgt: 45, Max: 140, op drs: 7, bb/lg: 4%)"),
    equalToEither(14, 15, "(Hit: 0, Dmg: 0, Wgt: 55, Max: 170, op drs: 8, bb/lg: 7%)"),
    equalTo(16, "(Hit: 0, Dmg: +1, Wgt: 70, Max: 195, op drs: 9, bb/lg: 10%)"),
    equalTo(17, "(Hit: +1, Dmg: +1, Wgt: 85, Max: 220, op drs: 10, bb/lg: 13%)"),
    equalTo(18, "(Hit: +1, Dmg: +2, Wgt: 110, Max: 255, op drs: 11, bb/lg: 16%)"),
};

// Covers 3 to 19. The one range row takes 7 to 14, because its bounds 6 and 15 are excluded and
// have rows of their own; widening it would give those scores two lines.
constexpr CommentaryRow kDexterity[] = {
    equalTo(3, "(rctn adj: -3, missile adj: -3, def adj: +4)"),
    equalTo(4, "(rctn adj: -2, missile adj: -2, def adj: +3)"),
    equalTo(5, "(rctn adj: -1, missile adj: -1, def adj: +2)"),
    equalTo(6, "(rctn adj: 0, missile adj: 0, def adj: +1)"),
    between(6, 15, "(rctn adj: 0, missile adj: 0, def adj: 0)"),
    equalTo(15, "(rctn adj: 0, missile adj: 0, def adj: -1)"),
    equalTo(16, "(rctn adj: +1, missile adj: +1, def adj: -2)"),
    equalTo(17, "(rctn adj: +2, missile adj: +2, def adj: -3)"),
    equalTo(18, "(rctn adj: +2, missile adj: +2, def adj: -4)"),
    equalTo(19, "(rctn adj: +3, missile adj: +3, def adj: -4)"),
};

// One row for each whole score from 2 to 19, with no ranges, so a fractional score or one outside
// these limits gets no commentary.
constexpr CommentaryRow kConstitution[] = {
    equalTo(2, "(HP: -2, sys shk: 30%, res sur: 35%, pois: -1, regen: nil)"),
    equalTo(3, "(HP: -2, sys shk: 35%, res sur: 40%, pois: 0, regen: nil)"),
    equalTo(4, "(HP: -1, sys shk: 40%, res sur: 45%, pois: 0, regen: nil)"),
    equalTo(5, "(HP: -1, sys shk: 45%, res sur: 50%, pois: 0, regen: nil)"),
    equalTo(6, "(HP: -1, sys shk: 50%, res sur: 55%, pois: 0, regen: nil)"),
    equalTo(7, "(HP: 0, sys shk: 55%, res sur: 60%, pois: 0, regen: nil)"),
    equalTo(8, "(HP: 0, sys shk: 60%, res sur: 65%, pois: 0, regen: nil)"),
    equalTo(9, "(HP: 0, sys shk: 65%, res sur: 70%, pois: 0, regen: nil)"),
    equalTo(10, "(HP: 0, sys shk: 70%, res sur: 75%, pois: 0, regen: nil)"),
    equalTo(11, "(HP: 0, sys shk: 75%, res sur: 80%, pois: 0, regen: nil)"),
    equalTo(12, "(HP: 0, sys shk: 80%, res sur: 85%, pois: 0, regen: nil)"),
    equalTo(13, "(HP: 0, sys shk: 85%, res sur: 90%, pois: 0, regen: nil)"),
    equalTo(14, "(HP: 0, sys shk: 88%, res sur: 92%, pois: 0, regen: nil)"),
    equalTo(15, "(HP: +1, sys shk: 90%, res sur: 94%, pois: 0, regen: nil)"),
    equalTo(16, "(HP: +2, sys shk: 95%, res sur: 96%, pois: 0, regen: nil)"),
    equalTo(17, "(HP: +2(+3), sys shk: 97%, res sur: 98%, pois: 0, regen: nil)"),
    equalTo(18, "(HP: +2(+4), sys shk: 99%, res sur: 98%, pois: 0, regen: nil)"),
    equalTo(19, "(HP: +2(+5), sys shk: 99%, res sur: 100%, pois: +1, regen: nil)"),
};

// The range row takes 1 to 8, since 0 and 9 are excluded; 9 has the next row and 0 has none. The
// single rows then run up to 19.
constexpr CommentaryRow kIntelligence[] = {
    between(0, 9, "(#lang: 1, spl lvl: -, learn: -, spl/lvl: -, immun: -)"),
    equalTo(9, "(#lang: 2, spl lvl: 4, learn: 35%, spl/lvl: 6, immun: -)"),
    equalTo(10, "(#lang: 2, spl lvl: 5, learn: 40%, spl/lvl: 7, immun: -)"),
    equalTo(11, "(#lang: 2, spl lvl: 5, learn: 45%, spl/lvl: 7, immun: -)"),
    equalTo(12, "(#lang: 3, spl lvl: 6, learn: 50%, spl/lvl: 7, immun: -)"),
    equalTo(13, "(#lang: 3, spl lvl: 6, learn: 55%, spl/lvl: 9, immun: -)"),
    equalTo(14, "(#lang: 4, spl lvl: 7, learn: 60%, spl/lvl: 9, immun: -)"),
    equalTo(15, "(#lang: 4, spl lvl: 7, learn: 65%, spl/lvl: 11, immun: -)"),
    equalTo(16, "(#lang: 5, spl lvl: 8, learn: 70%, spl/lvl: 11, immun: -)"),
    equalTo(17, "(#lang: 6, spl lvl: 8, learn: 75%, spl/lvl: 14, immun: -)"),
    equalTo(18, "(#lang: 7, spl lvl: 9, learn: 85%, spl/lvl: 18, immun: -)"),
    equalTo(19, "(#lang: 8, spl lvl: 9, learn: 95%, spl/lvl: All, immun: 1)"),
};

// One row for each whole score from 2 to 18; unlike the intelligence table, this one has no row
// for 19.
constexpr CommentaryRow kWisdom[] = {
    equalTo(2, "(def adj: -4, bonus: -, fail: 60%, immun: -)"),
    equalTo(3, "(def adj: -3, bonus: -, fail: 50%, immun: -)"),
    equalTo(4, "(def adj: -2, bonus: -, fail: 45%, immun: -)"),
    equalTo(5, "(def adj: -1, bonus: -, fail: 40%, immun: -)"),
    equalTo(6, "(def adj: -1, bonus: -, fail: 35%, immun: -)"),
    equalTo(7, "(def adj: -1, bonus: -, fail: 30%, immun: -)"),
    equalTo(8, "(def adj: 0, bonus: -, fail: 25%, immun: -)"),
    equalTo(9, "(def adj: 0, bonus: 0, fail: 20%, immun: -)"),
    equalTo(10, "(def adj: 0, bonus: 0, fail: 15%, immun: -)"),
    equalTo(11, "(def adj: 0, bonus: 0, fail: 10%, immun: -)"),
    equalTo(12, "(def adj: 0, bonus: 0, fail: 5%, immun: -)"),
    equalTo(13, "(def adj: 0, bonus: (1), fail: 0%, immun: -)"),
    equalTo(14, "(def adj: 0, bonus: (1,1), fail: 0%, immun: -)"),
    equalTo(15, "(def adj: +1, bonus: (1,1,2), fail: 0%, immun: -)"),
    equalTo(16, "(def adj: +2, bonus: (1,1,2,2), fail: 0%, immun: -)"),
    equalTo(17, "(def adj: +3, bonus: (1,1,2,2,3), fail: 0%, immun: -)"),
    equalTo(18, "(def adj: +4, bonus: (1,1,2,2,3,4), fail: 0%, immun: -)"),
};

// Also runs from 2 to 18, one row a score, even where neighbours such as 9, 10 and 11 share the
// same text.
constexpr CommentaryRow kCharisma[] = {
    equalTo(2, "(max henchmen: 1, loyalty base: -7, rctn adj: -6)"),
    equalTo(3, "(max henchmen: 1, loyalty base: -6, rctn adj: -5)"),
    equalTo(4, "(max henchmen: 1, loyalty base: -5, rctn adj: -4)"),
    equalTo(5, "(max henchmen: 2, loyalty base: -4, rctn adj: -3)"),
    equalTo(6, "(max henchmen: 2, loyalty base: -3, rctn adj: -2)"),
    equalTo(7, "(max henchmen: 3, loyalty base: -2, rctn adj: -1)"),
    equalTo(8, "(max henchmen: 3, loyalty base: -1, rctn adj: 0)"),
    equalTo(9, "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"),
    equalTo(10, "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"),
    equalTo(11, "(max henchmen: 4, loyalty base: 0, rctn adj: 0)"),
    equalTo(12, "(max henchmen: 5, loyalty base: 0, rctn adj: 0)"),
    equalTo(13, "(max henchmen: 5, loyalty base: 0, rctn adj: +1)"),
    equalTo(14, "(max henchmen: 6, loyalty base: +1, rctn adj: +2)"),
    equalTo(15, "(max henchmen: 7, loyalty base: +3, rctn adj: +3)"),
    equalTo(16, "(max henchmen: 8, loyalty base: +4, rctn adj: +5)"),
    equalTo(17, "(max henchmen: 10, loyalty base: +6, rctn adj: +6)"),
    equalTo(18, "(max henchmen: 15, loyalty base: +8, rctn adj: +7)"),
};
// clang-format on

}  // namespace

// The spans only point at the arrays above, which have static storage, so they stay valid for the
// whole run and can be copied freely. A namespace-scope const would normally be private to its
// source file; the extern declarations in the included header are what make these visible to
// others.
const CommentaryTable exceptionalStrengthCommentary = kExceptionalStrength;
const CommentaryTable strengthCommentary = kStrength;
const CommentaryTable dexterityCommentary = kDexterity;
const CommentaryTable constitutionCommentary = kConstitution;
const CommentaryTable intelligenceCommentary = kIntelligence;
const CommentaryTable wisdomCommentary = kWisdom;
const CommentaryTable charismaCommentary = kCharisma;

// Exact float comparison is enough because the bounds are small whole numbers, which a float holds
// without rounding.
bool CommentaryRow::passes(float value) const {
  switch (test) {
    case Test::kEqual:
      return value == first;
    case Test::kEqualEither:
      return value == first || value == second;
    // Strict on both sides: with bounds 90 and 100, the value 91 passes, while 90 and 100 fail.
    case Test::kBetween:
      return value > first && value < second;
  }
  // Reached only if the test holds none of the enumerators; such a row never matches.
  return false;
}

void writeCommentary(OutputChannel& channel, CommentaryTable table,
                     float value) {
  // The loop does not stop at the first match, so overlapping rows would each add a line. For a
  // dexterity of 15 the range row fails at its upper bound and only the equality row writes.
  for (const CommentaryRow& row : table) {
    if (row.passes(value)) {
      channel.writeText(row.text);
      channel.endLine();
    }
  }
}

}  // namespace vornek
