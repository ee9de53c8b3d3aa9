// What the process settles for itself: where its standard output goes, and the
// folder it works in.
#pragma once

#include <string>

// On Linux, nothing. On Windows, where kelmosa is a windowed program, the console it
// was started from (if any) becomes its standard output and error, so that --help and
// a headless run print there.
void start_process();

// Makes `folder` the current folder; false with errno saying why.
bool work_in(const std::string& folder);
