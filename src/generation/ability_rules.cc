#include "generation/ability_rules.h"

#include <array>

namespace vornek {

namespace {

// clang-format off

// Racial adjustments, one row per race code, a column per ability in
// generation order. A race value with a fraction gets none.
constexpr auto kRacialAdjustments = std::to_array<std::array<float, kAbilityCount>>({
    //  Str  Dex  Con  Int  Wis  Cha
    {{   0,   0,   0,   0,   0,   0 }},  // 1 Half-elf
    {{  -1,  +1,   0,   0,   0,   0 }},  // 2 Halfling
    {{   0,   0,  +1,   0,   0,  -1 }},  // 3 Dwarf
    {{   0,  +1,  -1,   0,   0,   0 }},  // 4 Elf
    {{   0,   0,   0,  +1,  -1,   0 }},  // 5 Gnome
    {{   0,   0,   0,   0,   0,   0 }},  // 6 Human
});
static_assert(kRacialAdjustments.size() == kRaceCount);

// Strength. The bonuses go by the class rounded, halves to even.
constexpr ClassBonus kStrengthBonuses[] = {
    {roundedClasses({1}),                                   +4},
    {roundedClasses({2}),                                   -1},
};
constexpr ClassMinimum kStrengthMinimums[] = {
    {classes({1, 17, 18, 19, 20, 21, 22, 23, 24}),           9},
    {classes({2}),                                          12},
    {classes({3, 25}),                                      13},
};

// Dexterity.
constexpr ClassBonus kDexterityBonuses[] = {
    {classes({7, 8}),                                       +4},
};
constexpr ClassMinimum kDexterityMinimums[] = {
    {classes({2}),                                          13},
    {classes({7, 20, 23, 24, 27, 29}),                       9},
    {classes({8}),                                          12},
    {classes({13, 30, 31}),                                 16},
    {classes({16}),                                         16},
};

// Constitution. The bonus goes by the class rounded, halves to even.
constexpr ClassBonus kConstitutionBonuses[] = {
    {roundedClasses({1, 2, 3}),                             +3},
};
constexpr ClassMinimum kConstitutionMinimums[] = {
    {classes({3}),                                           9},
    {classes({2}),                                          14},
    {classes({10}),                                         15},
    {classes({14}),                                         16},
};

// Intelligence. The bonus and the minimum of 9 take every class value
// strictly between 8 and 17, not only the codes 9 to 16.
constexpr ClassBonus kIntelligenceBonuses[] = {
    {orBetween(classes({4}), 8, 17),                        +4},
};
constexpr ClassMinimum kIntelligenceMinimums[] = {
    {orBetween(classes({4, 17, 21, 22, 23, 26, 27, 28,
                        30, 31, 33, 34, 35, 36}), 8, 17),    9},
    {classes({32}),                                         16},
    {classes({8}),                                          13},
};

// Wisdom.
constexpr ClassBonus kWisdomBonuses[] = {
    {classes({5, 6}),                                       +4},
};
constexpr ClassMinimum kWisdomMinimums[] = {
    {classes({5, 18, 22, 25, 26, 29, 30}),                   9},
    {classes({6, 19, 24, 28}),                              12},
    {classes({3}),                                          13},
    {classes({2, 25}),                                      14},
    {classes({9}),                                          15},
    {classes({11, 15}),                                     16},
};

// Charisma has no class bonus.
constexpr ClassMinimum kCharismaMinimums[] = {
    {classes({3}),                                          17},
    {classes({6, 8}),                                       15},
    {classes({12}),                                         16},
};

constexpr AbilityRule kRules[] = {
    {Ability::kStrength,     kStrengthBonuses,     kStrengthMinimums},
    {Ability::kDexterity,    kDexterityBonuses,    kDexterityMinimums},
    {Ability::kConstitution, kConstitutionBonuses, kConstitutionMinimums},
    {Ability::kIntelligence, kIntelligenceBonuses, kIntelligenceMinimums},
    {Ability::kWisdom,       kWisdomBonuses,       kWisdomMinimums},
    {Ability::kCharisma,     {},                   kCharismaMinimums},
};

// clang-format on

}  // namespace

float AbilityRule::classBonus(ClassId characterClass) const {
  for (const ClassBonus& row : classBonuses) {
    if (row.classes.matches(characterClass)) return row.bonus;
  }
  return 0.0f;
}

float AbilityRule::racialAdjustment(RaceId race) const {
  for (std::size_t code = 1; code <= kRacialAdjustments.size(); ++code) {
    if (race == static_cast<float>(code)) {
      return kRacialAdjustments[code - 1][static_cast<std::size_t>(ability)];
    }
  }
  return 0.0f;
}

float AbilityRule::upperLimit(RaceId race) const {
  return 18.0f + racialAdjustment(race);
}

const AbilityRule& abilityRule(Ability ability) {
  return kRules[static_cast<std::size_t>(ability)];
}

}  // namespace vornek
