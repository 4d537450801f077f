/*
 * Runs one character generation from the first screen to the exit status. The questions fill a
 * single Character, the generation steps work on the same object, and the sheet is shown from it
 * and, if asked for, printed. Race comes before class because it selects the class menu, and the
 * questions come before the first roll. A RunEnded thrown along the way supplies the exit status.
 */
#include "dialogue/program.h"

#include <cmath>
#include <functional>
#include <string_view>

#include "dialogue/menus.h"
#include "generation/abilities.h"
#include "generation/exceptional_strength.h"
#include "generation/hit_points.h"
#include "sheet/character_sheet.h"

namespace vornek {

namespace {

constexpr std::string_view kTitle =
    "AD&D 2nd Edition random charater generation.";
constexpr std::string_view kLevelQuestion = "What level is your character?";
constexpr std::string_view kRaceQuestion = "What race is your character?";
constexpr std::string_view kClassQuestion = "What class is your character?";
constexpr std::string_view kPrintedCopyQuestion =
    "Would you like the character information to be printed on your printer "
    "as well  as on the screen?  (Y/N)";

void writeLine(OutputChannel& screen, std::string_view text) {
  screen.writeText(text);
  screen.endLine();
}

// Shows a menu on a screen of its own and asks `question` until the answer
// is from 1 to `highest`, the menu shown again before each new try.
float askChoice(Console& console,
                const std::function<void(OutputChannel&)>& writeMenu,
                std::string_view question, int highest) {
  OutputChannel& screen = console.screen();
  float answer = 0.0f;
  // With a highest of 6, answers of 0.5 and 6.5 bring the menu back, while 2.5 passes and is
  // returned unrounded.
  do {
    screen.clearScreen();
    screen.endLine();
    writeMenu(screen);
    screen.endLine();
    writeLine(screen, question);
    answer = console.readNumber();
  } while (answer < 1.0f || answer > static_cast<float>(highest));
  return answer;
}

}  // namespace

int classMenuNumber(RaceId race) {
  // nearbyint rounds halves to even in the default rounding mode.
  return static_cast<int>(std::nearbyint(race));
}

void askLevel(Console& console, Character& character) {
  writeLine(console.screen(), kLevelQuestion);
  character.level = console.readNumber();
}

void askRace(Console& console, Character& character) {
  character.race = askChoice(console, writeRaceMenu, kRaceQuestion, kRaceCount);
}

void askClass(Console& console, Character& character) {
  // The number is worked out once and captured by value, so each retry shows the same menu.
  const int menu = classMenuNumber(character.race);
  character.characterClass = askChoice(
      console, [menu](OutputChannel& screen) { writeClassMenu(screen, menu); },
      kClassQuestion, kClassCount);
}

void askPrintedCopy(Console& console, Character& character) {
  OutputChannel& screen = console.screen();
  screen.clearScreen();
  writeLine(screen, kPrintedCopyQuestion);
  character.printAnswer = console.readText();
  // Folding the case here lets runProgram compare with "Y" alone. Another answer, such as "yes",
  // stays as typed and prints no copy.
  if (character.printAnswer == "Y" || character.printAnswer == "y") {
    character.printAnswer = "Y";
  }
  if (character.printAnswer == "N" || character.printAnswer == "n") {
    character.printAnswer = "N";
  }
}

void runProgram(Console& console) {
  Character character;
  console.screen().clearScreen();
  // Seeding has to come before the generation steps below, which draw from this console's random
  // source.
  console.seedRandomFromClock();
  writeLine(console.screen(), kTitle);
  askLevel(console, character);
  askRace(console, character);
  askClass(console, character);
  askPrintedCopy(console, character);

  RandomSource& random = console.random();
  generateAbilities(random, character);
  rollExceptionalStrength(random, character);
  // Needs both the constitution score and the class, so it follows the ability rolls and the
  // questions.
  character.hitPointAdjustment = constitutionHitPointAdjustment(
      character.constitution, character.characterClass);
  if (!rollHitPoints(random, character)) console.abortRun("Overflow");

  showCharacterSheet(console, character);
  if (character.printAnswer == "Y") printCharacterCopy(console, character);
  console.finishRun();
}

int playRun(Platform& platform) {
  Console console(platform);
  try {
    runProgram(console);
  } catch (const RunEnded& ended) {
    // A failed screen write, for example, throws RunEnded with kExitError from PosixScreen::flush,
    // and the run returns 1. Other exception types pass through to the caller.
    return ended.exitStatus;
  }
  return kExitNormal;
}

}  // namespace vornek
