// Start-up and shutdown of the program.
#pragma once

#include "platform/program_entry.h"

void allocate_buffers();
void free_buffers();
void print_farewell();
