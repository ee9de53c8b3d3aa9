// The program's entry point, which the process's entry calls once the machine is
// attached. It lives in a namespace so that the host's own main can take the
// command line, which the program never sees.
#pragma once

namespace kelmosa {
void main();
}  // namespace kelmosa
