// Cost of a whole character generation: the six abilities with their
// re-rolls, exceptional strength, the constitution adjustment and hit
// points, drawing from the real random source.
#include <benchmark/benchmark.h>

#include "character/character.h"
#include "console/pcg_random.h"
#include "generation/abilities.h"
#include "generation/exceptional_strength.h"
#include "generation/hit_points.h"

namespace vornek {
namespace {

void generate(benchmark::State& state, RaceId race, ClassId characterClass) {
  PcgRandom random;
  random.seed({1000, 500});
  while (state.KeepRunning()) {
    Character character;
    character.level = 5;
    character.race = race;
    character.characterClass = characterClass;
    generateAbilities(random, character);
    rollExceptionalStrength(random, character);
    character.hitPointAdjustment = constitutionHitPointAdjustment(
        character.constitution, character.characterClass);
    benchmark::DoNotOptimize(rollHitPoints(random, character));
    benchmark::DoNotOptimize(character);
  }
}

void humanFighter(benchmark::State& state) { generate(state, 6, 1); }
void dwarfPaladin(benchmark::State& state) { generate(state, 3, 3); }

BENCHMARK(humanFighter);
BENCHMARK(dwarfPaladin);

}  // namespace
}  // namespace vornek

BENCHMARK_MAIN();
