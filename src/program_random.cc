/*
 * Hands every caller the same generator, built on the first call.
 */
#include "console/program_random.h"

#include "console/pcg_random.h"

namespace vornek {

RandomSource& programRandom() {
  static PcgRandom random;
  return random;
}

}  // namespace vornek
