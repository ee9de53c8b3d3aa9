// Point mode, the editor's home, and the load prompt.
#pragma once

void point_mode();
