#ifndef VORNEK_GENERATION_ABILITY_RULES_H_
#define VORNEK_GENERATION_ABILITY_RULES_H_

#include <array>
#include <span>

#include "generation/class_match.h"

namespace vornek {

/// The six abilities in the order they are generated.
enum class Ability {
  kStrength,
  kDexterity,
  kConstitution,
  kIntelligence,
  kWisdom,
  kCharisma,
};

/// A bonus added to the roll for the classes of a set.
struct ClassBonus {
  ClassMatch classes;  ///< the classes that get it
  float bonus = 0.0f;  ///< added to the roll's sum
};

/// The lowest score accepted for the classes of a set.
struct ClassMinimum {
  ClassMatch classes;    ///< the classes it applies to
  float minimum = 0.0f;  ///< the lowest score accepted
};

/// In which order a rule tests a score.
enum class TestOrder {
  kMinimumsFirst,  ///< each class minimum, then the upper limit
  kLimitFirst,     ///< the upper limit, then each class minimum
};

/// The constant rule of one ability.
struct AbilityRule {
  std::span<const ClassBonus> classBonuses;     ///< 0 for classes not listed
  std::array<float, 6> racialAdjustments{};     ///< by race code 1 to 6
  std::span<const ClassMinimum> classMinimums;  ///< every one that applies
  TestOrder order = TestOrder::kMinimumsFirst;  ///< order of the tests

  /// The class bonus for a class value.
  float classBonus(float characterClass) const;
  /// The racial adjustment for a race value (0 for a fraction).
  float racialAdjustment(float race) const;
  /// The highest score accepted: 18 plus the racial adjustment.
  float upperLimit(float race) const;
};

/// The rule of an ability.
const AbilityRule& abilityRule(Ability ability);

}  // namespace vornek

#endif  // VORNEK_GENERATION_ABILITY_RULES_H_
