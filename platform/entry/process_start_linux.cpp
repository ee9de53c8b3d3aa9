/*
 * Changes folder with chdir, whose errno reaches the caller; starting needs nothing.
 */
#include "platform/entry/process_start.h"

#include <unistd.h>

void start_process() {}

bool work_in(const std::string& folder) { return chdir(folder.c_str()) == 0; }
