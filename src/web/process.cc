// The process as a whole, before a run.
#include "platform/platform.h"

namespace vornek {

// A page has no standard handles to mend and no signals.
void prepareProcess() {}

}  // namespace vornek
