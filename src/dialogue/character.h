#ifndef VORNEK_DIALOGUE_CHARACTER_H_
#define VORNEK_DIALOGUE_CHARACTER_H_

#include <string>

namespace vornek {

/// The character being generated; it lives for the whole run and every
/// phase writes its own fields. Numbers hold what was typed, unrounded.
struct Character {
  float level = 0.0f;               ///< as typed, never validated
  float race = 0.0f;                ///< a race value from 1 to 6, as typed
  float characterClass = 0.0f;      ///< a class value from 1 to 36, as typed
  float strength = 0.0f;            ///< accepted strength score
  float strengthPercentile = 0.0f;  ///< 0, or 2 to 100 for exceptional strength
  float dexterity = 0.0f;           ///< accepted dexterity score
  float constitution = 0.0f;        ///< accepted constitution score
  float intelligence = 0.0f;        ///< accepted intelligence score
  float wisdom = 0.0f;              ///< accepted wisdom score
  float charisma = 0.0f;            ///< accepted charisma score
  float hitPointAdjustment = 0.0f;  ///< constitution bonus per hit die, 0 to 4
  float hitPoints = 0.0f;           ///< unrounded hit points
  std::string printAnswer;  ///< the printed-copy answer; "Y" or "N" for y/n
};

}  // namespace vornek

#endif  // VORNEK_DIALOGUE_CHARACTER_H_
