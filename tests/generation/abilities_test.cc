/*
 * Checks ability generation at three levels: the acceptance rules alone, the dice under scripted
 * random fractions, and the full loop that rolls, tests and rolls again. The rule tests draw
 * nothing; they put every possible dice sum, or scores right at a minimum, through isAcceptable
 * and compare the outcome with tables of expected values. The roll tests fill the scripted random
 * source before the call and afterwards check the number of draws as well as the score, so an
 * attempt too many or too few shows up even when the score is right.
 */
#include "generation/abilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "generation/ability_rules.h"
#include "support/scripted_random.h"

namespace vornek {
namespace {

using testing::kLargestBelowOne;
using testing::ScriptedRandom;

// Race codes are floats because the rules must also answer for codes between the whole ones, such
// as race 2.5 in the table below.
constexpr float kHalfElf = 1, kHalfling = 2, kDwarf = 3, kElf = 4, kGnome = 5,
                kHuman = 6;

// The lowest and highest score an ability can be accepted with, found by
// trying every sum from 6 to 18; the accepted scores must be contiguous.
struct Accepted {
  // Both ends are inclusive and are final scores, after class bonus and racial adjustment. 0 and 0
  // together mean that no sum was accepted.
  float low = 0;
  float high = 0;
  bool operator==(const Accepted&) const = default;
};

// Scores each sum that three dice of 2 to 6 can make, so the range covers everything a real roll
// could yield. For a Human of class 1, Strength gets +4: the sums 6 to 18 become 10 to 22, and the
// limit 18 cuts them to 10 to 18.
Accepted acceptedScores(Ability ability, float race, float characterClass) {
  const AbilityRule& rule = abilityRule(ability);
  std::vector<float> scores;
  for (float sum = 6; sum <= 18; ++sum) {
    const float score =
        sum + rule.classBonus(characterClass) + rule.racialAdjustment(race);
    // The rule is given the adjusted score, not the bare sum, because minimums and limits hold for
    // what the character ends up with.
    if (isAcceptable(rule, score, race, characterClass))
      scores.push_back(score);
  }
  // front() and back() are undefined on an empty vector. The range 0 to 0 returned here equals no
  // row of the table, so a case that accepts nothing still fails its comparison.
  if (scores.empty()) return {};
  // Every sum gets the same additions, so neighbouring accepted scores must differ by exactly 1. A
  // rejected score in the middle would otherwise go unnoticed, since only the two ends are
  // returned.
  for (std::size_t i = 1; i < scores.size(); ++i) {
    EXPECT_EQ(scores[i - 1] + 1, scores[i]) << "gap";
  }
  return {scores.front(), scores.back()};
}

struct RuleCase {
  Ability ability;
  float race;
  float characterClass;
  Accepted accepted;
};

TEST(AbilityRules, AcceptedScoresByRaceAndClass) {
  using A = Ability;
  // The low end is the class minimum or the smallest adjusted sum, whichever is higher. Strength
  // for a Human of class 20 starts at the minimum 9, but for class 1 at 6 + 4 = 10, above its
  // minimum of 9. A fractional class can keep a bonus while missing a minimum tied to a whole
  // code: Strength for 1.4 still starts at 10, whereas Wisdom for 9.5 starts at 6 instead of the
  // 15 of class 9.
  const RuleCase cases[] = {
      // Strength
      {A::kStrength, kHuman, 1, {10, 18}},
      {A::kStrength, kHalfling, 1, {9, 17}},
      {A::kStrength, kHuman, 2, {12, 17}},
      {A::kStrength, kHuman, 3, {13, 18}},
      {A::kStrength, kHuman, 4, {6, 18}},
      {A::kStrength, kHuman, 20, {9, 18}},
      {A::kStrength, kHuman, 25, {13, 18}},
      {A::kStrength, kHalfling, 4, {5, 17}},
      {A::kStrength, kHuman, 1.4f, {10, 18}},
      {A::kStrength, kHuman, 2.5f, {5, 17}},
      {A::kStrength, kHuman, 17.5f, {6, 18}},
      // Dexterity
      {A::kDexterity, kHalfling, 7, {11, 19}},
      {A::kDexterity, kElf, 8, {12, 19}},
      {A::kDexterity, kHuman, 7, {10, 18}},
      {A::kDexterity, kHuman, 8, {12, 18}},
      {A::kDexterity, kHuman, 2, {13, 18}},
      {A::kDexterity, kHuman, 13, {16, 18}},
      {A::kDexterity, kHuman, 16, {16, 18}},
      {A::kDexterity, kHuman, 31, {16, 18}},
      {A::kDexterity, kHuman, 24, {9, 18}},
      {A::kDexterity, kHuman, 21, {6, 18}},
      {A::kDexterity, kElf, 21, {7, 19}},
      {A::kDexterity, kHuman, 7.5f, {6, 18}},
      // Constitution
      {A::kConstitution, kDwarf, 1, {10, 19}},
      {A::kConstitution, kDwarf, 2, {14, 19}},
      {A::kConstitution, kElf, 1, {8, 17}},
      {A::kConstitution, kElf, 3, {9, 17}},
      {A::kConstitution, kElf, 2, {14, 17}},
      {A::kConstitution, kHuman, 3, {9, 18}},
      {A::kConstitution, kHuman, 2, {14, 18}},
      {A::kConstitution, kHuman, 10, {15, 18}},
      {A::kConstitution, kHuman, 14, {16, 18}},
      {A::kConstitution, kHuman, 25, {6, 18}},
      {A::kConstitution, kHuman, 1.4f, {9, 18}},
      // Intelligence
      {A::kIntelligence, kGnome, 4, {11, 19}},
      {A::kIntelligence, kHuman, 4, {10, 18}},
      {A::kIntelligence, kHuman, 9, {10, 18}},
      {A::kIntelligence, kHuman, 16, {10, 18}},
      {A::kIntelligence, kHuman, 32, {16, 18}},
      {A::kIntelligence, kGnome, 32, {16, 19}},
      {A::kIntelligence, kHuman, 8, {13, 18}},
      {A::kIntelligence, kHuman, 33, {9, 18}},
      {A::kIntelligence, kHuman, 17, {9, 18}},
      {A::kIntelligence, kHuman, 24, {6, 18}},
      {A::kIntelligence, kHuman, 12.5f, {10, 18}},
      {A::kIntelligence, kHuman, 9.5f, {10, 18}},
      // Wisdom
      {A::kWisdom, kGnome, 5, {9, 17}},
      {A::kWisdom, kGnome, 6, {12, 17}},
      {A::kWisdom, kHuman, 5, {10, 18}},
      {A::kWisdom, kHuman, 6, {12, 18}},
      {A::kWisdom, kHuman, 2, {14, 18}},
      {A::kWisdom, kHuman, 25, {14, 18}},
      {A::kWisdom, kHuman, 3, {13, 18}},
      {A::kWisdom, kHuman, 9, {15, 18}},
      {A::kWisdom, kHuman, 11, {16, 18}},
      {A::kWisdom, kHuman, 15, {16, 18}},
      {A::kWisdom, kHuman, 19, {12, 18}},
      {A::kWisdom, kHuman, 18, {9, 18}},
      {A::kWisdom, kHuman, 9.5f, {6, 18}},
      // Charisma
      {A::kCharisma, kHuman, 3, {17, 18}},
      {A::kCharisma, kDwarf, 3, {17, 17}},
      {A::kCharisma, kDwarf, 4, {5, 17}},
      {A::kCharisma, kHuman, 6, {15, 18}},
      {A::kCharisma, kHuman, 8, {15, 18}},
      {A::kCharisma, kHuman, 12, {16, 18}},
      {A::kCharisma, kHuman, 12.5f, {6, 18}},
      // A fractional race gets no adjustment and the limit 18.
      {A::kDexterity, 2.5f, 7, {10, 18}},
      {A::kConstitution, 3.5f, 1, {9, 18}},
      {A::kIntelligence, 4.5f, 4, {10, 18}},
      {A::kCharisma, kHalfElf, 1, {6, 18}},
  };
  for (const RuleCase& c : cases) {
    EXPECT_EQ(c.accepted, acceptedScores(c.ability, c.race, c.characterClass))
        << "ability " << static_cast<int>(c.ability) << " race " << c.race
        << " class " << c.characterClass;
  }
}

// The class minimum rows of every ability, as the rules list them.
struct MinimumRow {
  Ability ability;
  // Compared with the final score, so a class bonus helps to reach it.
  float minimum;
  std::vector<int> classes;
};

const MinimumRow kMinimumRows[] = {
    {Ability::kStrength, 9, {1, 17, 18, 19, 20, 21, 22, 23, 24}},
    {Ability::kStrength, 12, {2}},
    {Ability::kStrength, 13, {3, 25}},
    {Ability::kDexterity, 13, {2}},
    {Ability::kDexterity, 9, {7, 20, 23, 24, 27, 29}},
    {Ability::kDexterity, 12, {8}},
    {Ability::kDexterity, 16, {13, 30, 31}},
    {Ability::kDexterity, 16, {16}},
    {Ability::kConstitution, 9, {3}},
    {Ability::kConstitution, 14, {2}},
    {Ability::kConstitution, 15, {10}},
    {Ability::kConstitution, 16, {14}},
    {Ability::kIntelligence, 9, {4,  9,  10, 11, 12, 13, 14, 15, 16, 17, 21,
                                 22, 23, 26, 27, 28, 30, 31, 33, 34, 35, 36}},
    {Ability::kIntelligence, 16, {32}},
    {Ability::kIntelligence, 13, {8}},
    {Ability::kWisdom, 9, {5, 18, 22, 25, 26, 29, 30}},
    {Ability::kWisdom, 12, {6, 19, 24, 28}},
    {Ability::kWisdom, 13, {3}},
    {Ability::kWisdom, 14, {2, 25}},
    {Ability::kWisdom, 15, {9}},
    {Ability::kWisdom, 16, {11, 15}},
    {Ability::kCharisma, 17, {3}},
    {Ability::kCharisma, 15, {6, 8}},
    {Ability::kCharisma, 16, {12}},
};

TEST(AbilityRules, EveryClassMinimumOfEveryAbility) {
  // For every ability and class code, a Human (limit 18) is held to the
  // highest minimum of the rows that list the class, and to none when no
  // row does.
  for (int a = 0; a < 6; ++a) {
    // The cast relies on the six abilities being numbered 0 to 5; another numbering would leave
    // some of them untested.
    const auto ability = static_cast<Ability>(a);
    const AbilityRule& rule = abilityRule(ability);
    for (int code = 1; code <= 36; ++code) {
      float minimum = 0;
      for (const MinimumRow& row : kMinimumRows) {
        if (row.ability == ability &&
            std::find(row.classes.begin(), row.classes.end(), code) !=
                row.classes.end()) {
          // A class may stand in more than one row of an ability, and then the strictest row
          // counts: Wisdom lists class 25 under both 9 and 14, so 14 is expected.
          minimum = std::max(minimum, row.minimum);
        }
      }
      const auto cls = static_cast<float>(code);
      // 0 can stand for "no row" because the listed minimums start at 9. The score 1 is lower than
      // any roll can give a Human, so accepting it shows that no minimum applies at all.
      if (minimum == 0) {
        EXPECT_TRUE(isAcceptable(rule, 1, kHuman, cls))
            << "ability " << a << " class " << code;
        continue;
      }
      // The scores just below and exactly at the minimum pin down the boundary: the minimum itself
      // is accepted. All minimums lie below 18, so the upper limit cannot be the cause of a
      // refusal.
      EXPECT_FALSE(isAcceptable(rule, minimum - 1, kHuman, cls))
          << "ability " << a << " class " << code << " minimum " << minimum;
      EXPECT_TRUE(isAcceptable(rule, minimum, kHuman, cls))
          << "ability " << a << " class " << code << " minimum " << minimum;
    }
  }
}

TEST(AbilityRoll, DieFacesComeFromTheFraction) {
  ScriptedRandom random;
  // A face is the whole part of fraction times 5, plus 2. 0.19999 gives 0.99995 and so 2, while
  // 0.2 reaches 1 and gives 3; a fraction just under 1 must stop at 6.
  random.fractions = {0.0f, 0.19999f, 0.2f, 0.5f, kLargestBelowOne};
  std::vector<float> faces;
  for (int i = 0; i < 5; ++i) faces.push_back(rollDie(random, 5));
  EXPECT_EQ((std::vector<float>{2, 2, 3, 4, 6}), faces);
}

TEST(AbilityRoll, ThreeDrawsMakeTheSum) {
  ScriptedRandom random;
  random.roll(2, 5, 6);
  AbilityRoll roll;
  roll = rollAbility(random);
  // The faces are kept in the order drawn, not sorted, and the sum carries no bonus yet.
  EXPECT_EQ((std::array<float, 3>{2, 5, 6}), roll.values);
  EXPECT_EQ(13.0f, roll.sum);
  EXPECT_EQ(3, random.draws);
}

TEST(Generation, AbilitiesInOrderWithRejectedAttemptsRolledAgain) {
  ScriptedRandom random;
  Character character;
  // Race and class have to be set before the call, because bonuses, minimums and limits are all
  // looked up from them.
  character.race = kHuman;
  character.characterClass = 1;  // Fighter
  random.roll(6, 6, 6);          // strength 22: too high
  random.roll(4, 4, 6);          // strength 18
  random.roll(3, 4, 5);          // dexterity 12
  random.roll(6, 6, 4);          // constitution 19: too high
  random.roll(2, 2, 2);          // constitution 9
  random.roll(5, 5, 5);          // intelligence 15
  random.roll(2, 3, 4);          // wisdom 9
  random.roll(6, 6, 5);          // charisma 17
  generateAbilities(random, character);
  EXPECT_EQ(18.0f, character.strength);
  EXPECT_EQ(12.0f, character.dexterity);
  EXPECT_EQ(9.0f, character.constitution);
  EXPECT_EQ(15.0f, character.intelligence);
  EXPECT_EQ(9.0f, character.wisdom);
  EXPECT_EQ(17.0f, character.charisma);
  // Eight attempts of three draws each: a rejected attempt costs all three dice, and the next one
  // starts with fresh draws instead of replacing a single die.
  EXPECT_EQ(24, random.draws);
}

// The racial adjustment of -1 turns the top sum 18 into 17, which is also the class minimum, so
// only three sixes can end the loop.
TEST(Generation, DwarfPaladinCharismaIsAlwaysSeventeen) {
  ScriptedRandom random;
  random.roll(6, 6, 5);  // 16
  random.roll(5, 6, 6);  // 16
  random.roll(6, 6, 6);  // 17
  float charisma = 0;
  charisma =
      generateAbility(random, abilityRule(Ability::kCharisma), kDwarf, 3);
  EXPECT_EQ(17.0f, charisma);
  EXPECT_EQ(9, random.draws);
}

TEST(Generation, AnAbilityWithoutRulesTakesItsFirstRoll) {
  ScriptedRandom random;
  random.roll(2, 2, 2);
  float score = 0;
  // Class 4 has neither a Strength bonus nor a Strength minimum, so even the lowest sum, 6, must
  // stand without a second attempt.
  score = generateAbility(random, abilityRule(Ability::kStrength), kHuman, 4);
  EXPECT_EQ(6.0f, score);
  EXPECT_EQ(3, random.draws);
}

}  // namespace
}  // namespace vornek
