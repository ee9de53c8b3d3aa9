// Start-up and shutdown of the program.
#pragma once

namespace kelmosa {
// The program's entry point. It lives in a namespace so that the host's own
// main can take the command line, which the program never sees.
void main();
}  // namespace kelmosa

void allocate_buffers();
void free_buffers();
void print_farewell();
