#include "app/point_mode.h"

// placeholder until point mode lands
void point_mode() {}
