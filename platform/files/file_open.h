// Opening a name for reading without ever blocking: only regular files and
// character devices open. A folder, FIFO, socket or block device counts as a name
// that cannot be opened.
#pragma once

// A descriptor, or -1 with errno saying why.
int open_for_reading(const char* name);
