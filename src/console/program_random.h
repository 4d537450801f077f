#ifndef VORNEK_CONSOLE_PROGRAM_RANDOM_H_
#define VORNEK_CONSOLE_PROGRAM_RANDOM_H_

#include "console/random_source.h"

namespace vornek {

/// The random fractions of this build of the program: PCG32, seeded from
/// the clock. The test build links fixed luck in its place.
RandomSource& programRandom();

}  // namespace vornek

#endif  // VORNEK_CONSOLE_PROGRAM_RANDOM_H_
