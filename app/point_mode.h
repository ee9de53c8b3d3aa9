// Point mode, the editor's home, and the load prompt.
#pragma once

#include <string>

// The word typed at the last load prompt.
extern std::string load_name;

void point_mode();
// L's flow: asks for a name, loads that PCX picture and shows it.
void prompt_load_picture();
