// What the window host asks of the window system under SDL, and its choice of SDL's
// drivers: X11's answers on Linux, Windows' own there.
#pragma once

#include <SDL.h>

#include <string>

// Whether GL would have no GPU to draw with, known without loading GL.
bool window_system_lacks_gpu(SDL_Window* window);

// The size the window system gives the window, where it can differ from SDL's idea
// of it; zero for both where it cannot.
void window_system_size(SDL_Window* window, int& width, int& height);

// Chooses SDL's video driver. False when there is no display to open a window on;
// `tried` names the displays that were looked for, for a message.
bool choose_video_driver(std::string& tried);

// Chooses SDL's audio drivers, before the sound starts.
void choose_audio_driver();
