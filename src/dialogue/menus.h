#ifndef VORNEK_DIALOGUE_MENUS_H_
#define VORNEK_DIALOGUE_MENUS_H_

#include "text/output_channel.h"

namespace vornek {

/// Writes "Races:" and a line per race.
void writeRaceMenu(OutputChannel& screen);

/// Writes the class menu number `menu` (1 to kRaceCount, the race rounded).
void writeClassMenu(OutputChannel& screen, int menu);

}  // namespace vornek

#endif  // VORNEK_DIALOGUE_MENUS_H_
