/*
 * Turns numeric race and class codes into display names by position in two constant tables, where
 * code 1 is the first entry. Both lookups share one template that compares the typed float with
 * each whole code, so a fraction or an out-of-range value yields no name instead of a neighbour's.
 * The returned views point at string literals and stay valid for the whole run.
 */
#include "character/names.h"

#include <array>

namespace vornek {

namespace {

// clang-format off
constexpr auto kRaceNames = std::to_array<std::string_view>({
    "Half-elf",  //  1
    "Halfling",  //  2
    "Dwarf",     //  3
    "Elf",       //  4
    "Gnome",     //  5
    "Human",     //  6
});
// The array size comes from the list itself, so adding or dropping a name without changing the
// count stops the build. A swapped order would go unnoticed.
static_assert(kRaceNames.size() == kRaceCount);

constexpr auto kClassNames = std::to_array<std::string_view>({
    "Fighter",              //  1
    "Ranger",               //  2
    "Paladin",              //  3
    "Mage",                 //  4
    "Cleric",               //  5
    "Druid",                //  6
    "Thief",                //  7
    "Bard",                 //  8
    "Abjurer",              //  9
    "Conjurer",             // 10
    "Diviner",              // 11
    "Enchanter",            // 12
    "Illusionist",          // 13
    "Invoker",              // 14
    "Necromancer",          // 15
    "Transmuter",           // 16
    "Fighter/Mage",         // 17
    "Fighter/Cleric",       // 18
    "Fighter/Druid",        // 19
    "Fighter/Thief",        // 20
    "Fighter/Illusionist",  // 21
    "Fighter/Mage/Cleric",  // 22
    "Fighter/Mage/Thief",   // 23
    "Fighter/Mage/Druid",   // 24
    "Ranger/Cleric",        // 25
    "Mage/Cleric",          // 26
    "Mage/Thief",           // 27
    "Mage/Druid",           // 28
    "Cleric/Thief",         // 29
    "Cleric/Illusionist",   // 30
    "Thief/Illusionist",    // 31
    "Wild Mage",            // 32
    "Air Elementalist",     // 33
    "Earth Elementalist",   // 34
    "Fire Elementalist",    // 35
    "Water Elementalist",   // 36
});
static_assert(kClassNames.size() == kClassCount);
// clang-format on

// The name of the code that `value` equals exactly, codes 1 to N.
template <std::size_t N>
std::optional<std::string_view> nameOf(
    const std::array<std::string_view, N>& names, float value) {
  // Comparing avoids a cast to an index: 2.5 would truncate to 2 and give Halfling, but here it
  // equals no code. Codes this small are exact as floats, so equality is reliable.
  for (std::size_t code = 1; code <= N; ++code) {
    if (value == static_cast<float>(code)) return names[code - 1];
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> raceName(RaceId race) {
  return nameOf(kRaceNames, race);
}

std::optional<std::string_view> className(ClassId characterClass) {
  return nameOf(kClassNames, characterClass);
}

}  // namespace vornek
