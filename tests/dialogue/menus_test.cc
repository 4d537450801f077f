/*
 * Writes the race and class menus to a fake screen and compares them with the expected rows,
 * character for character. Uneven spacing and odd punctuation are part of the expected text, so
 * tidying a menu line makes a test fail. A further test searches the raw bytes of the class menus
 * for blanks before line ends.
 */
#include "dialogue/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace vornek {
namespace {

using Rows = std::vector<std::string>;

// Each call gets a platform of its own, so the rows of one menu cannot mix with those of another.
Rows menuRows(int menu) {
  testing::FakePlatform fake;
  testing::withConsole(fake,
                       [&](Console& c) { writeClassMenu(c.screen(), menu); });
  return fake.rows();
}

TEST(Menus, RaceMenu) {
  testing::FakePlatform fake;
  testing::withConsole(fake, [](Console& c) { writeRaceMenu(c.screen()); });
  EXPECT_EQ((Rows{"Races:", "1 - Half-elf", "2 - Halfling", "3 - Dwarf",
                  "4 - Elf", "5 - Gnome", "6 - Human"}),
            fake.rows());
}

TEST(Menus, ClassMenusAreWrittenAsTheyStand) {
  // The right column starts 31 characters in, whatever the width of the left entry. The last row
  // has no right entry and ends after its name.
  const Rows halfElf = {
      "1 - Fighter                    18 - Fighter/Cleric",
      "2 - Ranger                     19 - Fighter/Druid",
      "4 - Mage                       20 - Fighter/Thief",
      "5 - Cleric                     22 - Fighter/Mage/Cleric",
      "6 - Druid                      23 - Fighter/Mage/Thief",
      "7 - Thief                      24 - Fighter/Mage/Druid",
      "8 - Bard                       25 - Ranger/Cleric",
      "10 - Conjurer                  26 - Mage/Cleric",
      "11 -Diviner                    27 - Mage/Thief",
      "12 - Enchanter                 28 - Mage/Druid",
      "16 - Transmuter                32 - Wild Mage",
      "17 - Fighter/Mage",
  };
  const Rows halfling = {"1 - Fighter", "5 - Cleric", "7 - Thief",
                         "20 - Fighter/Thief"};
  const Rows dwarf = {"1 - Fighter", "5 - Cleric", "7 - Thief",
                      "18 - Fighter/Cleric", "20 - Fighter/Thief"};
  // Two strings share a source line here, but each is a row of its own, twelve in all.
  const Rows elf = {"1 - Fighter",        "2 - Ranger",
                    "4 - Mage",           "5 - Cleric",
                    "7 - Thief",          "11 - Diviner",
                    "12 - Enchanter",     "17 - Fighter/Mage",
                    "20 - Fighter/Thief", "23 - Fighter/Mage/Thief",
                    "27 - Mage/Thief",    "32 - Wild Mage"};
  const Rows gnome = {"1 - Fighter",
                      "5 - Cleric",
                      "7 - Thief",
                      "13 - Illusionist",
                      "18 - Fighter/Cleric",
                      "20 - Fighter/Thief",
                      "21 - Fighter/Illusionist'",
                      "29 - Cleric/Thief",
                      "30 - Cleric/Illusionist",
                      "31 - Thief/Illusionist"};
  const Rows human = {
      "1 - Fighter                    12 - Enchanter",
      "2 - Ranger                     13 - Illusionist",
      "3 - Paladin                    14 - Invoker",
      "4 - Mage                       15 - Necromancer",
      "5 - Cleric                     16 - Transmuter",
      "6 - Druid                      32 - Wild Mage",
      "7 - Thief                      33 - Air Elementalist",
      "8 - Bard                       34 - Earth Elementalist",
      "9 - Abjurer                    35 - Fire Elementalist",
      "10 - Conjurer                  36 - Water Elementalist",
      "11 - Diviner",
  };
  // The menu numbers follow the numbering of the race menu, from 1 for Half-elf to 6 for Human.
  EXPECT_EQ(halfElf, menuRows(1));
  EXPECT_EQ(halfling, menuRows(2));
  EXPECT_EQ(dwarf, menuRows(3));
  EXPECT_EQ(elf, menuRows(4));
  EXPECT_EQ(gnome, menuRows(5));
  EXPECT_EQ(human, menuRows(6));
  // Pins the missing blank after the dash: 11 characters and 20 blanks still bring the right entry
  // to position 31.
  EXPECT_EQ("11 -Diviner" + std::string(20, ' ') + "27 - Mage/Thief",
            halfElf[8]);
}

TEST(Menus, MenuLinesHaveNoTrailingBlanks) {
  testing::FakePlatform fake;
  testing::withConsole(fake, [](Console& c) {
    for (int menu = 1; menu <= 6; ++menu) writeClassMenu(c.screen(), menu);
  });
  // One search covers all six class menus, since they were written one after another to the same
  // screen.
  const std::string bytes = fake.screenBytes();
  EXPECT_EQ(std::string::npos, bytes.find(" \n"));
}

}  // namespace
}  // namespace vornek
