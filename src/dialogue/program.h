#ifndef VORNEK_DIALOGUE_PROGRAM_H_
#define VORNEK_DIALOGUE_PROGRAM_H_

#include "console/console.h"
#include "console/devices.h"
#include "dialogue/character.h"

namespace vornek {

/// Asks the level and stores it as typed.
void askLevel(Console& console, Character& character);
/// Shows the race menu and asks the race until it is 1 to 6.
void askRace(Console& console, Character& character);
/// Shows the class menu of the race and asks the class until it is 1 to 36.
void askClass(Console& console, Character& character);
/// Asks whether a printed copy is wanted; "y" is stored as "Y", "n" as "N".
void askPrintedCopy(Console& console, Character& character);

/// The menu number for a race value: the race rounded, halves to even.
int classMenuNumber(float race);

/// One whole run: the questions, generation, the sheet and the copy.
void runProgram(Console& console);

/// Plays one run on `platform` and gives the exit status.
int playRun(Platform& platform);

}  // namespace vornek

#endif  // VORNEK_DIALOGUE_PROGRAM_H_
