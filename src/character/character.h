#ifndef VORNEK_CHARACTER_CHARACTER_H_
#define VORNEK_CHARACTER_CHARACTER_H_

#include <string>

namespace vornek {

/// The races, coded 1 to 6.
inline constexpr int kRaceCount = 6;
/// The classes, coded 1 to 36.
inline constexpr int kClassCount = 36;

/// A race value as typed at the race question: a code from 1 to
/// kRaceCount, or a fraction between them kept as it was typed.
using RaceId = float;

/// A class value as typed at the class question: a code from 1 to
/// kClassCount, or a fraction between them kept as it was typed.
using ClassId = float;

/// The character being generated; it lives for the whole run and every
/// phase writes its own fields. Numbers hold what was typed, unrounded.
struct Character {
  float level = 0.0f;               ///< as typed, never validated
  RaceId race = 0.0f;               ///< from 1 to kRaceCount, as typed
  ClassId characterClass = 0.0f;    ///< from 1 to kClassCount, as typed
  float strength = 0.0f;            ///< the accepted scores, from here on
  float strengthPercentile = 0.0f;  ///< 0, or 2 to 100 for exceptional strength
  float dexterity = 0.0f;
  float constitution = 0.0f;
  float intelligence = 0.0f;
  float wisdom = 0.0f;
  float charisma = 0.0f;
  float hitPointAdjustment = 0.0f;  ///< constitution bonus per hit die, 0 to 4
  float hitPoints = 0.0f;           ///< unrounded; the sheet rounds them
  std::string printAnswer;  ///< the printed-copy answer; "Y" or "N" for y/n
};

}  // namespace vornek

#endif  // VORNEK_CHARACTER_CHARACTER_H_
