// The selected field of the sound list.
#pragma once
#include <cstdint>

// The entry's row and the column (0 data, 1 priority, 2 name, 3 to 19 the
// instrument bytes).
struct Selection {
  int16_t selectedRow = 0;
  int16_t selectedColumn = 0;
};
