/*
 * Prints the race menu and the class menu that belongs to a race, all from constant tables. The
 * race table holds finished rows, while a class table holds pairs of entries that are joined into
 * one row when written. Class menus are tied to the race codes by position alone. The numbers in
 * the entries are plain text, so renumbering a race or class means editing them by hand.
 */
#include "dialogue/menus.h"

#include <array>
#include <span>
#include <string>

#include "character/character.h"

namespace vornek {

namespace {

// clang-format off
constexpr auto kRaceMenu = std::to_array<std::string_view>({
    "1 - Half-elf",
    "2 - Halfling",
    "3 - Dwarf",
    "4 - Elf",
    "5 - Gnome",
    "6 - Human",
});
// A change of kRaceCount without a matching row here stops the build.
static_assert(kRaceMenu.size() == kRaceCount);
// clang-format on

// A class menu line: the left entry, and a right entry starting in column
// 32 where there is one. The entries are the menus' own texts.
struct MenuLine {
  std::string_view left;
  // Empty when the row has a single entry; the row then ends after the left text, without padding.
  std::string_view right;
};

// A right entry starts in column 32, after a left column of this width.
constexpr std::size_t kLeftColumnWidth = 31;

// clang-format off
constexpr MenuLine kHalfElfMenu[] = {
    {"1 - Fighter",       "18 - Fighter/Cleric"},
    {"2 - Ranger",        "19 - Fighter/Druid"},
    {"4 - Mage",          "20 - Fighter/Thief"},
    {"5 - Cleric",        "22 - Fighter/Mage/Cleric"},
    {"6 - Druid",         "23 - Fighter/Mage/Thief"},
    {"7 - Thief",         "24 - Fighter/Mage/Druid"},
    {"8 - Bard",          "25 - Ranger/Cleric"},
    {"10 - Conjurer",     "26 - Mage/Cleric"},
    {"11 -Diviner",       "27 - Mage/Thief"},
    {"12 - Enchanter",    "28 - Mage/Druid"},
    {"16 - Transmuter",   "32 - Wild Mage"},
    {"17 - Fighter/Mage", ""},
};

constexpr MenuLine kHalflingMenu[] = {
    {"1 - Fighter",        ""},
    {"5 - Cleric",         ""},
    {"7 - Thief",          ""},
    {"20 - Fighter/Thief", ""},
};

constexpr MenuLine kDwarfMenu[] = {
    {"1 - Fighter",         ""},
    {"5 - Cleric",          ""},
    {"7 - Thief",           ""},
    {"18 - Fighter/Cleric", ""},
    {"20 - Fighter/Thief",  ""},
};

constexpr MenuLine kElfMenu[] = {
    {"1 - Fighter",             ""},
    {"2 - Ranger",              ""},
    {"4 - Mage",                ""},
    {"5 - Cleric",              ""},
    {"7 - Thief",               ""},
    {"11 - Diviner",            ""},
    {"12 - Enchanter",          ""},
    {"17 - Fighter/Mage",       ""},
    {"20 - Fighter/Thief",      ""},
    {"23 - Fighter/Mage/Thief", ""},
    {"27 - Mage/Thief",         ""},
    {"32 - Wild Mage",          ""},
};

constexpr MenuLine kGnomeMenu[] = {
    {"1 - Fighter",               ""},
    {"5 - Cleric",                ""},
    {"7 - Thief",                 ""},
    {"13 - Illusionist",          ""},
    {"18 - Fighter/Cleric",       ""},
    {"20 - Fighter/Thief",        ""},
    {"21 - Fighter/Illusionist'", ""},
    {"29 - Cleric/Thief",         ""},
    {"30 - Cleric/Illusionist",   ""},
    {"31 - Thief/Illusionist",    ""},
};

constexpr MenuLine kHumanMenu[] = {
    {"1 - Fighter",   "12 - Enchanter"},
    {"2 - Ranger",    "13 - Illusionist"},
    {"3 - Paladin",   "14 - Invoker"},
    {"4 - Mage",      "15 - Necromancer"},
    {"5 - Cleric",    "16 - Transmuter"},
    {"6 - Druid",     "32 - Wild Mage"},
    {"7 - Thief",     "33 - Air Elementalist"},
    {"8 - Bard",      "34 - Earth Elementalist"},
    {"9 - Abjurer",   "35 - Fire Elementalist"},
    {"10 - Conjurer", "36 - Water Elementalist"},
    {"11 - Diviner",  ""},
};

// clang-format on

// One class menu per race, in the order of the race codes.
constexpr auto kClassMenus = std::to_array<std::span<const MenuLine>>({
    kHalfElfMenu,
    kHalflingMenu,
    kDwarfMenu,
    kElfMenu,
    kGnomeMenu,
    kHumanMenu,
});
// The check covers the count only: two menus in swapped places would still build and show the
// wrong list for both races.
static_assert(kClassMenus.size() == kRaceCount);

}  // namespace

void writeRaceMenu(OutputChannel& screen) {
  screen.writeText("Races:");
  screen.endLine();
  for (std::string_view line : kRaceMenu) {
    screen.writeText(line);
    screen.endLine();
  }
}

void writeClassMenu(OutputChannel& screen, int menu) {
  // A number outside the table, such as 0 or 7, writes nothing and never reaches the index below.
  if (menu < 1 || menu > static_cast<int>(kClassMenus.size())) return;
  // Menu numbers start at 1 and the table at 0, so menu 3 takes element 2, the dwarf menu.
  for (const MenuLine& line : kClassMenus[static_cast<std::size_t>(menu - 1)]) {
    std::string text(line.left);
    if (!line.right.empty()) {
      // Pads the left entry to 31 characters: "1 - Fighter" has 11, so 20 blanks follow and the
      // right entry starts in column 32. A longer left entry would be cut here, so paired ones
      // must stay within that width.
      text.resize(kLeftColumnWidth, ' ');
      text += line.right;
    }
    screen.writeText(text);
    screen.endLine();
  }
}

}  // namespace vornek
