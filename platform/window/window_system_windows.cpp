#include "platform/window/window_system.h"

// Every Windows session has its desktop, SDL's Windows driver draws on it, and SDL
// finds the sound devices itself.
bool window_system_lacks_gpu(SDL_Window*) { return false; }

void window_system_size(SDL_Window*, int& width, int& height) {
    width = 0;
    height = 0;
}

bool choose_video_driver(std::string&) { return true; }

void choose_audio_driver() {}
