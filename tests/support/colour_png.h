// True-colour PNGs for the tests: RGB or RGBA, 8 bits a sample, written with libpng.
#pragma once

#include <cstdint>
#include <vector>

// `rgba` is width x height x 4; without `alpha` the file is RGB and the fourth
// byte of each pixel is left out.
std::vector<std::uint8_t> colour_png(int width, int height, const std::vector<std::uint8_t>& rgba, bool alpha);
