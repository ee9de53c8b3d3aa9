#include "app/title.h"

// placeholder until the title lands
void title_sequence() {}
