#ifndef VORNEK_DIALOGUE_MENUS_H_
#define VORNEK_DIALOGUE_MENUS_H_

#include "text/output_channel.h"

namespace vornek {

/// Writes "Races:" and the six race lines.
void writeRaceMenu(OutputChannel& screen);

/// Writes the class menu number `menu` (1 to 6, the race rounded).
void writeClassMenu(OutputChannel& screen, int menu);

}  // namespace vornek

#endif  // VORNEK_DIALOGUE_MENUS_H_
