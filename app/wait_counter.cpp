/*
 * Holds the count that busy_wait and save_cutout restart from zero.
 */
#include "app/wait_counter.h"

std::int32_t wait_counter = 0;
