// The program's own state back to how it starts, the twin of machine_reset().
#pragma once

// Sets every global of the program to its starting value: the cursor, the box, the
// title's counters, the key tables, the names, the palette and the buffer pointers.
// It releases nothing: a test frees what it obtained, so a leak still shows.
void reset_program_state();
