/*
 * Checks the names of races and classes looked up by a code held in a float, and that values
 * between or outside the codes have none.
 */
#include "character/names.h"

#include <gtest/gtest.h>

#include <string_view>

namespace vornek {
namespace {

TEST(Names, EveryRaceByCode) {
  constexpr std::string_view kRaces[] = {
      "Half-elf", "Halfling", "Dwarf", "Elf", "Gnome", "Human",
  };
  // Codes start at 1 and the array at 0, so code 3 is kRaces[2], "Dwarf". value() throws when
  // there is no name, which fails the test.
  for (int code = 1; code <= 6; ++code) {
    EXPECT_EQ(kRaces[code - 1], raceName(static_cast<float>(code)).value())
        << code;
  }
}

TEST(Names, EveryClassByCode) {
  constexpr std::string_view kClasses[] = {
      "Fighter",
      "Ranger",
      "Paladin",
      "Mage",
      "Cleric",
      "Druid",
      "Thief",
      "Bard",
      "Abjurer",
      "Conjurer",
      "Diviner",
      "Enchanter",
      "Illusionist",
      "Invoker",
      "Necromancer",
      "Transmuter",
      "Fighter/Mage",
      "Fighter/Cleric",
      "Fighter/Druid",
      "Fighter/Thief",
      "Fighter/Illusionist",
      "Fighter/Mage/Cleric",
      "Fighter/Mage/Thief",
      "Fighter/Mage/Druid",
      "Ranger/Cleric",
      "Mage/Cleric",
      "Mage/Thief",
      "Mage/Druid",
      "Cleric/Thief",
      "Cleric/Illusionist",
      "Thief/Illusionist",
      "Wild Mage",
      "Air Elementalist",
      "Earth Elementalist",
      "Fire Elementalist",
      "Water Elementalist",
  };
  for (int code = 1; code <= 36; ++code) {
    EXPECT_EQ(kClasses[code - 1], className(static_cast<float>(code)).value())
        << code;
  }
}

TEST(Names, OnlyAnExactCodeHasAName) {
  // 1.0000001f and 5.9999995f are the floats next to 1 and 6, so a lookup that rounds or allows a
  // tolerance would fail here.
  for (float value : {0.0f, 2.5f, 7.0f, -1.0f, 1.0000001f, 5.9999995f}) {
    EXPECT_FALSE(raceName(value)) << value;
  }
  // 35.999996f is likewise the float just below 36, the last class code.
  for (float value : {0.0f, 2.5f, 37.0f, 17.5f, 35.999996f}) {
    EXPECT_FALSE(className(value)) << value;
  }
}

}  // namespace
}  // namespace vornek
