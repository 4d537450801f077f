/*
 * Hands the faked devices to `playRun` and returns its result.
 */
#include "support/fake_platform.h"

#include "dialogue/program.h"

namespace vornek::testing {

int FakePlatform::play() { return playRun(platform); }

}  // namespace vornek::testing
