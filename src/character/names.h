#ifndef VORNEK_CHARACTER_NAMES_H_
#define VORNEK_CHARACTER_NAMES_H_

#include <optional>
#include <string_view>

#include "character/character.h"

namespace vornek {

/// The name of the race code that `race` equals exactly, if any.
std::optional<std::string_view> raceName(RaceId race);

/// The name of the class code that `characterClass` equals exactly, if any.
std::optional<std::string_view> className(ClassId characterClass);

}  // namespace vornek

#endif  // VORNEK_CHARACTER_NAMES_H_
