/*
 * Checks the steps from class, level and Constitution to hit points: the exceptional Strength
 * percentile, the Constitution adjustment, the choice of a class group, the hit point roll and the
 * rounding for display. Each roll test scripts the random fraction, fills in the character's class
 * and level, and then reads the result back from the same character. Expected values are compared
 * exactly, and draw counts show that a case without a roll leaves the random source alone. The
 * last tests cover the edges of the 32-bit and float ranges, where a function reports failure
 * instead of giving a number.
 */
#include "generation/hit_points.h"

#include <gtest/gtest.h>

#include <limits>

#include "generation/exceptional_strength.h"
#include "support/scripted_random.h"

namespace vornek {
namespace {

using testing::kLargestBelowOne;
using testing::ScriptedRandom;

// The low classes match only as the exact codes 1, 2 and 3, so 1.4 and 2.5 fail. The upper group
// is an open interval, so 16.1 and 17.5 pass while 16 and 26 themselves do not.
TEST(ExceptionalStrength, ClassesAreOneToThreeAndBetweenSixteenAndTwentySix) {
  for (float c : {1.0f, 2.0f, 3.0f, 17.0f, 21.0f, 25.0f, 17.5f, 16.1f, 25.9f}) {
    EXPECT_TRUE(isExceptionalStrengthClass(c)) << c;
  }
  for (float c : {4.0f, 16.0f, 26.0f, 2.5f, 1.4f, 0.0f, 36.0f}) {
    EXPECT_FALSE(isExceptionalStrengthClass(c)) << c;
  }
}

// The percentile is the whole part of fraction times 99, plus 2, which makes 2 the lowest and 100
// the highest: 0.56 gives 55.44, hence 57. Where Strength or class does not qualify, it stays 0
// and the scripted fraction is not used up.
TEST(ExceptionalStrength, PercentileIsDrawnOnlyForEighteenInSuchAClass) {
  struct Case {
    float strength;
    float characterClass;
    float fraction;
    float percentile;
    int draws;
  };
  const Case cases[] = {
      {18, 1, 0.0f, 2, 1},       {18, 25, kLargestBelowOne, 100, 1},
      {18, 17.5f, 0.56f, 57, 1}, {17, 1, 0.5f, 0, 0},
      {18, 4, 0.5f, 0, 0},       {18, 26, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    ScriptedRandom random;
    random.fractions = {c.fraction};
    Character character;
    character.strength = c.strength;
    character.characterClass = c.characterClass;
    rollExceptionalStrength(random, character);
    EXPECT_EQ(c.percentile, character.strengthPercentile) << c.characterClass;
    EXPECT_EQ(c.draws, random.draws) << c.characterClass;
  }
}

TEST(ConstitutionAdjustment, ByScoreAndClass) {
  struct Case {
    float constitution;
    float characterClass;
    float adjustment;
  };
  // Up to 16 the class makes no difference. At 17 and 18 classes such as 1, 20 and 17.5 get 3 and
  // 4 while the others stay at 2, and at 19 both kinds get 2.
  const Case cases[] = {
      {3, 1, 0},  {14, 1, 0}, {14, 4, 0}, {15, 1, 1},     {15, 4, 1},
      {16, 1, 2}, {16, 4, 2}, {17, 1, 3}, {17, 4, 2},     {18, 20, 4},
      {18, 4, 2}, {19, 1, 2}, {19, 4, 2}, {17, 17.5f, 3}, {18, 2.5f, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.adjustment,
              constitutionHitPointAdjustment(c.constitution, c.characterClass))
        << c.constitution << " class " << c.characterClass;
  }
}

struct HitPointCase {
  float characterClass;
  float level;
  float die;
  float adjustment;
  // The exact value kept in the character, which may have a fraction; the shown value is rounded
  // from it separately.
  float hitPoints;
  std::int32_t shown;
};

// The fraction that gives `die` for a group's scale.
float fractionFor(float characterClass, float die) {
  // Adding 0.5 aims at the middle of the face's interval, so float rounding cannot tip the roll to
  // a neighbouring face. For die 7 at scale 9 this is 5.5 / 9, which the roll turns back into 5.5,
  // whole part 5, plus 2. The class must belong to a group, since the pointer is used unchecked.
  return (die - 2.0f + 0.5f) / hitPointGroup(characterClass)->dieScale;
}

TEST(HitPoints, WorkedValues) {
  // Levels up to the group's cap each count die plus adjustment, and levels beyond it add a flat
  // bonus without the adjustment. Class 1 at level 12 with die 7 and adjustment 3 gives 9 * 10 + 3
  // * 3 = 99. The split also works for fractions: level 9.5 with die 5 gives 45 + 0.5 * 3 = 46.5,
  // shown as 46. Zero and negative levels are simply multiplied, so level -3 gives -15.
  const HitPointCase cases[] = {
      {1, 5, 7, 3, 50, 50},      {1, 12, 7, 3, 99, 99},
      {4, 11, 3, 0, 31, 31},     {27, 11, 4, 1, 51.5f, 52},
      {27, 13, 4, 1, 54.5f, 54}, {20, 10, 5, 2, 65.5f, 66},
      {1, 9, 5, 1, 54, 54},      {1, 10, 5, 1, 57, 57},
      {4, 10, 3, 1, 40, 40},     {4, 11, 3, 1, 41, 41},
      {1, 12, 10, 4, 135, 135},  {32, 12, 4, 2, 62, 62},
      {36, 12, 2, 0, 22, 22},    {1, 9.5f, 5, 0, 46.5f, 46},
      {1, 0, 5, 0, 0, 0},        {1, -3, 5, 0, -15, -15},
      {5, 9, 6, 0, 54, 54},      {5, 10, 6, 0, 56, 56},
      {7, 10, 6, 0, 60, 60},     {7, 11, 6, 0, 62, 62},
      {23, 11, 7, 0, 72, 72},    {17, 10, 7, 0, 65, 65},
      {22, 10, 8, 0, 74, 74},    {18, 10, 9, 0, 83.5f, 84},
      {26, 10, 6, 0, 55.5f, 56}, {9.5f, 2, 4, 0, 8, 8},
      {2, 2.5f, 3, 0, 7.5f, 8},
  };
  for (const HitPointCase& c : cases) {
    ScriptedRandom random;
    random.fractions = {fractionFor(c.characterClass, c.die)};
    Character character;
    character.characterClass = c.characterClass;
    character.level = c.level;
    character.hitPointAdjustment = c.adjustment;
    ASSERT_TRUE(rollHitPoints(random, character));
    EXPECT_EQ(c.hitPoints, character.hitPoints)
        << "class " << c.characterClass << " level " << c.level;
    EXPECT_EQ(c.shown, shownHitPoints(character.hitPoints).value());
    // One die serves all levels; it is multiplied, not rolled once per level.
    EXPECT_EQ(1, random.draws);
  }
}

TEST(HitPoints, DieRangeOfEachGroup) {
  // One class from each of the eleven groups. A fractional scale loses its remainder: 5.6 still
  // tops out at 7, but 6.3 reaches 8.
  const std::pair<float, float> topFaces[] = {
      {1, 10}, {4, 4},  {5, 6},  {7, 6},  {27, 5}, {26, 6},
      {23, 7}, {17, 7}, {22, 8}, {20, 8}, {18, 9},
  };
  for (const auto& [characterClass, top] : topFaces) {
    for (const auto& [fraction, die] :
         {std::pair{0.0f, 2.0f}, std::pair{kLargestBelowOne, top}}) {
      ScriptedRandom random;
      random.fractions = {fraction};
      Character character;
      character.characterClass = characterClass;
      // At level 1, with no adjustment set, the hit points are the die itself.
      character.level = 1;
      ASSERT_TRUE(rollHitPoints(random, character));
      EXPECT_EQ(die, character.hitPoints) << characterClass;
    }
  }
}

TEST(HitPoints, EveryClassCodeFallsInItsGroup) {
  struct Group {
    float dieScale, diceCap, levelBonus;
    bool operator==(const Group&) const = default;
  };
  // Die scale, last level that counts dice, and bonus for each level after it.
  constexpr Group kWarrior{9, 9, 3}, kWizard{3, 10, 1}, kPriest{5, 9, 2},
      kRogue{5, 10, 2}, kWizardRogue{4, 10, 1.5f}, kWizardPriest{5, 9, 1.5f},
      kFighterWizardRogue{5.6f, 10, 2}, kFighterWizard{6, 9, 2},
      kFighterWizardPriest{6.3f, 9, 2}, kFighterRogue{7, 9, 2.5f},
      kFighterPriest{8, 9, 2.5f};
  // Fractional codes just outside the whole-code groups test the open ends of the ranges; between
  // 17 and 31 only whole codes belong to a group.
  const std::pair<float, Group> cases[] = {
      {1, kWarrior},
      {2, kWarrior},
      {3, kWarrior},
      {4, kWizard},
      {5, kPriest},
      {6, kPriest},
      {7, kRogue},
      {8, kRogue},
      {8.5f, kWizard},  // strictly above 8
      {9, kWizard},
      {10, kWizard},
      {11, kWizard},
      {12, kWizard},
      {13, kWizard},
      {14, kWizard},
      {15, kWizard},
      {16, kWizard},
      {16.5f, kWizard},  // strictly below 17
      {17, kFighterWizard},
      {18, kFighterPriest},
      {19, kFighterPriest},
      {20, kFighterRogue},
      {21, kFighterWizard},
      {22, kFighterWizardPriest},
      {23, kFighterWizardRogue},
      {24, kFighterWizardPriest},
      {25, kFighterPriest},
      {26, kWizardPriest},
      {27, kWizardRogue},
      {28, kWizardPriest},
      {29, kFighterWizard},
      {30, kWizardPriest},
      {31, kWizardRogue},
      {31.5f, kWizard},  // strictly above 31
      {32, kWizard},
      {33, kWizard},
      {34, kWizard},
      {35, kWizard},
      {36, kWizard},
      {36.5f, kWizard},  // strictly below 37
  };
  for (const auto& [characterClass, expected] : cases) {
    const HitPointGroup* group = hitPointGroup(characterClass);
    ASSERT_NE(nullptr, group) << characterClass;
    EXPECT_EQ(expected,
              (Group{group->dieScale, group->diceCap, group->levelBonus}))
        << characterClass;
  }
}

// Belonging to no group is not an error: the call succeeds with 0 hit points, unlike an overflow,
// which returns false.
TEST(HitPoints, AClassInNoGroupTakesNoDraw) {
  for (float characterClass : {0.5f, 2.5f, 7.5f, 17.5f, 25.5f, 37.0f}) {
    ScriptedRandom random;
    Character character;
    character.characterClass = characterClass;
    character.level = 5;
    ASSERT_TRUE(rollHitPoints(random, character));
    EXPECT_EQ(0.0f, character.hitPoints) << characterClass;
    EXPECT_EQ(0, random.draws) << characterClass;
  }
}

TEST(HitPoints, ShownValueRoundsHalvesToEvenWithinThirtyTwoBits) {
  EXPECT_EQ(-2, shownHitPoints(-2.5f).value());
  EXPECT_EQ(2, shownHitPoints(1.5f).value());
  EXPECT_EQ(2147483520, shownHitPoints(2147483520.0f).value());
  // -2147483648 is still in range, whereas its positive counterpart is not. It is written as a
  // subtraction because the literal 2147483648 does not fit in an int.
  EXPECT_EQ(-2147483647 - 1, shownHitPoints(-2147483648.0f).value());
  EXPECT_FALSE(shownHitPoints(2147483648.0f));
  // The next float below the lowest 32-bit value; floats of this size are 256 apart.
  EXPECT_FALSE(shownHitPoints(-2147483904.0f));
  EXPECT_FALSE(shownHitPoints(3e38f));
}

TEST(HitPoints, ALargeLevelWithinTheFloatRangeIsNoOverflow) {
  // A Mage's level bonus is 1, so level 3e38 stays finite; so does a
  // Fighter of level -3e37 with the die 2 and no adjustment.
  const std::pair<float, float> finite[] = {{4, 3e38f}, {1, -3e37f}};
  // For the Mage only the first 10 levels may be multiplied by the die. Multiplying the whole
  // level by even the lowest die, 2, would give 6e38, beyond the float maximum of about 3.4e38.
  for (const auto& [characterClass, level] : finite) {
    ScriptedRandom random;
    Character character;
    character.characterClass = characterClass;
    character.level = level;
    EXPECT_TRUE(rollHitPoints(random, character)) << level;
  }
}

TEST(HitPoints, ALevelBeyondTheFloatRangeIsAnOverflow) {
  // For positive levels the bonus of 3 per level overflows, 2e38 becoming about 6e38. For the
  // negative level it is the product with die plus adjustment, -2e38 * 14.
  for (float level : {2e38f, -2e38f, 3e38f}) {
    ScriptedRandom random;
    random.fractions = {kLargestBelowOne};
    Character character;
    character.characterClass = 1;
    character.level = level;
    character.hitPointAdjustment = 4;
    EXPECT_FALSE(rollHitPoints(random, character)) << level;
    // A failed roll must leave the hit points at 0, with no infinity stored in the character.
    EXPECT_EQ(0.0f, character.hitPoints) << level;
  }
}

}  // namespace
}  // namespace vornek
