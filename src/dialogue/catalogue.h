#ifndef VORNEK_DIALOGUE_CATALOGUE_H_
#define VORNEK_DIALOGUE_CATALOGUE_H_

#include <optional>
#include <string_view>

#include "console/output_channel.h"

namespace vornek {

/// The race codes, 1 to 6.
enum class RaceId {
  kHalfElf = 1,
  kHalfling = 2,
  kDwarf = 3,
  kElf = 4,
  kGnome = 5,
  kHuman = 6,
};

/// The class codes, 1 to 36.
enum class ClassId {
  kFighter = 1,
  kRanger,
  kPaladin,
  kMage,
  kCleric,
  kDruid,
  kThief,
  kBard,
  kAbjurer,
  kConjurer,
  kDiviner,
  kEnchanter,
  kIllusionist,
  kInvoker,
  kNecromancer,
  kTransmuter,
  kFighterMage,
  kFighterCleric,
  kFighterDruid,
  kFighterThief,
  kFighterIllusionist,
  kFighterMageCleric,
  kFighterMageThief,
  kFighterMageDruid,
  kRangerCleric,
  kMageCleric,
  kMageThief,
  kMageDruid,
  kClericThief,
  kClericIllusionist,
  kThiefIllusionist,
  kWildMage,
  kAirElementalist,
  kEarthElementalist,
  kFireElementalist,
  kWaterElementalist,
};

/// The name of the race code that `race` equals exactly, if any.
std::optional<std::string_view> raceName(float race);

/// The name of the class code that `characterClass` equals exactly, if any.
std::optional<std::string_view> className(float characterClass);

/// Writes "Races:" and the six race lines.
void writeRaceMenu(OutputChannel& screen);

/// Writes the class menu number `menu` (1 to 6, the race rounded).
void writeClassMenu(OutputChannel& screen, int menu);

}  // namespace vornek

#endif  // VORNEK_DIALOGUE_CATALOGUE_H_
