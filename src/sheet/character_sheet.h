#ifndef VORNEK_SHEET_CHARACTER_SHEET_H_
#define VORNEK_SHEET_CHARACTER_SHEET_H_

#include "character/character.h"
#include "console/console.h"

namespace vornek {

/// Clears the screen and writes the sheet: race, class, level, the six
/// abilities each with its commentary, and the hit points.
void showCharacterSheet(Console& console, const Character& character);

/// Writes the same lines without commentary to the printer.
void printCharacterCopy(Console& console, const Character& character);

}  // namespace vornek

#endif  // VORNEK_SHEET_CHARACTER_SHEET_H_
