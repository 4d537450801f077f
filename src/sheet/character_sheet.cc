/*
 * Writes a character as labelled lines to an output channel. One routine fixes the order of the
 * lines for both targets, and the two public functions only pick the channel and whether
 * commentary follows the abilities. Hit points are checked last, so the lines above them are
 * already written when the run is aborted.
 */
#include "sheet/character_sheet.h"

#include <optional>
#include <string_view>

#include "character/names.h"
#include "generation/exceptional_strength.h"
#include "generation/hit_points.h"
#include "sheet/commentary.h"

namespace vornek {

namespace {

// The screen sheet and the printed copy are the same lines; only the
// screen gets the commentary.
enum class Commentary { kWritten, kLeftOut };

void writeNameLine(OutputChannel& out, std::optional<std::string_view> name) {
  // Without a name the line is left out entirely, not written blank.
  if (!name) return;
  out.writeText(*name);
  out.endLine();
}

void writeNumberLine(OutputChannel& out, std::string_view label, float value) {
  out.writeText(label);
  out.writeNumber(value);
  out.endLine();
}

void writeSheet(Console& console, OutputChannel& out,
                const Character& character, Commentary commentary) {
  const bool withCommentary = commentary == Commentary::kWritten;
  writeNameLine(out, raceName(character.race));
  writeNameLine(out, className(character.characterClass));
  writeNumberLine(out, "Level:", character.level);

  out.writeText("Strength:");
  out.writeNumber(character.strength);
  // The percentile replaces the score as the key here: it selects from a table of its own, and the
  // plain strength row is then not written.
  if (hasExceptionalStrength(character)) {
    // A percentile of 100 reads "/ 00", while 76 is written as "/" and then the number.
    if (character.strengthPercentile == 100.0f) {
      out.writeText("/ 00");
    } else {
      out.writeText("/");
      out.writeNumber(character.strengthPercentile);
    }
    out.endLine();
    if (withCommentary) {
      writeCommentary(out, exceptionalStrengthCommentary,
                      character.strengthPercentile);
    }
  } else {
    out.endLine();
    if (withCommentary) {
      writeCommentary(out, strengthCommentary, character.strength);
    }
  }

  // Ties a label to its score and table, so that one loop can write the remaining abilities in
  // array order.
  struct AbilityLine {
    std::string_view label;
    float value;
    CommentaryTable table;
  };
  const AbilityLine lines[] = {
      {"Dexterity:", character.dexterity, dexterityCommentary},
      {"Constitution:", character.constitution, constitutionCommentary},
      {"Intelligence:", character.intelligence, intelligenceCommentary},
      {"Wisdom:", character.wisdom, wisdomCommentary},
      {"Charisma:", character.charisma, charismaCommentary},
  };
  for (const AbilityLine& line : lines) {
    writeNumberLine(out, line.label, line.value);
    if (withCommentary) writeCommentary(out, line.table, line.value);
  }

  const std::optional<std::int32_t> shown = shownHitPoints(character.hitPoints);
  // The line below dereferences the optional, so this call must not return.
  if (!shown) console.abortRun("Overflow");
  out.writeText("Hitpoints:");
  out.writeWholeNumber(*shown);
  out.endLine();
}

}  // namespace

void showCharacterSheet(Console& console, const Character& character) {
  console.screen().clearScreen();
  writeSheet(console, console.screen(), character, Commentary::kWritten);
}

void printCharacterCopy(Console& console, const Character& character) {
  writeSheet(console, console.printer(), character, Commentary::kLeftOut);
}

}  // namespace vornek
