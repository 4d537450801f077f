/*
 * Tests how OutputChannel lays text out in rows of 80 columns and what bytes reach its sink. An
 * item from writeText or writeNumber moves to a new row when the rest of the current one is too
 * short for it, while writeTyped breaks between characters. Width is counted in columns, not
 * bytes, and a row filled exactly is not ended until something follows.
 */
#include "text/output_channel.h"

#include <gtest/gtest.h>

#include <string>

namespace vornek {
namespace {

struct StringSink : ByteSink {
  void put(std::string_view bytes) override { written += bytes; }
  void lineEnded() override { ++lines; }
  std::string written;
  int lines = 0;
};

class ChannelTest : public ::testing::Test {
 protected:
  StringSink sink;
  // Built from sink, so sink must stay declared above it: members are initialised in declaration
  // order.
  OutputChannel channel{sink, ChannelStyle{"\n", "<clear>"}};
};

TEST_F(ChannelTest, ItemsFollowEachOtherWithNothingBetween) {
  channel.writeText("Strength:");
  channel.writeNumber(18);
  channel.writeText("/");
  channel.writeNumber(57);
  channel.endLine();
  channel.endLine();
  // The blanks round 18 and 57 belong to the numbers. The second endLine, on an empty row, still
  // writes a line end.
  EXPECT_EQ("Strength: 18 / 57 \n\n", sink.written);
  EXPECT_EQ(2, sink.lines);
}

TEST_F(ChannelTest, AnItemThatDoesNotFitStartsANewLine) {
  channel.writeText(std::string(75, 'a'));
  channel.writeNumber(123456);  // 8 characters with its blanks
  EXPECT_EQ(std::string(75, 'a') + "\n 123456 ", sink.written);
}

TEST_F(ChannelTest, AnItemThatFillsTheLineExactlyAddsNoEmptyRow) {
  channel.writeText(std::string(76, 'a'));
  // 76 + 4 = 80: the break is held back, so endLine writes one line end and not two.
  channel.writeText("bcde");
  channel.endLine();
  EXPECT_EQ(std::string(76, 'a') + "bcde\n", sink.written);
}

TEST_F(ChannelTest, ALongItemContinuesAfterColumn80) {
  const std::string question =
      "Would you like the character information to be printed on your "
      "printer as well  as on the screen?  (Y/N)";
  ASSERT_EQ(104u, question.size());
  channel.writeText(question);
  channel.endLine();
  EXPECT_EQ(question.substr(0, 80) + "\n" + question.substr(80) + "\n",
            sink.written);
  EXPECT_EQ("as on the screen?  (Y/N)", question.substr(80));
}

TEST_F(ChannelTest, ALongItemAfterOtherTextStartsOnItsOwnRow) {
  channel.writeText("? ");
  // 100 columns fit in no row, yet the 2 already used make the channel end the row first; the item
  // then splits into 80 and 20.
  channel.writeText(std::string(100, 'x'));
  EXPECT_EQ("? \n" + std::string(80, 'x') + "\n" + std::string(20, 'x'),
            sink.written);
}

TEST_F(ChannelTest, TypedCharactersWrapOneByOne) {
  channel.writeText("? ");
  channel.writeTyped(std::string(100, 'x'));
  EXPECT_EQ("? " + std::string(78, 'x') + "\n" + std::string(22, 'x'),
            sink.written);
  EXPECT_EQ(22, channel.column());
}

TEST_F(ChannelTest, ALongRunOfAsciiBreaksAtEveryRow) {
  // The accented letter is two bytes but one column: the rows hold 1 + 79, then 80, then 41 + 1 =
  // 42.
  channel.writeTyped("\xc3\xa9" + std::string(200, 'x') + "\xc3\xa9");
  EXPECT_EQ("\xc3\xa9" + std::string(79, 'x') + "\n" + std::string(80, 'x') +
                "\n" + std::string(41, 'x') + "\xc3\xa9",
            sink.written);
  EXPECT_EQ(42, channel.column());
}

TEST_F(ChannelTest, AWideCharacterTakesTwoColumns) {
  const std::string sun = "\xe6\x97\xa5";
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += sun;
  channel.writeText("? ");
  channel.writeTyped(wide);
  // 2 + 39 * 2 = 80 fills the row, and the fortieth character goes below. substr counts bytes,
  // three to a character.
  EXPECT_EQ("? " + wide.substr(0, 39 * 3) + "\n" + sun, sink.written);
  EXPECT_EQ(2, channel.column());
}

TEST_F(ChannelTest, AWideCharacterThatDoesNotFitStartsTheNextLine) {
  const std::string sun = "\xe6\x97\xa5";
  // One column is left after 79 and the wide character needs two, so that column stays empty.
  channel.writeTyped(std::string(79, 'a') + sun + "\xc3\xa9");
  EXPECT_EQ(std::string(79, 'a') + "\n" + sun + "\xc3\xa9", sink.written);
  EXPECT_EQ(3, channel.column());
}

TEST_F(ChannelTest, AnItemFitsByItsColumns) {
  const std::string sun = "\xe6\x97\xa5";
  channel.writeText(std::string(76, 'a'));
  channel.writeText(sun + sun);   // four columns: it fits
  channel.writeText("\xc3\xa9");  // one more does not
  EXPECT_EQ(std::string(76, 'a') + sun + sun + "\n\xc3\xa9", sink.written);
}

TEST_F(ChannelTest, ClearUsesTheSequenceOrKeepsTheTranscriptPlain) {
  channel.writeText("abc");
  channel.clearScreen();
  EXPECT_EQ("abc<clear>", sink.written);
  EXPECT_EQ(0, channel.column());

  StringSink plainSink;
  OutputChannel plain(plainSink, ChannelStyle{"\n", ""});
  plain.writeText("abc");
  plain.clearScreen();
  // At column 0 there is no row to end, so the second clear writes nothing.
  plain.clearScreen();
  EXPECT_EQ("abc\n", plainSink.written);
}

TEST(PrinterChannel, EndsLinesWithCarriageReturnAndLineFeed) {
  StringSink sink;
  OutputChannel printer(sink, ChannelStyle{"\r\n", ""});
  printer.writeText(std::string(90, 'p'));
  printer.endLine();
  EXPECT_EQ(std::string(80, 'p') + "\r\n" + std::string(10, 'p') + "\r\n",
            sink.written);
  // The break at column 80 is reported to the sink as well as the one from endLine.
  EXPECT_EQ(2, sink.lines);
}

}  // namespace
}  // namespace vornek
