// Debian's pngcheck on a PNG file, as a second reader beside libpng.
#pragma once

#include <string>

// Empty when pngcheck finds nothing wrong; otherwise what it said.
std::string pngcheck_problems(const std::string& path);
