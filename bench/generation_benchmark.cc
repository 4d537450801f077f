// Cost of a whole character generation: the six abilities with their
// re-rolls, exceptional strength, the constitution adjustment and hit
// points, drawing from the real random source.
#include <benchmark/benchmark.h>

#include "console/console.h"
#include "console/system_random.h"
#include "dialogue/character.h"
#include "generation/abilities.h"
#include "generation/exceptional_strength.h"
#include "generation/hit_points.h"

namespace vornek {
namespace {

// A platform whose only live part is the random source.
struct QuietScreen : Screen {
  void put(std::string_view) override {}
  void flush() override {}
  bool isTerminal() const override { return false; }
  bool understandsAnsi() const override { return false; }
};
struct NoKeyboard : Keyboard {
  KeyboardMode mode() const override { return KeyboardMode::kLines; }
  void beginEditing() override {}
  void endEditing() override {}
  Key readKey(int) override { return {}; }
  KeyboardLine readLine() override { return {}; }
  void discardTypeAhead() override {}
  void waitForKey() override {}
};
struct NoPrinter : PrinterPort {
  PrinterFault send(std::string_view) override { return PrinterFault::kNone; }
  PrinterFault finish() override { return PrinterFault::kNone; }
};

// The platform and console are built before the timed loop, so their cost stays out of the figure.
// Race and class arrive as the numeric codes that an answer would give.
void generate(benchmark::State& state, float race, float characterClass) {
  QuietScreen screen;
  NoKeyboard keyboard;
  NoPrinter printer;
  SystemClock clock;
  PcgRandom random;
  Platform platform{screen, keyboard, printer, clock, random};
  Console console(platform);
  // Seeding happens once, ahead of the timing; the iterations then draw on from one continuing
  // sequence, so they roll different characters and the result averages over varying numbers of
  // re-rolls.
  console.seedRandomFromClock();
  for (auto _ : state) {
    // A fresh character each time keeps scores of the previous iteration from leaking into this
    // one.
    Character character;
    character.level = 5;
    character.race = race;
    character.characterClass = characterClass;
    generateAbilities(console, character);
    rollExceptionalStrength(console, character);
    // Needs the constitution already rolled, so this cannot move above the ability step.
    character.hitPointAdjustment = constitutionHitPointAdjustment(
        character.constitution, character.characterClass);
    rollHitPoints(console, character);
    // Keeps the compiler from discarding the rolls as unused results.
    benchmark::DoNotOptimize(character);
  }
}

// Race 6 is Human and class 1 is Fighter.
void BM_HumanFighter(benchmark::State& state) { generate(state, 6, 1); }
// Race 3 is Dwarf and class 3 is Paladin.
void BM_DwarfPaladin(benchmark::State& state) { generate(state, 3, 3); }

BENCHMARK(BM_HumanFighter);
BENCHMARK(BM_DwarfPaladin);

}  // namespace
}  // namespace vornek

BENCHMARK_MAIN();
