#ifndef VORNEK_DIALOGUE_PROGRAM_H_
#define VORNEK_DIALOGUE_PROGRAM_H_

// The way of a run, from the typed answer to the sheet and the printer:
//
//   1. `playRun` makes the Console on the machine (console/devices.h) and
//      calls `runProgram`, which owns the one Character (character/).
//   2. The four questions (below) write on the screen channel and read
//      answers through Console::readNumber and Console::readText: the
//      keyboard gives a line (edited at a terminal by text/line_editor,
//      read as it comes from a pipe), text/answer_parser takes it or
//      refuses it with "Redo from start", and the question stores the value.
//   3. generation/ fills the abilities, the percentile, the constitution
//      adjustment and the hit points, drawing only from the RandomSource.
//   4. sheet/ clears the screen and writes the sheet with its commentary,
//      then, for an answer of "Y", the same lines without commentary on the
//      printer channel, which hands each finished line to the printer.
//   5. Every end that is not the normal one (an overflow, a printer fault,
//      Ctrl+C, the end of the input) goes through Console::abortRun or the
//      break, which throws RunEnded with the exit status to `playRun`.

#include "character/character.h"
#include "console/console.h"
#include "console/devices.h"

namespace vornek {

/// Asks the level and stores it as typed.
void askLevel(Console& console, Character& character);
/// Shows the race menu and asks the race until it is 1 to kRaceCount.
void askRace(Console& console, Character& character);
/// Shows the class menu of the race and asks the class until it is 1 to
/// kClassCount.
void askClass(Console& console, Character& character);
/// Asks whether a printed copy is wanted; "y" is stored as "Y", "n" as "N".
void askPrintedCopy(Console& console, Character& character);

/// The menu number for a race value: the race rounded, halves to even.
int classMenuNumber(RaceId race);

/// One whole run: the questions, generation, the sheet and the copy.
void runProgram(Console& console);

/// Plays one run on `platform` and gives the exit status.
int playRun(Platform& platform);

}  // namespace vornek

#endif  // VORNEK_DIALOGUE_PROGRAM_H_
