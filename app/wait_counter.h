// The counter of the counted waits, shared by the title and the save.
#pragma once

#include <cstdint>

extern std::int32_t wait_counter;
