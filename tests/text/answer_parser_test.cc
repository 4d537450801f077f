/*
 * Checks how typed answers are read as numbers and as text, one table of inputs for each. The
 * loops compare the verdict for every row, but the value or text only where the answer is
 * accepted.
 */
#include "text/answer_parser.h"

#include <gtest/gtest.h>

namespace vornek {
namespace {

constexpr AnswerVerdict kOk = AnswerVerdict::kAccepted;
constexpr AnswerVerdict kRedo = AnswerVerdict::kRefused;
constexpr AnswerVerdict kOverflow = AnswerVerdict::kOverflow;

struct NumberCase {
  const char* typed;
  AnswerVerdict verdict;
  // Not compared unless `verdict` is `kOk`; the 0 of the other rows is a filler.
  float value;
};

TEST(NumberAnswer, Syntax) {
  // Blanks inside a number do not count: "1 2" is 12. 16777217 is 2^24 + 1, which a float cannot
  // hold, so it becomes 16777216. Too small a number is accepted as 0, too large a one overflows.
  // The 39-digit number lies exactly halfway between the largest float and 2^128, and rounding to
  // even takes it out of range.
  const NumberCase cases[] = {
      {"", kOk, 0},
      {"   ", kOk, 0},
      {"5", kOk, 5},
      {" 6 ", kOk, 6},
      {"1 2", kOk, 12},
      {"-3", kOk, -3},
      {"+4", kOk, 4},
      {"- 3", kOk, -3},
      {"2.5", kOk, 2.5f},
      {".5", kOk, 0.5f},
      {"5.", kOk, 5},
      {"1E3", kOk, 1000},
      {"1e3", kOk, 1000},
      {"1D3", kOk, 1000},
      {"1d-2", kOk, 0.01f},
      {"2.5E+1", kOk, 25},
      {"1 E 2", kOk, 100},
      {"&H1F", kOk, 31},
      {"&hff", kOk, 255},
      {"&O17", kOk, 15},
      {"&o777", kOk, 511},
      {"& H 10", kOk, 16},
      {"0.1", kOk, 0.1f},
      {"16777217", kOk, 16777216},  // nearest float
      {"1E-50", kOk, 0},
      {"abc", kRedo, 0},
      {"5x", kRedo, 0},
      {"1,2", kRedo, 0},
      {"5,", kRedo, 0},
      {",", kRedo, 0},
      {"-", kRedo, 0},
      {".", kRedo, 0},
      {"1E", kRedo, 0},
      {"1.2.3", kRedo, 0},
      {"--1", kRedo, 0},
      {"&H", kRedo, 0},
      {"&HG", kRedo, 0},
      {"&O8", kRedo, 0},
      {"&X1", kRedo, 0},
      {"&17", kRedo, 0},
      {"inf", kRedo, 0},
      {"nan", kRedo, 0},
      {"0x10", kRedo, 0},
      {"\"5\"", kRedo, 0},
      {"1E39", kOverflow, 0},
      {"-1E39", kOverflow, 0},
      {"340282356779733661637539395458142568448", kOverflow, 0},
      {"3.4028234E38", kOk, 3.4028234e38f},
      {"&H1000000000000000000000000000000000", kOverflow, 0},
  };
  for (const NumberCase& c : cases) {
    const NumberAnswer answer = parseNumberAnswer(c.typed);
    EXPECT_EQ(c.verdict, answer.verdict) << '"' << c.typed << '"';
    if (c.verdict == kOk) {
      // Compared without a tolerance, so a result that is one float off fails.
      EXPECT_EQ(c.value, answer.value) << c.typed;
    }
  }
}

struct TextCase {
  const char* typed;
  AnswerVerdict verdict;
  const char* text;
};

TEST(TextAnswer, Syntax) {
  // Quotes keep blanks and commas, and the closing one may be missing. Without them outer blanks
  // are dropped and a comma refuses the answer; a quote after the first character is ordinary
  // text.
  const TextCase cases[] = {
      {"", kOk, ""},
      {"y", kOk, "y"},
      {"  Y  ", kOk, "Y"},
      {"yes please", kOk, "yes please"},
      {"\" y \"", kOk, " y "},
      {"\"a,b\"", kOk, "a,b"},
      {"  \"quoted\"  ", kOk, "quoted"},
      {"\"open", kOk, "open"},
      {"a\"b", kOk, "a\"b"},
      {"y,n", kRedo, ""},
      {"y,", kRedo, ""},
      {",", kRedo, ""},
      {"\"y\"x", kRedo, ""},
      {"\"y\",", kRedo, ""},
  };
  for (const TextCase& c : cases) {
    const TextAnswer answer = parseTextAnswer(c.typed);
    EXPECT_EQ(c.verdict, answer.verdict) << '"' << c.typed << '"';
    if (c.verdict == kOk) {
      EXPECT_EQ(c.text, answer.text) << c.typed;
    }
  }
}

}  // namespace
}  // namespace vornek
